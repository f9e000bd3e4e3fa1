#include "text/font/FontFace.h"

#include <QScopeGuard>
#include FT_ADVANCES_H
#include FT_GLYPH_H

#include <atomic>
#include <cstring>

namespace {

std::uint64_t NextFaceId()
{
    static std::atomic<std::uint64_t> next = 0;
    return ++next;
}

/// A copy without the padding that QImage would put at the end of each row.
QImage PackedCopy(const FT_Bitmap& bitmap)
{
    const int width = static_cast<int>(bitmap.width);
    const int rows = static_cast<int>(bitmap.rows);
    auto* pixels = new uchar[std::size_t{bitmap.width} * bitmap.rows];
    for (qsizetype row = 0; row < rows; ++row)
        std::memcpy(pixels + row * width, bitmap.buffer + row * bitmap.pitch, bitmap.width);
    const auto release = [](void* data) { delete[] static_cast<uchar*>(data); };
    return QImage(pixels, width, rows, width, QImage::Format_Grayscale8, release, pixels);
}

} // namespace

FontFace::FontFace(FreeTypeLibrary::Face face) : m_id(NextFaceId()), m_face(std::move(face)) {}

bool FontFace::HasCharacter(std::uint32_t code)
{
    const QMutexLocker lock(&m_mutex);
    return FT_Get_Char_Index(m_face.get(), code) != 0;
}

FontMetrics FontFace::Metrics(int pixelSize) const
{
    const auto pixels = [&](FT_Short units) {
        return static_cast<int>(static_cast<float>(units) * static_cast<float>(pixelSize) / m_face->units_per_EM);
    };
    return {pixels(m_face->height), pixels(m_face->descender), pixelSize, pixels(m_face->underline_position),
            pixels(m_face->underline_thickness)};
}

std::optional<CharacterGlyph> FontFace::Advance(int pixelSize, std::uint32_t code)
{
    const QMutexLocker lock(&m_mutex);
    if (!SizeUnlocked(pixelSize))
        return std::nullopt;
    const std::optional<int> advance = AdvanceUnlocked(code);
    if (!advance)
        return std::nullopt;
    CharacterGlyph glyph;
    glyph.advanceX = *advance;
    return glyph;
}

std::optional<CharacterGlyph> FontFace::Measure(int pixelSize, std::uint32_t code)
{
    const QMutexLocker lock(&m_mutex);
    const std::optional<int> advance = SizeUnlocked(pixelSize) ? AdvanceUnlocked(code) : std::nullopt;
    if (!advance || !LoadUnlocked(pixelSize, code))
        return std::nullopt;

    const FT_GlyphSlot slot = m_face->glyph;
    CharacterGlyph glyph;
    // The same advance as without the box, so that a layout stays where it is when boxes are measured later.
    glyph.advanceX = *advance;
    glyph.boxKnown = true;
    // Loading works out the box of the plain bitmap; the distance field is that box with the spread around it.
    if (slot->bitmap.width > 0 && slot->bitmap.rows > 0) {
        glyph.width = static_cast<int>(slot->bitmap.width) + 2 * GlyphCache::kSpread;
        glyph.rows = static_cast<int>(slot->bitmap.rows) + 2 * GlyphCache::kSpread;
        glyph.left = slot->bitmap_left - GlyphCache::kSpread;
        glyph.top = slot->bitmap_top + GlyphCache::kSpread;
    }
    return glyph;
}

QImage FontFace::Rasterize(int pixelSize, std::uint32_t code)
{
    FT_Glyph glyph = nullptr;
    {
        const QMutexLocker lock(&m_mutex);
        if (!LoadUnlocked(pixelSize, code) || FT_Get_Glyph(m_face->glyph, &glyph))
            return {};
    }
    const auto release = qScopeGuard([&] { FT_Done_Glyph(glyph); });

    // The slow part works on a copy of the outline and so needs no lock.
    if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_SDF, nullptr, true)) {
        qDebug("ERROR::FREETYTPE: FT_Glyph_To_Bitmap Failed");
        return {};
    }
    return PackedCopy(reinterpret_cast<FT_BitmapGlyph>(glyph)->bitmap);
}

bool FontFace::SizeUnlocked(int pixelSize)
{
    if (pixelSize != m_pixelSize)
        m_pixelSize = FT_Set_Pixel_Sizes(m_face.get(), 0, static_cast<FT_UInt>(pixelSize)) ? 0 : pixelSize;
    return m_pixelSize != 0;
}

std::optional<int> FontFace::AdvanceUnlocked(std::uint32_t code)
{
    // Unhinted, the advance comes straight from the metrics table; an outline font takes a long while to load.
    FT_Fixed advance = 0;
    if (FT_Get_Advance(m_face.get(), FT_Get_Char_Index(m_face.get(), code), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP,
                       &advance))
        return std::nullopt;
    return static_cast<int>((advance + 0x8000) >> 16);
}

bool FontFace::LoadUnlocked(int pixelSize, std::uint32_t code)
{
    // Some fonts carry ready-made bitmaps for small sizes, which have no contour to measure distances from.
    if (SizeUnlocked(pixelSize) && !FT_Load_Char(m_face.get(), code, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP))
        return true;
    qDebug("ERROR::FREETYTPE: Failed to load Glyph");
    return false;
}
