/*
 * Draws a curve through points in the unit square and lets the mouse add, move and remove them. A
 * left press emits editStarted and picks or adds a point, moves emit pointsChanged, and the
 * release emits editFinished. m_dragged is the point being moved and m_selected the highlighted
 * one; both are indexes into the curve's points, with -1 for none. Points are kept in curve units,
 * and ToWidget and ToCurve convert them to and from pixels.
 */
#include "properties/parts/PchipCurveEditor.h"

#include "kit/Theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// In pixels, and more than the radius of a selected point, 5, so that a point in a corner of the
// plot is not cut off.
constexpr double kMargin = 8;
// In pixels, and larger than the drawn point, so that a near miss still picks it up.
constexpr double kGrab = 7;
constexpr double kPointRadius = 4;
constexpr int kGridLines = 4;
/// The least distance in x between neighbours, so that a point never lands on another.
constexpr double kMinGap = 0.01;

} // namespace

PchipCurveEditor::PchipCurveEditor(QWidget* parent) : QWidget(parent), m_curve({0, 1}, {0, 1})
{
    setMinimumSize(120, 120);
    // Move events then arrive only while a button is held, which is all that dragging needs.
    setMouseTracking(false);
}

// Emits no edit signals, so a caller may show new points without hearing them back as an edit. A
// running drag is dropped.
void PchipCurveEditor::SetPoints(const std::vector<QPointF>& points)
{
    std::vector<double> xs;
    std::vector<double> ys;
    for (const QPointF& point : points) {
        const double x = std::clamp(point.x(), 0.0, 1.0);
        // x must rise strictly after clamping. Points at 0, 1.2 and 1.5 become 0, 1 and 1, so the
        // whole list is given up and the straight line from (0, 0) to (1, 1) is used, as it is for
        // fewer than two points.
        if (!xs.empty() && x <= xs.back()) {
            xs.clear();
            break;
        }
        xs.push_back(x);
        ys.push_back(std::clamp(point.y(), 0.0, 1.0));
    }
    if (xs.size() < 2)
        m_curve.set_points({0, 1}, {0, 1});
    else
        m_curve.set_points(xs, ys);
    m_dragged = -1;
    // The selection stays on its index if there is still such a point: with four points, index 3
    // stays and index 4 is dropped.
    if (m_selected >= static_cast<int>(m_curve.x_values().size()))
        Select(-1);
    update();
}

std::vector<QPointF> PchipCurveEditor::Points() const
{
    std::vector<QPointF> points;
    for (std::size_t i = 0; i < m_curve.x_values().size(); ++i)
        points.emplace_back(m_curve.x_values()[i], m_curve.y_values()[i]);
    return points;
}

void PchipCurveEditor::SetMarker(double x)
{
    if (x == m_marker)
        return;
    m_marker = x;
    update();
}

bool PchipCurveEditor::AddPointAt(double x)
{
    const std::vector<double>& xs = m_curve.x_values();
    // Refused before any signal goes out: at 0.01 or less, at 0.99 or more, too near another
    // point, or when the curve is full.
    if (m_readOnly || x <= kMinGap || x >= 1 - kMinGap || static_cast<int>(xs.size()) >= m_maxPoints ||
        std::ranges::any_of(xs, [&](double each) { return std::abs(each - x) < kMinGap; }))
        return false;
    Q_EMIT editStarted();
    // On the curve as it stands, so that its shape stays.
    const std::size_t added = m_curve.add_point(x, std::clamp(m_curve(x), 0.0, 1.0));
    update();
    // Sent even when the curve took no point, so that the edit begun above is closed.
    Q_EMIT editFinished(Points());
    if (added == tkspline::pchip::npos)
        return false;
    Select(static_cast<int>(added));
    return true;
}

void PchipCurveEditor::Select(int index)
{
    if (index == m_selected)
        return;
    m_selected = index;
    update();
    Q_EMIT selectionChanged(index);
}

void PchipCurveEditor::SetCurveColor(const QColor& color)
{
    m_color = color;
    update();
}

QRectF PchipCurveEditor::Plot() const
{
    return QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
}

QPointF PchipCurveEditor::ToWidget(double x, double y) const
{
    const QRectF plot = Plot();
    // y grows upwards in the curve but downwards in the widget. At a height of 120 the plot runs
    // from 8 to 112, so y = 0.25 lies at 112 - 26 = 86.
    return {plot.left() + x * plot.width(), plot.bottom() - y * plot.height()};
}

// The inverse of ToWidget, clamped to the unit square, so that a drag beyond the plot holds the
// point at its edge.
QPointF PchipCurveEditor::ToCurve(const QPointF& position) const
{
    const QRectF plot = Plot();
    return {std::clamp((position.x() - plot.left()) / plot.width(), 0.0, 1.0),
            std::clamp((plot.bottom() - position.y()) / plot.height(), 0.0, 1.0)};
}

int PchipCurveEditor::PointAt(const QPointF& position) const
{
    int nearest = -1;
    double best = kGrab;
    const std::vector<double>& xs = m_curve.x_values();
    for (std::size_t i = 0; i < xs.size(); ++i) {
        const QPointF point = ToWidget(xs[i], m_curve.y_values()[i]);
        const double distance = std::hypot(point.x() - position.x(), point.y() - position.y());
        // A point exactly 7 pixels away still counts, and of two equally near the later one wins,
        // which is also the one painted on top.
        if (distance <= best) {
            best = distance;
            nearest = static_cast<int>(i);
        }
    }
    return nearest;
}

