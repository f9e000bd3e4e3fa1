/*
 * Walks, copies and removes folder trees by recursion. Walking and copying follow links and carry
 * the real paths of the folders they are inside, which ends a loop of links; removal treats a link
 * as a file and needs no such list. A copy stops at its first failure, whereas removal goes on
 * past one and lets the final rmdir tell.
 */
#include "foundation/DirectoryUtility.h"

#include "AtomicFile.h"

#include <QDir>
#include <QStorageInfo>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace DirectoryUtility {
namespace {

// Removal recurses into what this lists, so "." and ".." must stay out; QDir leaves hidden entries
// out unless asked for them.
constexpr QDir::Filters kEveryName = QDir::NoDotAndDotDot | QDir::Hidden;

/// Links are followed, so a walk must notice when it comes back into a folder that it is already inside.
bool Enter(const QDir& folder, QStringList& ancestors)
{
    const QString realPath = folder.canonicalPath();
    if (ancestors.contains(realPath))
        return false;
    ancestors << realPath;
    return true;
}

// The list of ancestors is passed by value, so it holds only the folders above this one: two
// sibling links to one folder are both visited, a link back to a parent is not.
void Walk(const QDir& folder, const std::function<void(const QDir&)>& visit, QStringList ancestors)
{
    if (!folder.exists() || !Enter(folder, ancestors))
        return;
    visit(folder);
    for (const QFileInfo& child : folder.entryInfoList(QDir::Dirs | kEveryName, QDir::Name))
        Walk(QDir(child.absoluteFilePath()), visit, ancestors);
}

bool CopyTree(const QDir& source, const QString& target, QStringList ancestors)
{
    // A folder that links back is skipped as a success, so the rest of the copy goes on.
    if (!Enter(source, ancestors))
        return true;
    if (!source.isReadable() || !createDirectory(target))
        return false;
    // A target inside the source must not be copied into itself.
    Enter(QDir(target), ancestors);
    const QFileInfoList entries = source.entryInfoList(QDir::Dirs | QDir::Files | kEveryName, QDir::Name);
    return std::all_of(entries.begin(), entries.end(), [&](const QFileInfo& entry) {
        const QString copy = target + '/' + entry.fileName();
        return entry.isDir() ? CopyTree(QDir(entry.filePath()), copy, ancestors)
                             : AtomicFile::Copy(entry.filePath(), copy);
    });
}

bool removeDirectoryRecursive(const QFileInfo& entry)
{
    const QString path = entry.filePath();
    if (!entry.isDir() || entry.isSymLink()) {
        if (QFile::remove(path))
            return true;
        std::printf("Failed to remove file: %s\n", qUtf8Printable(path));
        return false;
    }
    // Nothing can be removed from a read-only folder.
    QFile::setPermissions(path, entry.permissions() | QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // System adds dangling links, which would otherwise stay behind and make rmdir fail.
    for (const QFileInfo& child : QDir(path).entryInfoList(QDir::AllEntries | QDir::System | kEveryName))
        removeDirectoryRecursive(child);
    if (QDir().rmdir(path))
        return true;
    std::printf("Failed to remove directory: %s\n", qUtf8Printable(path));
    return false;
}

} // namespace

QString EnsureNoDuplicatedDir(const QString& path)
{
    QString candidate = path;
    // With "a" and "a(1)" present, the result is "a(2)". Nothing is created here.
    for (qint64 number = 1; QFileInfo::exists(candidate); ++number)
        candidate = path + '(' + QString::number(number) + ')';
    return QDir::fromNativeSeparators(candidate);
}

DiskInfo GetDiskInfo(const QString& path)
{
    const QStorageInfo volume(path);
    if (!volume.isValid() || !volume.isReady())
        return {};
    return {volume.bytesTotal(), volume.bytesAvailable(), volume.bytesTotal() - volume.bytesAvailable(),
            QString::fromUtf8(volume.fileSystemType()), volume.displayName()};
}

void RecursiveTraverseDirectory(const QDir& folder, const std::function<void(const QDir&)>& visit)
{
    Walk(folder, visit, {});
}

bool copyDirectory(const QString& source, const QString& target)
{
    return QFileInfo(source).isDir() && CopyTree(QDir(source), target, {});
}

bool createDirectory(const QString& path)
{
    return !path.isEmpty() && QDir().mkpath(path);
}

QString createTempDirectory()
{
    const QString path = QDir::temp().filePath("tmp_" + QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (!createDirectory(path))
        throw std::runtime_error("创建临时目录失败");
    return path;
}

bool removeDirectory(const QString& path)
{
    const QFileInfo entry(QDir::cleanPath(path));
    // exists() is false for a link whose target is gone, hence the second test: that link must
    // still be removed.
    return (!entry.exists() && !entry.isSymLink()) || removeDirectoryRecursive(entry);
}

} // namespace DirectoryUtility
