/*
 * Turns a text into positioned lines and a block size, working from glyph metrics alone. SetFont
 * and SetPixelSize choose the faces and reset the metrics and the glyph map; LayOut then loads the
 * glyphs, places each line on its own and last aligns the lines against the longest one. Lines and
 * size stay as the previous LayOut left them until it runs again, so it has to follow a change of
 * font or size.
 */
#include "text/TextBlock.h"

#include "clipmodel/Saturate.h"

#include "text/U7FontDatabase.h"
#include "text/font/FontFace.h"

#include <QDebug>

#include <algorithm>

namespace {

// An empty reference gives null silently; `failure` is logged only when a given reference cannot
// be opened.
std::shared_ptr<FontFace> OpenFace(const QString& reference, const char* failure)
{
    if (reference.isEmpty())
        return nullptr;
    std::shared_ptr<FontFace> face = GlyphCache::Instance().OpenFace(reference);
    if (!face)
        qDebug("%s", failure);
    return face;
}

// `spare` is what a line lacks to the longest one. Centring 7 spare pixels starts the line at 3,
// as the division truncates.
int AlignedStart(TextAlign align, int spare)
{
    switch (align) {
    case TextAlign::Center: return spare / 2;
    case TextAlign::End: return spare;
    default: return 0;
    }
}

} // namespace

bool TextBlock::SetFont(const QString& family)
{
    return SetFont(family, U7FontDatabase::GetInstance()->GetTtfPath(family));
}

bool TextBlock::SetFont(const QString& family, const QString& reference)
{
    m_face = OpenFace(reference, "Text Clip FT_New_Face failed");
    // Most texts are set in the default family: its face is the one just opened.
    m_defaultFace =
        family == U7FontDatabase::DefaultFamily()
            ? m_face
            : OpenFace(U7FontDatabase::GetInstance()->GetDefaultFont(), "Text Clip default font FT_New_Face failed");
    if (!m_face && !family.isEmpty())
        qDebug() << "Text Clip: failed to load any font for" << family;
    if (!m_defaultFace)
        qDebug("Text Clip: failed to load any default font");

    // Each face stands in for the other, so afterwards both are set or both are null. LoadGlyphs
    // relies on this: it checks m_face alone and then may pass m_defaultFace on.
    if (!m_face)
        m_face = m_defaultFace;
    if (!m_defaultFace)
        m_defaultFace = m_face;
    FontChanged();
    return HasFont();
}

void TextBlock::SetPixelSize(int pixelSize)
{
    // At least 1, because LoadGlyphs takes 0 to mean that no size was set and loads nothing.
    pixelSize = std::max(pixelSize, 1);
    if (pixelSize == m_pixelSize)
        return;
    m_pixelSize = pixelSize;
    FontChanged();
}

void TextBlock::FontChanged()
{
    m_metrics = m_face ? m_face->Metrics(m_pixelSize) : FontMetrics();
    // Measures hold for one face and size only; entries left here would be reused by LoadGlyphs as
    // known.
    m_glyphs.clear();
}

void TextBlock::LayOut(const QString& text, const TextFlow& flow)
{
    // Has to come first, as LayOutLine reads advances and rows from the glyph map.
    LoadGlyphs(text);
    // With y growing upward the last line comes first.
    const QStringList lines = QString(text).replace(u'\r', u'\n').split(u'\n');
    // Splitting an empty text still yields one empty line, so AlignLines can take m_lines.back()
    // without a check.
    m_lines.clear();
    for (auto line = lines.rbegin(); line != lines.rend(); ++line)
        m_lines.push_back(LayOutLine(*line, static_cast<int>(m_lines.size()), flow));
    AlignLines(flow);
}