bool PchipCurveEditor::Remove(int index)
{
    const auto count = static_cast<int>(m_curve.x_values().size());
    // The ends stay, so that the curve keeps covering the whole range.
    if (index <= 0 || index >= count - 1 || count <= 2)
        return false;
    Q_EMIT editStarted();
    m_curve.remove_point(static_cast<std::size_t>(index));
    update();
    Q_EMIT editFinished(Points());
    Select(-1);
    return true;
}

void PchipCurveEditor::mousePressEvent(QMouseEvent* event)
{
    if (m_readOnly)
        return;
    const int hit = PointAt(event->position());
    if (event->button() == Qt::RightButton) {
        Remove(hit);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // From here on each early return must either leave a drag running, which the release ends, or
    // emit editFinished itself.
    Q_EMIT editStarted();
    if (hit >= 0) {
        m_dragged = hit;
        Select(hit);
        return;
    }
    QPointF at = ToCurve(event->position());
    if (m_addsOnCurveOnly) {
        // The new point takes its height from the curve, and the click must lie within 7 pixels of
        // that spot. A click farther off ends the edit with nothing added.
        at.setY(std::clamp(m_curve(at.x()), 0.0, 1.0));
        const QPointF on = ToWidget(at.x(), at.y());
        if (std::hypot(on.x() - event->position().x(), on.y() - event->position().y()) > kGrab) {
            Q_EMIT editFinished(Points());
            return;
        }
    }
    const std::vector<double>& xs = m_curve.x_values();
    const bool crowded = std::ranges::any_of(xs, [&](double x) { return std::abs(x - at.x()) < kMinGap; });
    const bool full = static_cast<int>(xs.size()) >= m_maxPoints;
    // When the place is crowded or the curve is full, add_point is not called at all, and both
    // cases join its own failure below.
    const std::size_t added = crowded || full ? tkspline::pchip::npos : m_curve.add_point(at.x(), at.y());
    if (added == tkspline::pchip::npos) {
        // Nothing changed, yet the edit that began must end.
        Q_EMIT editFinished(Points());
        return;
    }
    // The new point is dragged at once, so the same press can go on to place it.
    m_dragged = static_cast<int>(added);
    Select(m_dragged);
    update();
    Q_EMIT pointsChanged(Points());
}

void PchipCurveEditor::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragged < 0 || !(event->buttons() & Qt::LeftButton))
        return;
    const auto index = static_cast<std::size_t>(m_dragged);
    const std::vector<double>& xs = m_curve.x_values();
    QPointF at = ToCurve(event->position());
    // The end points move only up and down, so that the curve keeps its extent in x.
    if (index == 0 || index == xs.size() - 1) {
        at.setX(xs[index]);
    } else {
        // Held between its neighbours: with these at 0.2 and 0.5, x stays within 0.21 and 0.49.
        // The order of the points therefore cannot change during a drag, and m_dragged goes on
        // naming the same point.
        at.setX(std::clamp(at.x(), xs[index - 1] + kMinGap, xs[index + 1] - kMinGap));
    }
    if (m_curve.set_point(index, at.x(), at.y())) {
        update();
        Q_EMIT pointsChanged(Points());
    }
}

void PchipCurveEditor::mouseReleaseEvent(QMouseEvent* event)
{
    // A press that has already ended its edit left m_dragged at -1, so its release does not emit
    // editFinished again.
    if (event->button() != Qt::LeftButton || m_dragged < 0)
        return;
    m_dragged = -1;
    Q_EMIT editFinished(Points());
}

void PchipCurveEditor::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (m_readOnly || event->button() != Qt::LeftButton)
        return;
    // The press before the double click has begun a drag of that point, with no change; it ends here.
    if (m_dragged >= 0) {
        m_dragged = -1;
        Q_EMIT editFinished(Points());
    }
    Remove(PointAt(event->position()));
}

void PchipCurveEditor::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF plot = Plot();
    painter.fillRect(rect(), Theme::kField);
    painter.setPen(QPen(Theme::kLine, 1));
    for (int i = 0; i <= kGridLines; ++i) {
        const double f = static_cast<double>(i) / kGridLines;
        painter.drawLine(QPointF(plot.left() + f * plot.width(), plot.top()),
                         QPointF(plot.left() + f * plot.width(), plot.bottom()));
        painter.drawLine(QPointF(plot.left(), plot.top() + f * plot.height()),
                         QPointF(plot.right(), plot.top() + f * plot.height()));
    }
    QPainterPath path;
    // About one step for each pixel of width: a plot 104 wide gives 104 segments. The minimum of 2
    // keeps the division below valid in a very narrow widget.
    const int steps = std::max(2, static_cast<int>(plot.width()));
    for (int i = 0; i <= steps; ++i) {
        const double x = static_cast<double>(i) / steps;
        // Clamped, so that the line stays inside the plot whatever the curve returns.
        const QPointF point = ToWidget(x, std::clamp(m_curve(x), 0.0, 1.0));
        i == 0 ? path.moveTo(point) : path.lineTo(point);
    }
    painter.setPen(QPen(m_color, 1.5));
    painter.drawPath(path);
    // A negative marker is not drawn, and one above 1 is drawn at the right edge.
    if (m_marker >= 0) {
        painter.setPen(QPen(QColor(224, 192, 64), 1, Qt::DashLine));
        const double x = plot.left() + plot.width() * std::min(m_marker, 1.0);
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    const std::vector<QPointF> points = Points();
    // Painted last, so that the points lie over the curve and the marker. The selected one is
    // white and one pixel larger in radius.
    for (std::size_t i = 0; i < points.size(); ++i) {
        const bool selected = static_cast<int>(i) == m_selected;
        painter.setBrush(selected ? QColor(Qt::white) : m_color);
        const double radius = selected ? kPointRadius + 1 : kPointRadius;
        painter.drawEllipse(ToWidget(points[i].x(), points[i].y()), radius, radius);
    }
}
