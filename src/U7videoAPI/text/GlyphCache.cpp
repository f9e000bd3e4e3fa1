/*
 * Hands out glyph measurements and distance-field images, doing the font work only for what the
 * cache lacks. A face comes from OpenFace(), Measure() records a character's numbers, and
 * Rasterize() or Prepare() later puts the image beside them. One non-recursive mutex guards both
 * the faces and the glyphs, so nothing that takes it may be called while it is held.
 */
#include "text/GlyphCache.h"

#include "text/U7FontDatabase.h"
#include "text/font/FontFace.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

/// About 3,000 Chinese glyphs at the size of a subtitle.
constexpr std::size_t kDefaultMaxBytes = std::size_t{64} << 20;

} // namespace

QImage CharacterGlyph::Image() const
{
    return GlyphCache::Instance().Rasterize(*this);
}

GlyphCache& GlyphCache::Instance()
{
    static GlyphCache cache(kDefaultMaxBytes);
    return cache;
}

GlyphCache::GlyphCache(std::size_t maxBytes)
    : m_library(std::make_shared<FreeTypeLibrary>()), m_glyphs(static_cast<qsizetype>(maxBytes))
{
}

std::shared_ptr<FontFace> GlyphCache::OpenFace(const QString& reference)
{
    const QMutexLocker lock(&m_mutex);
    // A failed opening leaves an empty weak pointer behind, which this sweep drops along with
    // closed faces, so the font is tried again. Holding the lock throughout gives two threads that
    // ask for the same font one face.
    std::erase_if(m_faces, [](const auto& entry) { return entry.second.expired(); });
    if (std::shared_ptr<FontFace> open = m_faces[reference].lock())
        return open;

    QString path;
    const int index = SplitFontFaceIndex(reference, path);
    FreeTypeLibrary::Face handle = m_library->OpenFace(path, index);
    // A font that has only fixed-size bitmaps is refused too.
    if (!handle || !FT_IS_SCALABLE(handle))
        return nullptr;
    auto face = std::make_shared<FontFace>(std::move(handle));
    m_faces[reference] = face;
    return face;
}

std::optional<CharacterGlyph> GlyphCache::Measure(const std::shared_ptr<FontFace>& face, int pixelSize,
                                                  std::uint32_t code, bool box)
{
    const Key key{face->Id(), pixelSize, code};
    const QMutexLocker lock(&m_mutex);
    Entry* cached = m_glyphs.object(key);
    // An entry stored for its advance alone cannot answer a request for the box; it is measured
    // again and upgraded in place below.
    if (cached && (cached->glyph.boxKnown || !box)) {
        CharacterGlyph glyph = cached->glyph;
        glyph.face = face;
        return glyph;
    }
    std::optional<CharacterGlyph> glyph = box ? face->Measure(pixelSize, code) : face->Advance(pixelSize, code);
    if (!glyph)
        return std::nullopt;
    glyph->face = face;
    glyph->pixelSize = pixelSize;
    glyph->code = code;
    if (cached) {
        cached->glyph = *glyph;
        cached->glyph.face.reset();
    } else {
        StoreUnlocked(*glyph, QImage());
    }
    return glyph;
}

void GlyphCache::MeasureBoxes(GlyphMap& glyphs)
{
    for (auto& [code, glyph] : glyphs) {
        if (!glyph.boxKnown)
            glyph = WithBox(glyph);
    }
}

CharacterGlyph GlyphCache::WithBox(const CharacterGlyph& glyph)
{
    if (glyph.boxKnown || !glyph.face)
        return glyph;
    // Measure() takes the mutex, so callers must not hold it. If measuring fails, the glyph comes
    // back unchanged.
    return Measure(glyph.face, glyph.pixelSize, glyph.code).value_or(glyph);
}

QImage GlyphCache::Rasterize(const CharacterGlyph& measured)
{
    const CharacterGlyph glyph = WithBox(measured);
    if (glyph.width == 0)
        return {};
    QImage image = CachedImage(glyph);
    if (!image.isNull())
        return image;

    // Runs without the lock so that Prepare()'s threads work side by side. Two threads may draw
    // the same glyph; the later store replaces the earlier.
    image = glyph.face->Rasterize(glyph.pixelSize, glyph.code);
    const QMutexLocker lock(&m_mutex);
    StoreUnlocked(glyph, image);
    return image;
}

void GlyphCache::Prepare(const GlyphMap& glyphs)
{
    std::vector<CharacterGlyph> missing;
    for (const auto& [code, measured] : glyphs) {
        CharacterGlyph glyph = WithBox(measured);
        if (glyph.width > 0 && CachedImage(glyph).isNull())
            missing.push_back(std::move(glyph));
    }

    std::atomic<std::size_t> next = 0;
    const auto work = [&] {
        for (std::size_t i = next++; i < missing.size(); i = next++)
            Rasterize(missing[i]);
    };
    // The calling thread works too: 5 missing glyphs on 8 cores start 4 threads. Declared after
    // `missing` and `next`, the threads are joined before those are destroyed.
    std::vector<std::jthread> workers;
    while (workers.size() + 1 < std::min<std::size_t>(missing.size(), std::thread::hardware_concurrency()))
        workers.emplace_back(work);
    work();
}

std::size_t GlyphCache::UsedBytes() const
{
    const QMutexLocker lock(&m_mutex);
    return static_cast<std::size_t>(m_glyphs.totalCost());
}

QImage GlyphCache::CachedImage(const CharacterGlyph& glyph) const
{
    const QMutexLocker lock(&m_mutex);
    const Entry* entry = m_glyphs.object({glyph.face->Id(), glyph.pixelSize, glyph.code});
    return entry ? entry->image : QImage();
}

// The caller holds the mutex, and `glyph` must have its face, whose id is part of the key.
void GlyphCache::StoreUnlocked(const CharacterGlyph& glyph, const QImage& image)
{
    auto* entry = new Entry{glyph, image};
    entry->glyph.face.reset();
    // An entry that costs more than the whole cache is deleted at once, so `entry` must not be
    // used afterwards.
    m_glyphs.insert({glyph.face->Id(), glyph.pixelSize, glyph.code}, entry,
                    static_cast<qsizetype>(sizeof(Entry)) + image.sizeInBytes());
}
