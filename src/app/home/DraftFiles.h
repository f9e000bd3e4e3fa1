#pragma once

#include <QString>

/// Copying and renaming a draft that is not open. Its scene file is named after its folder, and has to follow.
namespace DraftFiles {

/// Only a name that every file system takes, and that does not hide the draft.
bool isValidProjectName(const QString& name);

/// Each returns what to tell the user, which is nothing on success. After a failure all is as it was.
QString Rename(const QString& folder, const QString& name);
/// To the first free of "folder(1)", "folder(2)" and so on.
QString Copy(const QString& folder);

} // namespace DraftFiles
