#pragma once

class QString;

/// False also when either file cannot be read.
bool HaveSameContents(const QString& firstPath, const QString& secondPath);
