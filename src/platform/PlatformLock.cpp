#include "PlatformLock.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

/// Whether the open file is still the one under that name: whoever removes a lock file holds its lock while it does,
/// so one that was opened just before is left with a lock on a file that nobody else can find.
bool StillNamed(int descriptor, const QByteArray& path)
{
    struct stat opened {};
    struct stat named {};
    return fstat(descriptor, &opened) == 0 && stat(path.constData(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

} // namespace

FileLock::FileLock(const QString& path, int descriptor)
    : m_path(path), m_folder(FolderHandle::OfFile(path)), m_descriptor(descriptor)
{
}

std::unique_ptr<FileLock> FileLock::TryTake(const QString& path)
{
    return Take(path, true);
}

std::unique_ptr<FileLock> FileLock::TryTakeExisting(const QString& path)
{
    return Take(path, false);
}

std::unique_ptr<FileLock> FileLock::Take(const QString& path, bool create)
{
    const QByteArray name = QFile::encodeName(path);
    // A file that goes while it is opened is opened again, a few times: each such loss means that another took the
    // lock and removed the file, which is quickly done.
    constexpr int kTries = 8;
    for (int tried = 0; tried < kTries; ++tried) {
        const int descriptor = open(name.constData(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0600);
        if (descriptor < 0)
            return nullptr;
        if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
            close(descriptor);
            return nullptr;
        }
        if (StillNamed(descriptor, name))
            return std::unique_ptr<FileLock>(new FileLock(path, descriptor));
        close(descriptor);
        if (!create)
            return nullptr;
    }
    return nullptr;
}

FileLock::~FileLock()
{
    if (!m_folder.Remove(QFileInfo(m_path).fileName()))
        unlink(QFile::encodeName(m_path).constData());
    close(m_descriptor);
}

} // namespace platform
