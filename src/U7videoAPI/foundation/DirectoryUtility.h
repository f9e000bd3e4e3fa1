#pragma once

#include <QString>

#include <cstdint>
#include <functional>

class QDir;

/// Folders and folder trees. No state; any thread.
namespace DirectoryUtility {

/// All zero and empty when the volume cannot be read.
struct DiskInfo {
    std::int64_t totalBytes = 0;
    std::int64_t availableBytes = 0;
    std::int64_t usedBytes = 0;
    QString fileSystemType;
    QString displayName;
};

/// `path`, or the first of path(1), path(2), ... at which nothing exists.
QString EnsureNoDuplicatedDir(const QString& path);

DiskInfo GetDiskInfo(const QString& path);

/// Visits a folder, then the folders below it, depth first and sorted by name.
void RecursiveTraverseDirectory(const QDir& folder, const std::function<void(const QDir&)>& visit);

/// Replaces files of the same name and keeps the others. Stops at the first failure.
bool copyDirectory(const QString& source, const QString& target);

/// With its missing parents; true when the folder exists afterwards.
bool createDirectory(const QString& path);

/// A new folder in the system's temporary location, which the caller removes. Throws std::runtime_error.
QString createTempDirectory();

/// True when nothing remains at the path. Links are removed, never followed.
bool removeDirectory(const QString& path);

} // namespace DirectoryUtility
