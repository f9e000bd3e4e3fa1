#include "foundation/ffmpeg/FileInput.h"

#include "PlatformOpen.h"

#include <QFile>

#include <cerrno>
#include <list>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

namespace u7video::av {
namespace {

constexpr int kBufferBytes = 64 * 1024;

struct Source {
    QString path;
    dev_t device = 0;
    ino_t node = 0;
    /// Set and cleared by the reading thread while `busy`; closed by another only under the lock while not.
    int descriptor = -1;
    bool busy = false;
    bool lost = false;
    std::int64_t offset = 0;
    /// In `sOpen` while the descriptor is open.
    std::list<Source*>::iterator place;
};

std::mutex sMutex;
/// The sources whose descriptors are open, the one read last first.
std::list<Source*> sOpen;

/// Under the lock: closes the descriptors read longest ago beyond the bound, passing over those being read.
void CloseOldest()
{
    auto entry = sOpen.end();
    while (sOpen.size() > FileInput::kMostOpenFiles && entry != sOpen.begin()) {
        Source& oldest = **--entry;
        if (oldest.busy)
            continue;
        close(std::exchange(oldest.descriptor, -1));
        entry = sOpen.erase(entry);
    }
}

/// The descriptor to read `source` with, opened again when it was given back; -1 when the file is no longer the one
/// that was opened. The caller gives it back with `EndUse`.
int BeginUse(Source& source)
{
    std::unique_lock lock(sMutex);
    if (source.lost)
        return -1;
    source.busy = true;
    if (source.descriptor >= 0) {
        sOpen.splice(sOpen.begin(), sOpen, source.place);
        return source.descriptor;
    }
    lock.unlock();
    // As at the first open: it cannot wait, and only the very file opened before is read on.
    const int descriptor = platform::OpenRegularFile(source.path);
    struct stat status {};
    const bool same = descriptor >= 0 && fstat(descriptor, &status) == 0 && status.st_dev == source.device &&
                      status.st_ino == source.node;
    if (!same && descriptor >= 0)
        close(descriptor);
    lock.lock();
    if (!same) {
        source.lost = true;
        source.busy = false;
        return -1;
    }
    source.descriptor = descriptor;
    sOpen.push_front(&source);
    source.place = sOpen.begin();
    CloseOldest();
    return descriptor;
}

void EndUse(Source& source)
{
    const std::scoped_lock lock(sMutex);
    source.busy = false;
    CloseOldest();
}

int Read(void* opaque, std::uint8_t* buffer, int size)
{
    Source& source = *static_cast<Source*>(opaque);
    const int descriptor = BeginUse(source);
    if (descriptor < 0)
        return AVERROR(EIO);
    ssize_t read = 0;
    do
        read = pread(descriptor, buffer, static_cast<std::size_t>(size), source.offset);
    while (read < 0 && errno == EINTR);
    const int error = errno;
    EndUse(source);
    if (read < 0)
        return AVERROR(error);
    if (read == 0)
        return AVERROR_EOF;
    source.offset += read;
    return static_cast<int>(read);
}

std::int64_t Seek(void* opaque, std::int64_t offset, int whence)
{
    Source& source = *static_cast<Source*>(opaque);
    whence &= ~AVSEEK_FORCE;
    std::int64_t size = 0;
    if (whence == AVSEEK_SIZE || whence == SEEK_END) {
        const int descriptor = BeginUse(source);
        if (descriptor < 0)
            return AVERROR(EIO);
        struct stat status {};
        const bool known = fstat(descriptor, &status) == 0;
        EndUse(source);
        if (!known)
            return AVERROR(EIO);
        size = status.st_size;
    }
    std::int64_t position = 0;
    switch (whence) {
    case AVSEEK_SIZE: return size;
    case SEEK_SET: position = offset; break;
    case SEEK_CUR: position = source.offset + offset; break;
    case SEEK_END: position = size + offset; break;
    default: return AVERROR(EINVAL);
    }
    if (position < 0)
        return AVERROR(EINVAL);
    source.offset = position;
    return position;
}

} // namespace

void FileInput::Closer::operator()(AVIOContext* context) const
{
    auto* source = static_cast<Source*>(context->opaque);
    {
        const std::scoped_lock lock(sMutex);
        if (source->descriptor >= 0) {
            close(source->descriptor);
            sOpen.erase(source->place);
        }
    }
    delete source;
    av_freep(&context->buffer);
    avio_context_free(&context);
}

FileInput::Pointer FileInput::Open(const QString& path)
{
    const int descriptor = platform::OpenRegularFile(path);
    if (descriptor < 0)
        return nullptr;
    struct stat status {};
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(kBufferBytes));
    if (fstat(descriptor, &status) != 0 || !buffer) {
        av_free(buffer);
        close(descriptor);
        return nullptr;
    }
    auto* source = new Source;
    source->path = path;
    source->device = status.st_dev;
    source->node = status.st_ino;
    source->descriptor = descriptor;
    AVIOContext* context = avio_alloc_context(buffer, kBufferBytes, 0, source, Read, nullptr, Seek);
    if (!context) {
        av_free(buffer);
        close(descriptor);
        delete source;
        return nullptr;
    }
    {
        const std::scoped_lock lock(sMutex);
        sOpen.push_front(source);
        source->place = sOpen.begin();
        CloseOldest();
    }
    return Pointer(context);
}

} // namespace u7video::av
