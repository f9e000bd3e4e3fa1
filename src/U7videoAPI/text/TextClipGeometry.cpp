// Where the text clip's plates, gradient and selection frame lie in its image.

#include "text/U7TextClip.h"

#include <QTransform>

#include <algorithm>

namespace {

/// A plate's shift as a share of its own size.
float Shift(const U7IntAnimProperty& offset, OptionalFrame frame)
{
    // Offsets are percentages: 25 gives 0.25.
    return static_cast<float>(ValueAt(offset, frame)) / 100;
}

// Without a shift the plate is centred. A plate of 200 in an image of 1000 starts at 400, and a
// shift of 0.25 adds a quarter of the plate, giving 450. A plate larger than the image gets a
// negative start: 1200 in 1000 gives -100.
int PlateStart(int plateSize, int imageSize, float shift)
{
    return static_cast<int>(plateSize * static_cast<double>(shift) + (imageSize - plateSize) * 0.5);
}

/// Adds the plate behind `cell`, to be turned about `pivot`, unless it would be smaller than a pixel.
void AddPlate(const TextPlate& plate, int frame, const QRectF& cell, QPointF pivot, float angle,
              std::vector<TextCharBackgroundPlate>& plates)
{
    const auto cellWidth = static_cast<float>(cell.width());
    const std::optional<float> aspect = plate.KeptAspect();
    const float width = cellWidth * plate.WidthFactor(frame);
    // A kept aspect is height per width. With one, the cell's own height is ignored: a cell 100
    // wide with an aspect of 0.5 gives 50 before the height factor.
    const float height = (aspect ? cellWidth * *aspect : static_cast<float>(cell.height())) * plate.HeightFactor(frame);
    if (width < 1 || height < 1)
        return;
    // x and y are the plate's lower corner values, centred on the cell when the shift is 0: a
    // centre at 100 and a width of 40 give 80. The pivot is passed on unshifted, so a moved plate
    // still turns about its character.
    plates.push_back({
        .x = static_cast<float>(cell.center().x()) + width * (Shift(plate.offsetX, frame) - 0.5f),
        .y = static_cast<float>(cell.center().y()) + height * (Shift(plate.offsetY, frame) - 0.5f),
        .width = width,
        .height = height,
        .angle = angle,
        .centerX = static_cast<float>(pivot.x()),
        .centerY = static_cast<float>(pivot.y()),
    });
}

// Gives a cell a size of at least 1 each way, even for a blank glyph or without a font, where the
// metrics are 0. Horizontal text takes the advance, then the bitmap width, then the em; vertical
// text takes the em by the glyph's rows, or by the line height when it has none.
QSizeF CellSize(const CharacterGlyph& glyph, const FontMetrics& font, bool horizontal)
{
    const int em = std::max(font.characterWidth, 1);
    const int lineHeight = std::max(font.lineHeight, 1);
    if (!horizontal)
        return QSizeF(em, glyph.rows > 0 ? glyph.rows : lineHeight);
    const int advance = glyph.advanceX > 0 ? glyph.advanceX : glyph.width;
    return QSizeF(advance > 0 ? advance : em, lineHeight);
}

QRectF LineBox(const LineLayout& line, int offsetX, int offsetY)
{
    return QRectF(offsetX + line.x, offsetY + line.y, line.width, line.height);
}

// The path point lies at the middle of the advance: with an advance of 20 and a left bearing of 2
// the box starts at -8. The box is turned about that point and then moved to it, and the result is
// the upright rectangle around the turned box.
QRectF BoxOnPath(const Character& character, const CharacterGlyph& glyph)
{
    // At least one pixel each way, so that a character without a bitmap still counts in the union.
    const QRectF upright(glyph.left - (glyph.advanceX > 0 ? glyph.advanceX : glyph.width) / 2.0, glyph.top - glyph.rows,
                         std::max(glyph.width, 1), std::max(glyph.rows, 1));
    return QTransform::fromTranslate(character.pathX, character.pathY)
        .rotateRadians(character.pathAngle)
        .mapRect(upright);
}

} // namespace

int U7TextClip::GetBackgroundOffsetPixelX(OptionalFrame frame) const
{
    // Must precede the reads of m_extent and the image size, which the layout determines. The same
    // holds for the three getters below.
    EnsureLaidOut();
    return PlateStart(m_extent.background.width(), m_imageWidth, Shift(m_style.m_background.offsetX, frame));
}

