#include "PlatformOpen.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

/// A file embedded in the program (":/..."), which never blocks and has no name in the file system.
bool IsEmbedded(const QString& path)
{
    return path.startsWith(u':');
}

} // namespace

bool IsRegularFile(const QString& path)
{
    if (IsEmbedded(path))
        return QFileInfo(path).isFile();
    struct stat status {};
    return !path.isEmpty() && stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

QString RegularFileOrNone(const QString& path)
{
    return IsRegularFile(path) ? path : QString();
}

int OpenRegularFile(const QString& path)
{
    // Without O_NONBLOCK an open of a pipe waits for a writer; with it, the open returns at once whatever it names, and
    // what it opened is looked at before anything is read.
    const int descriptor = open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
        return -1;
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(descriptor);
        errno = EINVAL;
        return -1;
    }
    // Reads of a regular file never wait for long; the flag goes so that nothing downstream sees a would-block.
    const int flags = fcntl(descriptor, F_GETFL);
    if (flags < 0 || fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(descriptor);
        return -1;
    }
    return descriptor;
}

bool OpenForReading(QFile& file, QIODevice::OpenMode extra)
{
    if (file.isOpen())
        file.close();
    if (IsEmbedded(file.fileName()))
        return file.open(QIODevice::ReadOnly | extra);
    // Looked at through a descriptor of its own first, which cannot wait; then opened by name, so that the file keeps
    // its name for its users, and held only when that is the same file.
    const int checked = OpenRegularFile(file.fileName());
    if (checked < 0)
        return false;
    struct stat looked {};
    struct stat opened {};
    const bool same = fstat(checked, &looked) == 0 && file.open(QIODevice::ReadOnly | extra) &&
                      fstat(file.handle(), &opened) == 0 && opened.st_dev == looked.st_dev &&
                      opened.st_ino == looked.st_ino;
    close(checked);
    if (!same)
        file.close();
    return same;
}

} // namespace platform
