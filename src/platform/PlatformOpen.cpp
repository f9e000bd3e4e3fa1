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

/// A file read through a descriptor that it was handed keeps no name, yet some readers go by the name: a picture
/// reader tells a format that it cannot know from the bytes (an uncompressed TGA) by the name's suffix.
class NamedFile final : public QFile {
public:
    explicit NamedFile(const QString& path) : QFile(path), m_name(path) {}
    QString fileName() const override { return m_name; }

private:
    QString m_name;
};

} // namespace

bool IsRegularFile(const QString& path)
{
    if (IsEmbedded(path))
        return QFileInfo(path).isFile();
    struct stat status {};
    return !path.isEmpty() && stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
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
    // Held through the very descriptor that was looked at: a second open by name could meet a pipe put there since.
    const int descriptor = OpenRegularFile(file.fileName());
    if (descriptor < 0)
        return false;
    if (file.open(descriptor, QIODevice::ReadOnly | extra, QFileDevice::AutoCloseHandle))
        return true;
    close(descriptor);
    return false;
}

std::unique_ptr<QFile> OpenForReading(const QString& path, QIODevice::OpenMode extra)
{
    std::unique_ptr<QFile> file = std::make_unique<NamedFile>(path);
    return OpenForReading(*file, extra) ? std::move(file) : nullptr;
}

} // namespace platform
