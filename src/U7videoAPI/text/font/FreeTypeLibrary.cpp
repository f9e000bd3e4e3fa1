#include "text/font/FreeTypeLibrary.h"

#include "PlatformOpen.h"

#include <QResource>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void CloseStream(FT_Stream stream)
{
    munmap(stream->base, stream->size);
    delete stream;
}

/// The font file `path` mapped for FreeType to read, as FreeType maps the files that it opens itself; null for what is
/// not a regular file.
FT_Stream OpenStream(const QString& path)
{
    const int descriptor = platform::OpenRegularFile(path);
    if (descriptor < 0)
        return nullptr;
    struct stat status {};
    void* mapped = MAP_FAILED;
    if (fstat(descriptor, &status) == 0 && status.st_size > 0)
        mapped = mmap(nullptr, static_cast<std::size_t>(status.st_size), PROT_READ, MAP_PRIVATE, descriptor, 0);
    close(descriptor);
    if (mapped == MAP_FAILED)
        return nullptr;
    auto* stream = new FT_StreamRec{};
    stream->base = static_cast<unsigned char*>(mapped);
    stream->size = static_cast<unsigned long>(status.st_size);
    stream->close = CloseStream;
    return stream;
}

} // namespace

FreeTypeLibrary::FreeTypeLibrary()
{
    FT_Init_FreeType(&m_library);
}

FreeTypeLibrary::~FreeTypeLibrary()
{
    FT_Done_FreeType(m_library);
}

FreeTypeLibrary::Face FreeTypeLibrary::OpenFace(const QString& path, int index)
{
    const bool isResource = path.startsWith(u':');
    const QByteArray bytes = isResource ? QResource(path).uncompressedData() : QByteArray();
    // A draft may name anything as a text's font: a pipe that nobody writes would hold an open by name for good, and
    // one put there after a look at the name would too. So the face reads through the descriptor that was looked at.
    FT_Stream stream = isResource ? nullptr : OpenStream(path);
    if (!isResource && !stream)
        return nullptr;

    const QMutexLocker lock(&m_mutex);
    FT_Face face = nullptr;
    FT_Open_Args arguments{};
    if (isResource) {
        arguments.flags = FT_OPEN_MEMORY;
        arguments.memory_base = reinterpret_cast<const FT_Byte*>(bytes.data());
        arguments.memory_size = bytes.size();
    } else {
        arguments.flags = FT_OPEN_STREAM;
        arguments.stream = stream;
    }
    // On failure as at the face's close, the stream is closed through its own function, which frees it.
    if (FT_Open_Face(m_library, &arguments, index, &face) != 0)
        return nullptr;
    // The face reads from the bytes for as long as it is open.
    return Face(face, [self = shared_from_this(), bytes](FT_Face opened) {
        const QMutexLocker closing(&self->m_mutex);
        FT_Done_Face(opened);
    });
}
