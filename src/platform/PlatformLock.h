#pragma once

#include "PlatformFolder.h"

#include <QString>

#include <memory>

namespace platform {

/// An exclusive lock on a file, which the system takes back when its holder ends, however it ends. Only the lock
/// decides: nothing written in the file, such as a process number that a later process may be given again, says who
/// holds it. A second take of the same file fails while the first is held, in this process as in another. Owned by
/// one thread at a time.
class FileLock {
public:
    /// Creates the file when it is missing. Null when someone holds the lock, or the file cannot be opened.
    static std::unique_ptr<FileLock> TryTake(const QString& path);
    /// As TryTake, but never creates the file: null when there is none.
    static std::unique_ptr<FileLock> TryTakeExisting(const QString& path);

    /// Removes the file, then gives the lock up, so that no one who comes later finds the file without its lock. The
    /// file goes also from a folder that has been renamed or moved meanwhile.
    ~FileLock();
    Q_DISABLE_COPY_MOVE(FileLock)

private:
    FileLock(const QString& path, int descriptor);

    static std::unique_ptr<FileLock> Take(const QString& path, bool create);

    QString m_path;
    FolderHandle m_folder;
    int m_descriptor;
};

} // namespace platform
