/*
 * Draws a ruler for the range that updateMetrics was last given. The two interval functions choose
 * tick spacings from the pixels available for each value, and mapValueToPixel places the values.
 * Drawing works with a position along the ruler and a depth from its edge, which PointAt turns
 * into a point, so ticks need no code of their own for each orientation.
 */
#include "editor/RulerWidget.h"

#include "kit/Theme.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

// Must stay in ascending order, because chooseMajorInterval searches it with lower_bound.
constexpr int kMajorIntervals[] = {1, 2, 5, 10, 20, 25, 50, 100, 200, 250, 500, 1000, 2000, 5000, 10000};
constexpr int kMinMajorGap = 48;
constexpr double kMinMinorGap = 6;
constexpr QColor kMajorColor{102, 102, 102};
constexpr QColor kMinorColor{74, 74, 74};
constexpr QColor kLabelColor{160, 160, 160};
/// Between two labels, at the least.
constexpr int kLabelGap = 6;

} // namespace

RulerWidget::RulerWidget(QWidget* parent) : QWidget(parent)
{
    // Holds because paintEvent first fills the whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void RulerWidget::setOrientation(Orientation orientation)
{
    if (std::exchange(m_orientation, orientation) != orientation)
        update();
}

void RulerWidget::updateMetrics(int maxValue, int offset, int length, bool force)
{
    // A tuple of references, so the assignment to it below writes the three members.
    auto stored = std::tie(m_maxValue, m_offset, m_length);
    if (!force && stored == std::tie(maxValue, offset, length))
        return;
    stored = std::tie(maxValue, offset, length);
    update();
}

int RulerWidget::mapValueToPixel(int value) const
{
    if (m_maxValue <= 0)
        return m_offset;
    // With 1920 over 640 pixels from offset 20, the value 960 lands on 20 + 320 = 340.
    return m_offset + static_cast<int>(std::lround(static_cast<double>(value) / m_maxValue * m_length));
}

int RulerWidget::chooseMajorInterval(int maxValue, int length)
{
    if (maxValue <= 0 || length <= 0)
        return 100;
    // The smallest interval, in values, that keeps major ticks far enough apart. For 1920 over 640
    // pixels the gap is max(48, 80) = 80 pixels, or 240 values, and the table gives 250. The
    // search stops before the last entry, so larger needs get 10000 rather than a read past the
    // end.
    const double needed = std::max(kMinMajorGap, length / 8) / (static_cast<double>(length) / maxValue);
    return *std::lower_bound(std::begin(kMajorIntervals), std::end(kMajorIntervals) - 1, needed);
}

int RulerWidget::chooseMinorInterval(int majorInterval, int maxValue, int length)
{
    if (majorInterval <= 1 || maxValue <= 0 || length <= 0)
        return 0;
    // Tries the finest division first. A major interval of 250 at a third of a pixel per value
    // gives 25, about 8.3 pixels apart; uneven divisions are passed over.
    for (const int divisor : {10, 5, 4, 2}) {
        const int interval = majorInterval / divisor;
        if (majorInterval % divisor == 0 && interval * (static_cast<double>(length) / maxValue) >= kMinMinorGap)
            return interval;
    }
    return 0;
}

void RulerWidget::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::kPanel);
    if (m_maxValue <= 0 || m_length <= 0)
        return;
    QFont font = painter.font();
    font.setPixelSize(m_orientation == Orientation::Horizontal ? 9 : 8);
    painter.setFont(font);
    painter.setPen(kMajorColor);
    painter.drawLine(PointAt(m_offset, 0), PointAt(m_offset + m_length, 0));

    const int major = chooseMajorInterval(m_maxValue, m_length);
    const int minor = chooseMinorInterval(major, m_maxValue, m_length);
    // The test of minor also keeps a zero step from looping for ever.
    for (int value = 0; minor > 0 && value <= m_maxValue; value += minor)
        PaintTick(painter, value, 2, kMinorColor);
    // The label at the end, which tells the canvas size, always stands; a label that would run into it gives way
    // and keeps only its tick.
    const int endStart = LabelStart(painter.fontMetrics(), m_maxValue);
    // Runs one step past the end so that the last tick falls exactly on the maximum: with 1920 and
    // 250 the steps go to 2000, which min() turns into 1920.
    for (int step = 0; step < m_maxValue + major; step += major) {
        const int value = std::min(step, m_maxValue);
        PaintTick(painter, value, 4, kMajorColor);
        const int labelEnd =
            LabelStart(painter.fontMetrics(), value) + painter.fontMetrics().horizontalAdvance(QString::number(value));
        if (value == m_maxValue || labelEnd + kLabelGap <= endStart)
            PaintLabel(painter, value);
    }
}

int RulerWidget::LabelStart(const QFontMetrics& metrics, int value) const
{
    const int advance = metrics.horizontalAdvance(QString::number(value));
    // If the label is longer than the ruler's range, the far limit wins and the label begins
    // before m_offset.
    return std::min(std::max(mapValueToPixel(value) - advance / 2, m_offset), m_offset + m_length - advance);
}

QPoint RulerWidget::PointAt(int pixel, int depth) const
{
    return m_orientation == Orientation::Horizontal ? QPoint(pixel, height() - 1 - depth)
                                                    : QPoint(width() - 1 - depth, pixel);
}

void RulerWidget::PaintTick(QPainter& painter, int value, int depth, const QColor& color) const
{
    const int pixel = mapValueToPixel(value);
    painter.setPen(color);
    painter.drawLine(PointAt(pixel, depth), PointAt(pixel, 0));
}

void RulerWidget::PaintLabel(QPainter& painter, int value) const
{
    const QString text = QString::number(value);
    const int advance = painter.fontMetrics().horizontalAdvance(text);
    const int start = LabelStart(painter.fontMetrics(), value);
    painter.setPen(kLabelColor);
    if (m_orientation == Orientation::Horizontal)
        return painter.drawText(start, height() - 7, text);
    const int lineHeight = painter.fontMetrics().height();
    painter.save();
    // The origin moves to the lower end of the label and the x axis then points up, so the text
    // reads from bottom to top and covers start to start + advance.
    painter.translate(width() - lineHeight - 6, start + advance);
    painter.rotate(-90);
    painter.drawText(QRect(0, 0, advance, lineHeight), Qt::AlignHCenter | Qt::AlignBottom, text);
    painter.restore();
}
