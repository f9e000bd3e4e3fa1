#pragma once

#include "text/GlyphCache.h"
#include "text/LineLayout.h"

#include <QSize>
#include <QString>

#include <memory>
#include <vector>

/// The measures of a font at one pixel size; all 0 without a font.
struct FontMetrics {
    int lineHeight = 0;
    int descender = 0;      ///< Zero or negative.
    int characterWidth = 0; ///< The em, which is the width of a column of vertical text.
    int underlinePosition = 0;
    int underlineThickness = 0;
};

/// How characters follow one another.
struct TextFlow {
    TextDirection direction = TextDirection::Horizontal;
    TextAlign align = TextAlign::Start;
    int charDistance = 0;
    int lineDistance = 0;
};

/// A text set in one font and laid out in lines or columns, from glyph metrics alone. A cheap value: faces and bitmaps
/// are shared through GlyphCache. It belongs to a clip and is used under the scene's lock.
class TextBlock {
public:
    /// Takes the font of a family name or font file. The default font stands in for one that cannot be opened, and
    /// for every character that it lacks. False when there is no usable font at all. Call LayOut() afterwards.
    bool SetFont(const QString& family);
    /// As SetFont(), with the reference that U7FontDatabase::GetTtfPath() gave for the family.
    bool SetFont(const QString& family, const QString& reference);
    bool HasFont() const { return m_face != nullptr; }
    /// Call LayOut() afterwards.
    void SetPixelSize(int pixelSize);
    int PixelSize() const { return m_pixelSize; }
    /// Whether glyphs are measured with their boxes (the default) or for their advances alone, which a plain line of
    /// text is laid out by. Call LayOut() afterwards.
    void SetNeedsBoxes(bool needed) { m_needsBoxes = needed; }
    bool NeedsBoxes() const { return m_needsBoxes; }

    /// Measures the characters that are new and places all of them. Lines are stored last line first.
    void LayOut(const QString& text, const TextFlow& flow);

    const FontMetrics& Metrics() const { return m_metrics; }
    /// The glyphs of the text that was laid out last; see SetNeedsBoxes().
    const GlyphMap& Glyphs() const { return m_glyphs; }
    /// All zero for a character that no font could load.
    const CharacterGlyph& Glyph(std::uint32_t code) const;
    const std::vector<LineLayout>& Lines() const { return m_lines; }
    /// Invalid before the first layout.
    QSize Size() const { return m_size; }
    /// How far the glyph bitmaps stick out of the block on its worst side.
    int GlyphBitmapOverflowPx() const;

private:
    void FontChanged();
    void LoadGlyphs(const QString& text);
    LineLayout LayOutLine(const QString& text, int index, const TextFlow& flow) const;
    void AlignLines(const TextFlow& flow);

    std::shared_ptr<FontFace> m_face;
    std::shared_ptr<FontFace> m_defaultFace;
    int m_pixelSize = 0;
    bool m_needsBoxes = true;
    FontMetrics m_metrics;
    GlyphMap m_glyphs;
    std::vector<LineLayout> m_lines;
    QSize m_size;
};
