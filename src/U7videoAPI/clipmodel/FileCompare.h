#pragma once

class QFileInfo;
class QString;

/// False also when either file cannot be read.
bool HaveSameContents(const QString& firstPath, const QString& secondPath);
/// The first of name.ext, name(1).ext... in `folder` that is free or holds the same bytes as `source`: the name is
/// `name`'s, or the source's own when `name` is empty.
QString PlaceForCopy(const QFileInfo& source, const QString& folder, const QString& name = {});
