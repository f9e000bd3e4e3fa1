/*
 * Measures where characters' bitmaps lie and packs their boxes into a flat list of floats.
 * PackTextAnimGlyphBytes takes a pixel box from GlyphBoxPx, widens it with InflateBox, converts it
 * with BoxToUv and appends its four edges. Pixel boxes count y upward, so bottom() of such a
 * QRectF is the upper edge of the glyph.
 */
#include "compositor/text/GlyphTable.h"

#include <QTransform>

#include <algorithm>

namespace {

constexpr int kGlyphPaddingPx = 8;
constexpr int kMissingGlyphPx = 8;

} // namespace

void GlyphTable::Append(const QRectF& uv)
{
    for (const double edge : {uv.left(), uv.top(), uv.right(), uv.bottom()})
        values.push_back(static_cast<float>(edge));
}

GlyphTable PackTextAnimGlyphBytes(const DecoratedLetterParam& param, int maxOutLineWidth)
{
    const QSize size = param.size.expandedTo({1, 1});
    const int padding = std::max(maxOutLineWidth, 0) + kGlyphPaddingPx;
    GlyphTable table;
    std::vector<QRectF> rects;
    for (const LineLayout& line : param.lines) {
        for (Character character : line.characters) {
            // Leaves only the inner loop, but each later line stops at its first character too, so
            // the limit holds.
            if (std::ssize(rects) == GlyphTable::kMaxGlyphs)
                break;
            character.onPath = false;
            rects.push_back(BoxToUv(InflateBox(GlyphBoxPx(param, line, character), padding), size));
            // The first box replaces the default of the whole picture, which would otherwise
            // swallow every union.
            table.contentUv = rects.size() == 1 ? rects.back() : table.contentUv | rects.back();
        }
    }

    table.glyphCount = static_cast<int>(rects.size());
    // The order is the layout: content box, four floats per glyph, then the padding as shares of
    // the size. Two glyphs give 4 + 8 + 2 = 14 values.
    table.Append(table.contentUv);
    for (const QRectF& rect : rects)
        table.Append(rect);
    table.values.push_back(static_cast<float>(padding) / static_cast<float>(size.width()));
    table.values.push_back(static_cast<float>(padding) / static_cast<float>(size.height()));
    return table;
}

QRectF GlyphBoxPx(const DecoratedLetterParam& param, const LineLayout& line, const Character& character)
{
    QRectF box(0, -kMissingGlyphPx, kMissingGlyphPx, kMissingGlyphPx);
    int advance = 0;
    if (const auto found = param.characterGlyph.find(character.code); found != param.characterGlyph.end()) {
        const CharacterGlyph& glyph = found->second;
        const int rows = std::max(glyph.rows, 1);
        box.setRect(glyph.left, glyph.top - rows, std::max(glyph.width, 1), rows);
        advance = glyph.advanceX;
    }
    if (!character.onPath)
        return box.translated(param.centerOffset + QPoint(line.x + character.x, line.y + character.y));

    // Moves the middle of the advance onto the pivot: an advance of 12 shifts the box by -6.
    box.translate(-0.5 * (advance > 0 ? advance : box.width()), 0);
    const QTransform turn = QTransform().rotateRadians(character.pathAngle);
    const QRectF swept = turn.mapRect(box) | turn.inverted().mapRect(box);
    const QRectF withPivot(QPointF(std::min(swept.left(), 0.0), std::min(swept.top(), 0.0)),
                           QPointF(std::max(swept.right(), 0.0), std::max(swept.bottom(), 0.0)));
    return withPivot.translated(character.pathX, character.pathY);
}

QRectF BoxToUv(const QRectF& box, QSize size)
{
    // In a picture 100 high, a box from y 10 to 30 gets v from 0.7 to 0.9.
    return {box.x() / size.width(), 1 - box.bottom() / size.height(), box.width() / size.width(),
            box.height() / size.height()};
}

QRectF InflateBox(const QRectF& box, double margin)
{
    return box.adjusted(-margin, -margin, margin, margin);
}
