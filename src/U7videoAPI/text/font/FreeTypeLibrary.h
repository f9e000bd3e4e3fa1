#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <functional>
#include <memory>

/// One instance of the font engine. Faces can be opened and closed from any thread and keep the library alive.
class FreeTypeLibrary : public std::enable_shared_from_this<FreeTypeLibrary> {
public:
    using Face = std::unique_ptr<FT_FaceRec, std::function<void(FT_Face)>>;

    FreeTypeLibrary();
    ~FreeTypeLibrary();

    /// Opens a face of a font file or Qt resource; null on failure.
    Face OpenFace(const QString& path, int index);

private:
    QMutex m_mutex;
    FT_Library m_library = nullptr;
};