void TextBlock::LoadGlyphs(const QString& text)
{
    if (!m_face || m_pixelSize == 0)
        return;
    // A new map is filled and swapped in, which drops the glyphs that the text no longer uses. A
    // repeated character is caught by the `contains` test, since its entry may already have left
    // m_glyphs.
    GlyphMap glyphs;
    for (const std::uint32_t code : text.toUcs4()) {
        if (code == '\r' || code == '\n' || glyphs.contains(code))
            continue;
        // A glyph measured for its advance alone is measured again once boxes are needed.
        if (const auto known = m_glyphs.find(code);
            known != m_glyphs.end() && (known->second.boxKnown || !m_needsBoxes)) {
            glyphs.insert(m_glyphs.extract(known));
            continue;
        }
        const std::shared_ptr<FontFace>& face = m_face->HasCharacter(code) ? m_face : m_defaultFace;
        // A failed measurement leaves no entry: Glyph() then answers with the blank one, and the
        // next layout tries again.
        if (std::optional<CharacterGlyph> glyph = GlyphCache::Instance().Measure(face, m_pixelSize, code, m_needsBoxes))
            glyphs.emplace(code, std::move(*glyph));
    }
    m_glyphs = std::move(glyphs);
}

const CharacterGlyph& TextBlock::Glyph(std::uint32_t code) const
{
    static const CharacterGlyph kBlank;
    const auto found = m_glyphs.find(code);
    return found == m_glyphs.end() ? kBlank : found->second;
}

LineLayout TextBlock::LayOutLine(const QString& text, int index, const TextFlow& flow) const
{
    QList<uint> codes = text.toUcs4();
    // The descender is zero or negative: -5 puts the baseline 5 pixels above the line's lower
    // edge.
    const int baseline = -m_metrics.descender;
    LineLayout line;
    if (flow.direction == TextDirection::Horizontal) {
        // Summed in double so that large distances cannot overflow an int before PicturePx
        // converts the result.
        line.y = PicturePx(index * (static_cast<double>(m_metrics.lineHeight) + flow.lineDistance));
        line.height = m_metrics.lineHeight;
        for (const std::uint32_t code : codes) {
            line.characters.push_back({.code = code, .x = line.width, .y = baseline});
            // The distance is added after the last character too: two advances of 20 with a
            // distance of 3 give x 0 and 23 and a width of 46.
            line.width = PicturePx(static_cast<double>(line.width) + Glyph(code).advanceX + flow.charDistance);
        }
        return line;
    }

    // Index 0 is the text's last line, so the columns run from right to left.
    line.x = PicturePx(index * (static_cast<double>(m_metrics.characterWidth) + flow.lineDistance));
    line.width = m_metrics.characterWidth;
    // y grows upward, so the column is built from its last character and the first ends on top.
    std::reverse(codes.begin(), codes.end());
    for (const std::uint32_t code : codes) {
        line.characters.push_back({.code = code, .x = 0, .y = PicturePx(static_cast<double>(baseline) + line.height)});
        line.height = PicturePx(static_cast<double>(line.height) + Glyph(code).rows + baseline + flow.charDistance);
    }
    return line;
}

void TextBlock::AlignLines(const TextFlow& flow)
{
    const bool horizontal = flow.direction == TextDirection::Horizontal;
    // These member pointers select the axis along the text, so one loop serves both directions.
    // The position across the lines keeps what LayOutLine gave it.
    const auto length = horizontal ? &LineLayout::width : &LineLayout::height;
    const auto start = horizontal ? &LineLayout::x : &LineLayout::y;

    int longest = 0;
    for (const LineLayout& line : m_lines)
        longest = std::max(longest, line.*length);
    for (LineLayout& line : m_lines)
        line.*start = AlignedStart(flow.align, longest - line.*length);

    const LineLayout& last = m_lines.back();
    m_size = horizontal ? QSize(longest, last.y + last.height) : QSize(last.x + last.width, longest);
}

// Starts at 0, so a block that contains all its bitmaps yields 0. A bitmap that begins at x -3
// yields at least 3.
int TextBlock::GlyphBitmapOverflowPx() const
{
    int overflow = 0;
    for (const LineLayout& line : m_lines) {
        for (const Character& character : line.characters) {
            const CharacterGlyph& glyph = Glyph(character.code);
            if (glyph.width == 0)
                continue;
            const int left = line.x + character.x + glyph.left;
            const int bottom = line.y + character.y + glyph.top - glyph.rows;
            overflow = std::max(
                {overflow, -left, left + glyph.width - m_size.width(), -bottom, bottom + glyph.rows - m_size.height()});
        }
    }
    return overflow;
}
