#pragma once

#include <QCache>
#include <QImage>
#include <QMutex>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

class FontFace;
class FreeTypeLibrary;

/// One character of one font at one pixel size. The numbers describe its distance-field bitmap, which is only made
/// when Image() is called. A blank character has an advance and no bitmap. A glyph measured for its advance alone
/// has no box yet: GlyphCache::MeasureBoxes() adds it.
struct CharacterGlyph {
    int width = 0;
    int rows = 0;
    int left = 0; ///< From the pen to the bitmap's left edge.
    int top = 0;  ///< From the baseline up to the bitmap's top edge.
    int advanceX = 0;
    int advanceY = 0;
    bool boxKnown = false; ///< Whether the four numbers above are measured.

    std::shared_ptr<FontFace> face;
    int pixelSize = 0;
    std::uint32_t code = 0;

    /// The signed distance field: Grayscale8, top row first, rows exactly `width` bytes apart; 128 is the contour and
    /// larger values lie inside. Null for a blank character. Slow unless cached: see GlyphCache::Prepare().
    QImage Image() const;
};

using GlyphMap = std::map<std::uint32_t, CharacterGlyph>;

/// The open font faces and the most recently used glyphs of the whole process. Safe to use from any thread.
class GlyphCache {
public:
    /// How far, in pixels, a distance field reaches beyond the contour.
    static constexpr int kSpread = 8;

    static GlyphCache& Instance();
    explicit GlyphCache(std::size_t maxBytes);

    /// The face of a font reference, shared by all its users; null when it cannot be opened.
    std::shared_ptr<FontFace> OpenFace(const QString& reference);
    /// Measures a character without rasterising it; nothing when the face cannot load it. Without `box` only the
    /// advance is read, which is far quicker: a layout needs no more unless it stacks characters or turns them.
    std::optional<CharacterGlyph> Measure(const std::shared_ptr<FontFace>& face, int pixelSize, std::uint32_t code,
                                          bool box = true);
    /// Adds the boxes that the glyphs lack. Call it before drawing them.
    void MeasureBoxes(GlyphMap& glyphs);
    /// The glyph's distance field, rasterised now unless it is cached.
    QImage Rasterize(const CharacterGlyph& glyph);
    /// Rasterises, on all cores, those of the glyphs that are not cached. Call it before drawing a whole text.
    void Prepare(const GlyphMap& glyphs);

    std::size_t UsedBytes() const;

private:
    struct Key {
        std::uint64_t faceId;
        int pixelSize;
        std::uint32_t code;

        bool operator==(const Key&) const = default;
        friend std::size_t qHash(const Key& key, std::size_t seed)
        {
            return qHashMulti(seed, key.faceId, key.pixelSize, key.code);
        }
    };
    struct Entry {
        CharacterGlyph glyph; ///< Without its face, so that a cached glyph keeps no font file open.
        QImage image;
    };

    CharacterGlyph WithBox(const CharacterGlyph& glyph);
    QImage CachedImage(const CharacterGlyph& glyph) const;
    void StoreUnlocked(const CharacterGlyph& glyph, const QImage& image);

    std::shared_ptr<FreeTypeLibrary> m_library;
    mutable QMutex m_mutex;
    std::map<QString, std::weak_ptr<FontFace>> m_faces;
    QCache<Key, Entry> m_glyphs;
};
