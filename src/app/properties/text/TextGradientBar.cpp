/*
 * Draws a row of colour stops and turns mouse input into edits of the widget's own copy. A press
 * on a handle selects and holds it, moves send unsorted previews, and a release after movement
 * goes through EmitStops, as do adding, deleting and recolouring. EmitStops normalises the list,
 * finds the selected stop again by its position and tells the listeners. Positions run from 0 to
 * 1, and BarRect ties them to pixels for both drawing and hit tests. An index of -1 in m_selected
 * or m_pressed means none.
 */
#include "properties/text/TextGradientBar.h"

#include "kit/Prompts.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// Leaves room for a handle at either end of the bar, where half its width, 6, sticks out.
constexpr double kInset = 8;
constexpr double kBarHeight = 12;
constexpr double kHandle = 12;
constexpr double kHitX = 8.4;
constexpr double kHitY = 12;
/// How far a pressed handle may wander before it counts as dragged.
constexpr double kDragStart = 2;
constexpr float kSamePosition = 0.001F;
constexpr double kRadius = 3;

} // namespace

TextGradientBar::TextGradientBar(QWidget* parent) : QWidget(parent), m_stops(DefaultStops())
{
    setMinimumSize(160, 28);
    setMouseTracking(true);
}

std::vector<TextGradientStop> TextGradientBar::DefaultStops()
{
    return {{0, QColor(255, 255, 255, 255)}, {1, QColor(47, 107, 255, 255)}};
}

QRectF TextGradientBar::BarRect() const
{
    // At a width of 160 the bar runs from 8 to 152. The minimum of 1 keeps PositionAt from
    // dividing by zero in a very narrow widget.
    return {kInset, height() * 0.5 - kBarHeight / 2, std::max(1.0, width() - 2 * kInset), kBarHeight};
}

float TextGradientBar::PositionAt(double x) const
{
    const QRectF bar = BarRect();
    // With a bar from 8 to 152, x = 80 gives (80 - 8) / 144 = 0.5; a pointer beyond an end gives
    // that end.
    return std::clamp(static_cast<float>((x - bar.left()) / bar.width()), 0.0F, 1.0F);
}

int TextGradientBar::HitStop(const QPointF& point) const
{
    const QRectF bar = BarRect();
    if (std::abs(point.y() - bar.center().y()) > kHitY)
        return -1;
    int hit = -1;
    double best = kHitX;
    for (std::size_t i = 0; i < m_stops.size(); ++i) {
        const double distance = std::abs(bar.left() + bar.width() * m_stops[i].position - point.x());
        // The nearest handle wins and, on a tie, the earlier stop; hit < 0 lets in a first one at
        // exactly kHitX.
        if (distance <= kHitX && (hit < 0 || distance < best)) {
            best = distance;
            hit = static_cast<int>(i);
        }
    }
    return hit;
}

int TextGradientBar::IndexAtPosition(float position) const
{
    if (position < 0)
        return -1;
    int found = -1;
    float best = kSamePosition;
    for (std::size_t i = 0; i < m_stops.size(); ++i) {
        const float distance = std::abs(m_stops[i].position - position);
        // On a tie the later stop wins.
        if (distance <= best) {
            best = distance;
            found = static_cast<int>(i);
        }
    }
    return found;
}

QColor TextGradientBar::ColorAt(float position) const
{
    const TextLinearGradient gradient{0, m_stops};
    float red = 0;
    float green = 0;
    float blue = 0;
    // The gradient is sampled across a rectangle 100 wide, so position 0.25 is read at x = 25. The
    // alpha is not sampled: the result is opaque.
    TextGradientFill::SampleRgb(gradient, QRectF(0, 0, 100, 10), 100 * position, 5, red, green, blue);
    const auto channel = [](float value) { return std::clamp(static_cast<int>(std::lround(value)), 0, 255); };
    return {channel(red), channel(green), channel(blue), 255};
}

void TextGradientBar::EmitStops()
{
    // Normalising may reorder the stops, so the index is no use afterwards. If stops lie at 0 and
    // 0.5 and the first is dragged to 0.7, it moves from index 0 to 1, and its position finds it
    // there.
    const float selected = m_selected >= 0 ? m_stops[static_cast<std::size_t>(m_selected)].position : -1;
    TextGradientFill::NormalizeStops(m_stops);
    m_selected = IndexAtPosition(selected);
    m_mixed = false;
    update();
    Q_EMIT selectionChanged();
    Q_EMIT stopsEdited(m_stops);
}

void TextGradientBar::SetStops(const std::vector<TextGradientStop>& stops)
{
    // The selection survives a reload if the new list has a stop within kSamePosition of the old
    // place; otherwise it is dropped.
    const float selected = m_selected >= 0 && m_selected < static_cast<int>(m_stops.size())
                               ? m_stops[static_cast<std::size_t>(m_selected)].position
                               : -1;
    m_stops = stops;
    TextGradientFill::NormalizeStops(m_stops);
    if (m_stops.size() < 2)
        m_stops = DefaultStops();
    m_mixed = false;
    m_pressed = -1;
    m_selected = IndexAtPosition(selected);
    update();
}

