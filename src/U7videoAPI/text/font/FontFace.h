#pragma once

#include "text/TextBlock.h"
#include "text/font/FreeTypeLibrary.h"

#include <QImage>
#include <QMutex>

#include <cstdint>
#include <optional>

/// An open outline font, shared by every text that uses it (see GlyphCache::OpenFace). Safe to use from any thread.
class FontFace {
public:
    explicit FontFace(FreeTypeLibrary::Face face);

    /// Never repeats within a process, unlike the object's address.
    std::uint64_t Id() const { return m_id; }

    bool HasCharacter(std::uint32_t code);
    FontMetrics Metrics(int pixelSize) const;
    /// The advance alone, read from the font's metrics without loading the outline: a glyph without its box.
    std::optional<CharacterGlyph> Advance(int pixelSize, std::uint32_t code);
    /// The advance and the numbers of the bitmap that Rasterize() would make.
    std::optional<CharacterGlyph> Measure(int pixelSize, std::uint32_t code);
    /// Null on failure. Several glyphs of one face can be rasterised at once.
    QImage Rasterize(int pixelSize, std::uint32_t code);

private:
    bool SizeUnlocked(int pixelSize);
    std::optional<int> AdvanceUnlocked(std::uint32_t code);
    bool LoadUnlocked(int pixelSize, std::uint32_t code);

    const std::uint64_t m_id;
    QMutex m_mutex;
    FreeTypeLibrary::Face m_face;
    int m_pixelSize = 0;
};
