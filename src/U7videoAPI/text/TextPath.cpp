/*
 * Lays the characters of a text along a curve and measures the room that they take there. Warp and
 * ContentBounds each start a Pen at the place that Travel gives for the frame and step it through
 * the characters in reading order, so the measured squares surround the same centres that Warp
 * writes. The pen is not reset between lines, so all lines follow one another along the curve.
 */
#include "text/TextPath.h"

#include <algorithm>
#include <cmath>
#include <ranges>

namespace {

double Fraction(double value)
{
    // Rounds down, so a negative value wraps as well: -0.25 gives 0.75.
    return value - std::floor(value);
}

/// A layout lists its last line first, and a column from its foot.
template <typename Lines, typename Visit>
void InReadingOrder(Lines& lines, TextDirection direction, Visit visit)
{
    for (auto& line : std::views::reverse(lines)) {
        if (direction == TextDirection::Horizontal)
            std::ranges::for_each(line.characters, visit);
        else
            std::ranges::for_each(std::views::reverse(line.characters), visit);
    }
}

/// Hands out the place on the curve of one character after another.
class Pen {
public:
    Pen(const TextPath& path, const TextBlock& block, const TextFlow& flow, int frame) : m_block(block), m_flow(flow)
    {
        m_spline.SetPoints(path.points);
        // Travel gives a share of the curve, which becomes a distance only once the spline has its
        // points.
        m_arc = path.Travel(frame) * m_spline.TotalLength();
    }

    bool IsUsable() const { return m_spline.IsValid() && m_spline.TotalLength() >= 1; }
    QPointF PointAhead(double distance) const { return m_spline.PointAtArc(m_arc + distance, true); }

    struct Place {
        QPointF centre;
        double angle;
        int advance;
    };

    Place Next(const Character& character)
    {
        const CharacterGlyph& glyph = m_block.Glyph(character.code);
        const bool horizontal = m_flow.direction == TextDirection::Horizontal;
        int advance = horizontal ? glyph.advanceX : glyph.rows;
        // A glyph without an advance gets the block's usual one, or the next character would land
        // almost on top of it.
        if (advance <= 0)
            advance = horizontal ? m_block.Metrics().characterWidth : m_block.Metrics().lineHeight;
        // The centre is taken before the pen moves on. From 0, an advance of 30 with a distance of
        // 4 puts the centre at 15 and starts the next character at 34.
        const double middle = m_arc + advance / 2.0;
        m_arc += advance + m_flow.charDistance;
        return {m_spline.PointAtArc(middle, true), horizontal ? m_spline.AngleAtArc(middle, true) : 0, advance};
    }

private:
    const TextBlock& m_block;
    TextFlow m_flow;
    TextPathSpline m_spline;
    double m_arc = 0;
};

} // namespace

void TextPath::ResetToDefault(QSize textSize)
{
    // The minimum keeps the curve usable for an empty text. A text of 200 by 50 gives (-100, 0),
    // (-36, -11), (36, 11) and (100, 0), centred on the origin.
    const double width = std::max(textSize.width(), 40);
    const double height = std::max(textSize.height(), 24);
    points = {{-0.5 * width, 0}, {-0.18 * width, -0.22 * height}, {0.18 * width, 0.22 * height}, {0.5 * width, 0}};
    selectedIndex = -1;
}

double TextPath::Travel(int frame) const
{
    // An offset of 100 wraps to 0, the same start as no offset.
    const double start = Fraction(std::clamp(offset, 0, 100) / 100.0);
    if (durationMs <= 0)
        return start;
    // Frames count as 30 a second: frame 45 of a 3000 ms run is 1500 ms, or 0.5.
    const double elapsed = frame * 1000.0 / 30 / durationMs;
    const double travel = start + TextPathSpline::EvaluateProgress(progressCurve, loop ? Fraction(elapsed) : elapsed);
    return loop ? Fraction(travel) : travel;
}

void TextPath::Warp(const TextBlock& block, const TextFlow& flow, int frame, QPointF origin,
                    std::vector<LineLayout>& lines) const
{
    Pen pen(*this, block, flow, frame);
    if (!pen.IsUsable())
        return;
    InReadingOrder(lines, flow.direction, [&](Character& character) {
        const Pen::Place place = pen.Next(character);
        character.onPath = true;
        character.pathX = static_cast<float>(origin.x() + place.centre.x());
        character.pathY = static_cast<float>(origin.y() + place.centre.y());
        character.pathAngle = static_cast<float>(place.angle);
    });
}

QRectF TextPath::ContentBounds(const TextBlock& block, const TextFlow& flow, int frame) const
{
    Pen pen(*this, block, flow, frame);
    if (!pen.IsUsable())
        return {};
    const double halfLine = std::max(block.Metrics().lineHeight * 0.5, 8.0);
    QRectF bounds;
    InReadingOrder(block.Lines(), flow.direction, [&](const Character& character) {
        const Pen::Place place = pen.Next(character);
        const int rows = block.Glyph(character.code).rows;
        // A square of the longer side, whatever the character's angle: 40 rows and an advance of
        // 30 give 40 by 40.
        const double half = std::max(rows > 0 ? rows / 2.0 : halfLine, place.advance / 2.0);
        bounds |= QRectF(place.centre - QPointF(half, half), QSizeF(2 * half, 2 * half));
    });
    if (!bounds.isNull())
        return bounds;
    // Without characters, the stretch of curve that the text would cover stands in, widened by
    // half a line on each side.
    return QRectF(pen.PointAhead(0), pen.PointAhead(std::max(block.Size().width(), 8)))
        .normalized()
        .adjusted(-halfLine, -halfLine, halfLine, halfLine);
}
