#include "PlatformFolder.h"

#include <QFile>
#include <QFileInfo>

#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

FolderHandle FolderHandle::OfFile(const QString& filePath)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(filePath).absolutePath());
    return FolderHandle(open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

FolderHandle::FolderHandle(FolderHandle&& other) noexcept : m_descriptor(std::exchange(other.m_descriptor, -1)) {}

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept
{
    std::swap(m_descriptor, other.m_descriptor);
    return *this;
}

FolderHandle::~FolderHandle()
{
    if (IsValid())
        close(m_descriptor);
}

bool FolderHandle::IsAt(const QString& path) const
{
    struct stat opened {};
    struct stat named {};
    return IsValid() && fstat(m_descriptor, &opened) == 0 && stat(QFile::encodeName(path).constData(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

bool FolderHandle::Remove(const QString& name) const
{
    return IsValid() && unlinkat(m_descriptor, QFile::encodeName(name).constData(), 0) == 0;
}

bool FolderHandle::Rename(const QString& from, const QString& to) const
{
    if (!IsValid() || renameat(m_descriptor, QFile::encodeName(from).constData(), m_descriptor,
                               QFile::encodeName(to).constData()) != 0)
        return false;
    // The new name lives in the folder's own blocks: until they reach the disk, a power cut can bring back the old
    // file after a save that was reported done. A handle made only to find the folder cannot be synced itself.
    const int readable = openat(m_descriptor, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (readable >= 0) {
        fsync(readable);
        close(readable);
    }
    return true;
}

} // namespace platform