int U7TextClip::GetBackgroundOffsetPixelY(OptionalFrame frame) const
{
    EnsureLaidOut();
    return PlateStart(m_extent.background.height(), m_imageHeight, Shift(m_style.m_background.offsetY, frame));
}

int U7TextClip::GetFrontgroundOffsetPixelX(OptionalFrame frame) const
{
    EnsureLaidOut();
    return PlateStart(m_extent.frontground.width(), m_imageWidth, Shift(m_style.m_frontground.offsetX, frame));
}

int U7TextClip::GetFrontgroundOffsetPixelY(OptionalFrame frame) const
{
    EnsureLaidOut();
    return PlateStart(m_extent.frontground.height(), m_imageHeight, Shift(m_style.m_frontground.offsetY, frame));
}

void U7TextClip::CollectPerLineBackgroundPlates(const std::vector<LineLayout>& lines, int offsetX, int offsetY,
                                                int frame, std::vector<TextCharBackgroundPlate>& plates) const
{
    // Cleared before the switches are tested, so the caller gets an empty list and not the plates
    // of an earlier call.
    plates.clear();
    if (!m_style.m_background.enabled || !m_style.m_backgroundPerLine)
        return;
    for (const LineLayout& line : lines) {
        const QRectF cell = LineBox(line, offsetX, offsetY);
        // A line without characters has no length and so gets no plate.
        if (!cell.isEmpty())
            AddPlate(m_style.m_background, frame, cell, cell.center(), 0, plates);
    }
}

void U7TextClip::CollectPerCharBackgroundPlates(const std::vector<LineLayout>& lines, int offsetX, int offsetY,
                                                int frame, std::vector<TextCharBackgroundPlate>& plates) const
{
    plates.clear();
    if (!m_style.BackgroundTexturePerChar())
        return;
    const bool horizontal = m_style.GetTextDirection() == TextDirection::Horizontal;
    for (const LineLayout& line : lines) {
        for (const Character& character : line.characters) {
            const QSizeF size = CellSize(Block().Glyph(character.code), Block().Metrics(), horizontal);
            if (character.onPath) {
                const QPointF pivot(character.pathX, character.pathY);
                // The cell is centred on the path point along x. In horizontal text it starts at
                // that point in y; in vertical text it is centred there too. The offsets are not
                // added, as the path position is used as it stands.
                const QRectF cell(pivot - QPointF(size.width() / 2, horizontal ? 0 : size.height() / 2), size);
                AddPlate(m_style.m_background, frame, cell, pivot, character.pathAngle, plates);
            } else {
                const QRectF cell(QPoint(offsetX + line.x + character.x, offsetY + line.y + character.y), size);
                AddPlate(m_style.m_background, frame, cell, cell.center(), 0, plates);
            }
        }
    }
}

QRectF U7TextClip::GradientContentRect(const std::vector<LineLayout>& lines, int offsetX, int offsetY) const
{
    QRectF content;
    for (const LineLayout& line : lines) {
        // Once a character of a line is on the path, the line's straight box no longer tells where
        // the text is, so the characters' boxes are joined instead.
        if (std::ranges::none_of(line.characters, &Character::onPath))
            content |= LineBox(line, offsetX, offsetY);
        for (const Character& character : line.characters) {
            if (character.onPath)
                content |= BoxOnPath(character, Block().Glyph(character.code));
        }
    }
    // A content thinner than a pixel is reported as a null rectangle.
    return content.width() < 1 || content.height() < 1 ? QRectF() : content;
}

QRect U7TextClip::FramedPart(std::int64_t timeMs) const
{
    QRect part;
    return TryGetTextSelectImageRect(timeMs, part) ? part : QRect();
}

// Returns false and leaves `rect` untouched when there is nothing to frame; FramedPart turns that
// into a null rectangle.
bool U7TextClip::TryGetTextSelectImageRect(std::int64_t timeMs, QRect& rect) const
{
    if (m_path.enabled)
        return TryGetPathSelectImageRect(timeMs, rect);
    EnsureLaidOut();
    const QSize text = m_block.Size();
    if (text.isEmpty() || m_imageWidth < 1 || m_imageHeight < 1)
        return false;
    // The offset counts upward from the image's lower edge, while the result's y counts downward:
    // an image of 300, an offset of 100 and a text height of 80 give a top of 120.
    rect = QRect({m_extent.centerOffset.x(), m_imageHeight - m_extent.centerOffset.y() - text.height()}, text);
    return true;
}
