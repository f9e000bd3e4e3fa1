#include "text/font/FreeTypeLibrary.h"

#include "PlatformOpen.h"

#include <QFile>
#include <QResource>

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
    // A draft may name anything as a text's font: a pipe that nobody writes would hold the open for good.
    if (!isResource && !platform::IsRegularFile(path))
        return nullptr;
    const QByteArray bytes = isResource ? QResource(path).uncompressedData() : QByteArray();

    const QMutexLocker lock(&m_mutex);
    FT_Face face = nullptr;
    const FT_Error error = isResource ? FT_New_Memory_Face(m_library, reinterpret_cast<const FT_Byte*>(bytes.data()),
                                                           bytes.size(), index, &face)
                                      : FT_New_Face(m_library, QFile::encodeName(path).constData(), index, &face);
    if (error)
        return nullptr;
    // The face reads from the bytes for as long as it is open.
    return Face(face, [self = shared_from_this(), bytes](FT_Face opened) {
        const QMutexLocker closing(&self->m_mutex);
        FT_Done_Face(opened);
    });
}