void TextGradientBar::SetMixed(bool mixed)
{
    m_mixed = mixed;
    m_selected = -1;
    m_pressed = -1;
    update();
}

bool TextGradientBar::CanDeleteSelected() const
{
    // Two stops must remain, as SetStops would replace a shorter list with the default pair.
    return !m_mixed && m_selected >= 0 && m_stops.size() > 2;
}

void TextGradientBar::DeleteSelected()
{
    if (!CanDeleteSelected())
        return;
    m_stops.erase(m_stops.begin() + m_selected);
    // Of three stops, deleting index 2 selects 1; deleting index 0 keeps 0, which is now the next
    // stop.
    m_selected = std::min(m_selected, static_cast<int>(m_stops.size()) - 1);
    EmitStops();
}

void TextGradientBar::ResetMixed()
{
    m_stops = DefaultStops();
    EmitStops();
}

void TextGradientBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_mixed)
        return ResetMixed();
    m_pressed = HitStop(event->position());
    m_moved = false;
    m_pressPoint = event->position();
    if (m_pressed >= 0 && m_pressed != m_selected) {
        m_selected = m_pressed;
        Q_EMIT selectionChanged();
    }
    update();
    if (m_pressed >= 0)
        Q_EMIT stopsDragBegan();
}

void TextGradientBar::mouseMoveEvent(QMouseEvent* event)
{
    // Mouse tracking sends moves with no button down too; those end here.
    if (m_pressed < 0 || m_pressed >= static_cast<int>(m_stops.size()))
        return;
    const QPointF travel = event->position() - m_pressPoint;
    // A slip of 1 across and 1 down makes 2 and is still a click; 2 and 1 make a drag.
    if (!m_moved && std::abs(travel.x()) + std::abs(travel.y()) <= kDragStart)
        return;
    m_moved = true;
    // Not sorted while it moves: the handle may pass its neighbours, and stays the one under the pointer.
    m_stops[static_cast<std::size_t>(m_pressed)].position = PositionAt(event->position().x());
    update();
    Q_EMIT stopsPreview(m_stops);
}

void TextGradientBar::mouseReleaseEvent(QMouseEvent* /*event*/)
{
    if (m_pressed < 0)
        return;
    // Cleared before the signal goes out, because the page leaves the bar alone while IsPressed()
    // holds and would skip a refresh that the edit causes.
    m_pressed = -1;
    if (m_moved)
        return EmitStops();
    update();
    Q_EMIT stopsDragCanceled();
}

void TextGradientBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (m_mixed)
        return ResetMixed();
    // Drops the press, so the release that follows a double click does nothing.
    m_pressed = -1;
    const int hit = HitStop(event->position());
    if (hit < 0) {
        if (static_cast<int>(m_stops.size()) >= TextGradientFill::kMaxStops)
            return;
        const float position = PositionAt(event->position().x());
        // Put at the end and sorted into place by EmitStops, which finds it again by its position.
        m_stops.push_back({position, ColorAt(position)});
        m_selected = static_cast<int>(m_stops.size()) - 1;
        return EmitStops();
    }
    m_selected = hit;
    update();
    Q_EMIT selectionChanged();
    const QColor chosen = Prompts::Color(this, tr("选择颜色"), m_stops[static_cast<std::size_t>(hit)].color, true);
    if (!chosen.isValid())
        return;
    m_stops[static_cast<std::size_t>(hit)].color = chosen;
    EmitStops();
}

void TextGradientBar::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bar = BarRect();
    QPainterPath rounded;
    rounded.addRoundedRect(bar, kRadius, kRadius);
    if (m_mixed || m_stops.size() < 2) {
        painter.fillPath(rounded, QColor(50, 50, 50));
        painter.setPen(QColor(180, 180, 180));
        painter.drawText(rect(), Qt::AlignCenter, tr("多个值"));
        return;
    }
    QLinearGradient gradient(bar.topLeft(), bar.topRight());
    // setColorAt keeps its own list in order, so the stops may be unsorted during a drag; it
    // refuses positions outside 0 to 1, hence the clamp.
    for (const TextGradientStop& stop : m_stops)
        gradient.setColorAt(std::clamp(static_cast<double>(stop.position), 0.0, 1.0), stop.color);
    painter.fillPath(rounded, gradient);
    painter.setPen(QPen(QColor(80, 80, 80), 1));
    painter.drawPath(rounded);
    for (std::size_t i = 0; i < m_stops.size(); ++i) {
        const QPointF centre(bar.left() + bar.width() * m_stops[i].position, bar.center().y());
        const QRectF handle(centre.x() - kHandle / 2, centre.y() - kHandle / 2, kHandle, kHandle);
        if (static_cast<int>(i) == m_selected) {
            painter.setPen(QPen(Qt::white, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(handle.adjusted(-2, -2, 2, 2));
        }
        painter.setPen(QPen(QColor(20, 20, 20), 1));
        painter.setBrush(m_stops[i].color);
        painter.drawRect(handle);
    }
}
