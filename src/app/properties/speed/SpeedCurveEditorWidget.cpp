/*
 * Shows and edits a speed curve made of pieces, where each piece has a spline through its own
 * points and neighbours meet at a shared time but may differ in height. Mouse presses pick a
 * point, a boundary or a time; drags go through DragPoint or DragBoundary, and the former may
 * split or join pieces. Edits end in updatePchip, which refits a piece, samples it per pixel
 * column and announces it as final or not. BakControlPoints must run before an edit starts, and
 * m_pieces and m_samples must keep the same length, since they share indices.
 */
#include "properties/speed/SpeedCurveEditorWidget.h"

#include "kit/Theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kInset = 4;
/// How near, in pixels, the pointer must come to a point to catch it.
constexpr double kPointReach = 8;
constexpr double kCentreReach = 3;
constexpr double kBoundaryReach = 3;
constexpr double kCurveReach = 6;
/// The least distance of two points, and how near two speeds must be to join pieces.
constexpr double kMinGap = 0.02;
/// Samples left out at each end of a segment, so that the line stops short of the markers.
constexpr std::size_t kHiddenSamples = 9;
constexpr int kLabelWidth = 32;
constexpr int kLabelHeight = 16;
constexpr int kLabelPixels = 11;
constexpr double kGridLines[] = {0, 0.25, 0.5, 0.75, 1};
constexpr double kMiddle = 0.5;

// Everything but the first point, which at a joint repeats the time of the last point of the piece
// before; empty for one point or none.
std::vector<QPointF> Tail(const std::vector<QPointF>& points)
{
    return points.size() > 1 ? std::vector<QPointF>(points.begin() + 1, points.end()) : std::vector<QPointF>();
}

} // namespace

SpeedCurveEditorWidget::SpeedCurveEditorWidget(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setMinimumWidth(320);
    Theme::SetStyle(this, "background:@curvePanel;");
}

// The two halves of the graph have different slopes that meet at 1x: 0 gives 0.1, 0.25 gives 0.55,
// 0.5 gives 1, 0.75 gives 5.5 and 1 gives 10. One straight line over all heights would move 1x
// away from the middle.
double SpeedCurveEditorWidget::SpeedOf(double y)
{
    return y < kMiddle ? 0.1 + 1.8 * y : 1 + 18 * (y - kMiddle);
}

void SpeedCurveEditorWidget::SetControlPoints(SpeedCurveType type, const SpeedCurvePoints& pieces, bool final)
{
    // Saved while m_pieces still holds the state before the change; GetPreCurveData returns it
    // afterwards.
    BakControlPoints();
    m_type = type;
    m_pieces.clear();
    for (const auto& points : pieces)
        m_pieces.push_back({points, {}, {}});
    // updatePchip writes into m_samples by piece index, so the slots must exist before it runs.
    m_samples.assign(m_pieces.size(), {});
    SelectAtTimeLine();
    // Only the last piece may carry the final flag, so a curve of three pieces is announced as
    // final at most once and not three times.
    for (std::size_t i = 0; i < m_pieces.size(); ++i)
        updatePchip(static_cast<int>(i), i + 1 == m_pieces.size() && final);
    update();
    Q_EMIT cpSelectChanged(m_selPiece, m_selPoint);
}

void SpeedCurveEditorWidget::ResetControlPoints(const std::vector<QPointF>& points)
{
    SetControlPoints(m_type, {points}, true);
}

void SpeedCurveEditorWidget::AddControlPoint()
{
    const double time = m_curTime;
    // Strictly between the ends, so a time on a joint or on an outer end finds no piece and adds
    // nothing.
    const auto piece = std::ranges::find_if(m_pieces, [time](const SpeedCurve& curve) {
        return !curve.points.empty() && curve.points.front().x() < time && time < curve.points.back().x();
    });
    if (piece == m_pieces.end())
        return;
    auto& points = piece->points;
    // The search starts at the second point, which keeps std::prev valid, and it finds a point
    // because the time lies before the last one.
    const auto next = std::find_if(points.begin() + 1, points.end(), [time](const QPointF& p) { return p.x() > time; });
    // A point there already: two points at one time would give the spline no slope.
    if (std::abs(std::prev(next)->x() - time) < 1e-9)
        return;
    // Read from the spline before the insertion, so the new point sits on the curve as it was.
    const double value = evaluateCurve(*piece, time);
    BakControlPoints();
    m_selPoint = static_cast<int>(points.insert(next, QPointF(time, value)) - points.begin());
    m_selPiece = static_cast<int>(piece - m_pieces.begin());
    updatePchip(m_selPiece, true);
    update();
    Q_EMIT cpSelectChanged(m_selPiece, m_selPoint);
}

void SpeedCurveEditorWidget::RemoveControlPoint()
{
    if (m_selPiece < 0 || m_selPoint < 0 || m_selPiece >= static_cast<int>(m_pieces.size()))
        return;
    int piece = m_selPiece;
    const int count = static_cast<int>(m_pieces[piece].points.size());
    const int last = static_cast<int>(m_pieces.size()) - 1;
    const bool end = m_selPoint == count - 1 && m_selPoint > 0;
    // The curve's own ends stay.
    if ((end && piece == last) || (m_selPoint == 0 && piece == 0) || m_selPoint >= count)
        return;
    if (!end && m_selPoint != 0 && count <= 2)
        return;
    BakControlPoints();
    // Removing either side of a joint takes the whole joint away: pieces with times {0, 0.5} and
    // {0.5, 1} become {0, 1}.
    if (end) {
        MergeCurve(piece);
    } else if (m_selPoint == 0) {
        // The first point of a piece belongs to the joint with the piece before, so the merge and
        // the refit go to that one.
        MergeCurve(--piece);
    } else {
        auto& points = m_pieces[piece].points;
        points.erase(points.begin() + m_selPoint);
    }
    updatePchip(piece, true);
    m_selPiece = m_selPoint = -1;
    update();
    Q_EMIT cpSelectChanged(-1, -1);
}

void SpeedCurveEditorWidget::SetCurTime(double x)
{
    m_curTime = static_cast<float>(x);
    // Emits no timeChanged, so a listener of that signal that sets the time back starts no loop.
    if (SelectAtTimeLine())
        Q_EMIT cpSelectChanged(m_selPiece, m_selPoint);
    update();
}

void SpeedCurveEditorWidget::GetCurveData(SpeedCurveType& type, SpeedCurvePoints& pieces) const
{
    type = m_type;
    pieces.clear();
    for (const SpeedCurve& piece : m_pieces)
        pieces.push_back(piece.points);
}

void SpeedCurveEditorWidget::GetPreCurveData(SpeedCurveType& type, SpeedCurvePoints& pieces,
                                             std::vector<SpeedCurveSampleData>& samples) const
{
    // This is the state at the last BakControlPoints. A drag saves at the press and not per step,
    // so during and after it this is the curve before the drag.
    type = m_backup.type;
    pieces = m_backup.pieces;
    samples = m_backup.samples;
}

bool SpeedCurveEditorWidget::IsLastCurveCP(int piece, int point) const
{
    // With no pieces the first comparison holds for a piece of -1, so the second one must stop the
    // index access.
    return piece == static_cast<int>(m_pieces.size()) - 1 && piece >= 0 &&
           point == static_cast<int>(m_pieces[piece].points.size()) - 1;
}

void SpeedCurveEditorWidget::BakControlPoints()
{
    m_backup.type = m_type;
    GetCurveData(m_backup.type, m_backup.pieces);
    m_backup.samples = m_samples;
}

// Both copies of the joint go, the left one by pop_back and the right one by Tail. Only points are
// joined here; the spline is stale until the caller runs updatePchip on the piece.
void SpeedCurveEditorWidget::MergeCurve(int piece)
{
    if (piece < 0 || piece + 1 >= static_cast<int>(m_pieces.size()))
        return;
    auto& left = m_pieces[piece].points;
    const std::vector<QPointF> right = Tail(m_pieces[piece + 1].points);
    left.pop_back();
    left.insert(left.end(), right.begin(), right.end());
    m_pieces.erase(m_pieces.begin() + piece + 1);
    m_samples.erase(m_samples.begin() + piece + 1);
}

// The split point ends up in both pieces: splitting times {0, 0.3, 0.6, 1} at index 1 gives {0,
// 0.3} and {0.3, 0.6, 1}. Inserting may move the elements of m_pieces, so references into it taken
// before the call are invalid afterwards. Neither piece has a matching spline until updatePchip
// runs on it.
void SpeedCurveEditorWidget::SplitCurve(int piece, int point)
{
    auto& points = m_pieces[piece].points;
    SpeedCurve made{{points.begin() + point, points.end()}, {}, {}};
    points.erase(points.begin() + point + 1, points.end());
    m_pieces.insert(m_pieces.begin() + piece + 1, std::move(made));
    m_samples.insert(m_samples.begin() + piece + 1, SpeedCurveSampleData{});
}

// Both ends count, so a time at a joint yields the left piece.
int SpeedCurveEditorWidget::GetCurveInX(double x) const
{
    for (std::size_t i = 0; i < m_pieces.size(); ++i) {
        const auto& points = m_pieces[i].points;
        if (!points.empty() && points.front().x() <= x && x <= points.back().x())
            return static_cast<int>(i);
    }
    return -1;
}

void SpeedCurveEditorWidget::updatePchip(int piece, bool final)
{
    if (piece < 0 || piece >= static_cast<int>(m_pieces.size()))
        return;
    SpeedCurve& curve = m_pieces[piece];
    if (curve.points.size() < 2)
        return;
    std::vector<double> xs;
    std::vector<double> ys;
    // A damaged draft may repeat a time; the spline needs rising ones.
    for (const QPointF& point : curve.points) {
        if (xs.empty() || point.x() > xs.back()) {
            xs.push_back(point.x());
            ys.push_back(point.y());
        }
    }
    if (xs.size() < 2)
        return;
    curve.spline.set_points(xs, ys);
    // Without a graph area there are no samples and no signal; paintEvent samples later, without
    // emitting curveChanged.
    if (evaluateCurve(piece))
        Q_EMIT curveChanged(final);
}

bool SpeedCurveEditorWidget::evaluateCurve(int piece)
{
    if (m_graph.width() < 1 || m_graph.height() < 1)
        return false;
    const TimeScale columns = TimeScale::Shares(m_graph.width());
    SpeedCurve& curve = m_pieces[piece];
    curve.columns.clear();
    for (std::size_t k = 0; k + 1 < curve.points.size(); ++k) {
        auto& segment = curve.columns.emplace_back();
        const double end = columns.XOfShare(curve.points[k + 1].x());
        for (auto column = static_cast<int>(columns.XOfShare(curve.points[k].x())); column < end; ++column)
            segment.emplace_back(column, evaluateCurve(curve, columns.ShareAt(column)));
    }
    // A time in the middle belongs to one piece, while an end is shared with a neighbour and could
    // lead to the wrong record.
    const double middle = (curve.points.front().x() + curve.points.back().x()) / 2;
    const int found = GetCurveInX(middle);
    SpeedCurveSampleData& record = m_samples[found >= 0 ? found : piece];
    record.start = curve.points.front().x();
    record.end = curve.points.back().x();
    record.speeds.clear();
    for (const auto& segment : curve.columns) {
        for (std::size_t i = 0; i < segment.size(); ++i) {
            // A point at column position 25.6 puts column 25 at the end of one segment and at the
            // start of the next, so later segments drop their first sample.
            if (i > 0 || record.speeds.empty())
                record.speeds.push_back(SpeedOf(segment[i].y()));
        }
    }
    return true;
}

// Outside the piece the end heights hold, so the spline is not asked to extrapolate. An empty
// piece gives 0.5, which SpeedOf turns into 1x.
double SpeedCurveEditorWidget::evaluateCurve(const SpeedCurve& piece, double x)
{
    const auto& points = piece.points;
    if (points.empty())
        return kMiddle;
    if (x <= points.front().x())
        return points.front().y();
    if (x >= points.back().x())
        return points.back().y();
    if (points.size() < 2)
        return kMiddle;
    return std::clamp(piece.spline(x), 0.0, 1.0);
}

double SpeedCurveEditorWidget::evaluateCurve(double x) const
{
    const int piece = GetCurveInX(x);
    return piece < 0 ? kMiddle : evaluateCurve(m_pieces[piece], x);
}

QPointF SpeedCurveEditorWidget::normToScreen(const QPointF& point) const
{
    // x is cut to a whole pixel while y keeps its fraction. Markers, hit tests and the time line
    // all take x from here, so they agree.
    return {std::trunc(Axis().XOfShare(point.x())), yNormToScreen(point.y())};
}

double SpeedCurveEditorWidget::yNormToScreen(double y) const
{
    // Screen y grows downwards: with a bottom at 104 and a height of 100, 0.25 lands at 79.
    return m_graph.bottom() - m_graph.height() * y;
}

QPointF SpeedCurveEditorWidget::screenToNorm(const QPointF& pos) const
{
    if (m_graph.width() <= 0 || m_graph.height() <= 0)
        return {kMiddle, kMiddle};
    // A drag may leave the widget, so both values are clamped to the curve's range.
    return {std::clamp(Axis().ShareAt(pos.x()), 0.0, 1.0),
            std::clamp((m_graph.bottom() - pos.y()) / m_graph.height(), 0.0, 1.0)};
}

// Returns the first point in reach and which part of it was gripped. More than 3 pixels to the
// left is Left, more than 3 to the right is Right and between them is Center, so 5 pixels right of
// an inner point gives Right. The curve's two outer ends are always Center, since no piece lies
// beyond them to part from.
SpeedCurveEditorWidget::Hit SpeedCurveEditorWidget::hitControlPoint(const QPointF& pos) const
{
    const int last = static_cast<int>(m_pieces.size()) - 1;
    const auto near = [&](int piece, int point) {
        const QPointF at = normToScreen(m_pieces[piece].points[point]);
        return std::abs(pos.x() - at.x()) <= kPointReach && std::abs(pos.y() - at.y()) <= kPointReach;
    };
    for (int p = 0; p <= last; ++p) {
        const int count = static_cast<int>(m_pieces[p].points.size());
        for (int i = 0; i < count; ++i) {
            if (!near(p, i))
                continue;
            if ((p == 0 && i == 0) || (p == last && i == count - 1))
                return {p, i, CPHitType::Center};
            const double d = pos.x() - normToScreen(m_pieces[p].points[i]).x();
            if (std::abs(d) <= kCentreReach)
                return {p, i, CPHitType::Center};
            if (d < 0)
                return {p, i, CPHitType::Left};
            if (i < count - 1)
                return {p, i, CPHitType::Right};
            // At a joint the left piece's last point is met first, so its right side is handed to
            // the next piece's first point when that is in reach too.
            if (p < last && !m_pieces[p + 1].points.empty() && near(p + 1, 0))
                return {p + 1, 0, CPHitType::Right};
            return {p, i, CPHitType::Center};
        }
    }
    return {};
}

// Looks at x alone, so a boundary can be taken at any height; the press handler asks for points
// first, which lets them win.
int SpeedCurveEditorWidget::hitBetweenCurve(const QPointF& pos) const
{
    for (int i = 0; i + 1 < static_cast<int>(m_pieces.size()); ++i) {
        if (!m_pieces[i].points.empty() &&
            std::abs(normToScreen(m_pieces[i].points.back()).x() - pos.x()) <= kBoundaryReach)
            return i;
    }
    return -1;
}

bool SpeedCurveEditorWidget::hitCurve(const QPointF& pos) const
{
    if (!m_graph.contains(pos))
        return false;
    const double x = screenToNorm(pos).x();
    const int piece = GetCurveInX(x);
    return piece >= 0 &&
           std::abs(pos.y() - std::round(yNormToScreen(evaluateCurve(m_pieces[piece], x)))) <= kCurveReach;
}

// Ignores y, because it matches a time against the points. At a joint the left piece's end is
// found first.
SpeedCurveEditorWidget::Hit SpeedCurveEditorWidget::inControlPointRange(double x) const
{
    for (int p = 0; p < static_cast<int>(m_pieces.size()); ++p) {
        const auto& points = m_pieces[p].points;
        for (int i = 0; i < static_cast<int>(points.size()); ++i) {
            if (std::abs(normToScreen(points[i]).x() - x) <= kPointReach)
                return {p, i, CPHitType::Center};
        }
    }
    return {};
}

bool SpeedCurveEditorWidget::SelectAtTimeLine()
{
    const int piece = m_selPiece;
    const int point = m_selPoint;
    const Hit hit = inControlPointRange(normToScreen({m_curTime, 0}).x());
    // Without a hit the piece selected last stays, and only the point changes.
    if (hit.piece >= 0)
        m_selPiece = hit.piece;
    m_selPoint = hit.point;
    return piece != m_selPiece || point != m_selPoint;
}

// With neighbours at 0.2 and 0.5 an inner point may move between 0.22 and 0.48. Neighbours closer
// than 0.04 leave no valid range for std::clamp, so the point keeps its time, as the ends of a
// piece do in every case.
double SpeedCurveEditorWidget::clampNeighborControlPoint(int piece, int point, double x) const
{
    const auto& points = m_pieces[piece].points;
    const double own = points[point].x();
    if (point == 0 || point + 1 >= static_cast<int>(points.size()))
        return own;
    const double low = points[point - 1].x() + kMinGap;
    const double high = points[point + 1].x() - kMinGap;
    return low <= high ? std::clamp(x, low, high) : own;
}

QPointF SpeedCurveEditorWidget::clampControlPoint(int piece, int point, const QPointF& wanted) const
{
    return {clampNeighborControlPoint(piece, point, wanted.x()), std::clamp(wanted.y(), 0.0, 1.0)};
}

void SpeedCurveEditorWidget::DragPoint(const QPointF& norm)
{
    int p = m_drag.piece;
    int i = m_drag.point;
    // Points into m_pieces, so it must not be used after SplitCurve or after its own piece is
    // erased; those branches index anew.
    auto* points = &m_pieces[p].points;
    const int count = static_cast<int>(points->size());
    const QPointF clamped = clampControlPoint(p, i, norm);
    const double x = clamped.x();
    const double y = clamped.y();
    const int pieces = static_cast<int>(m_pieces.size());
    const bool inside = i > 0 && i < count - 1;
    const bool splits = std::abs(y - points->back().y()) > kMinGap;
    switch (m_drag.kind) {
    // The middle grip moves time and height; the side grips change height only, and part or rejoin
    // the curve.
    case CPHitType::Center: (*points)[i] = {x, y}; break;
    case CPHitType::Left:
        if (inside) {
            if (!splits)
                break;
            SplitCurve(p, i);
            // The update at the end covers only the dragged piece, so the other half of the split
            // is refitted here.
            updatePchip(p + 1, false);
            m_pieces[p].points[i].setY(y);
        } else if (i == count - 1 && p + 1 < pieces && std::abs(m_pieces[p + 1].points.front().y() - y) <= kMinGap) {
            // Within 0.02 of the neighbour's height the two pieces become one, and from then on
            // the drag moves the joined point as a whole.
            const std::vector<QPointF> rest = Tail(m_pieces[p + 1].points);
            points->insert(points->end(), rest.begin(), rest.end());
            (*points)[i].setY(y);
            m_pieces.erase(m_pieces.begin() + p + 1);
            m_samples.erase(m_samples.begin() + p + 1);
            m_drag.kind = CPHitType::Center;
        } else {
            (*points)[i].setY(y);
        }
        break;
    case CPHitType::Right:
        if (inside) {
            if (!splits)
                break;
            SplitCurve(p, i);
            updatePchip(p, false);
            // The dragged point is now the first of the new right piece, so the drag moves over to
            // it; the left piece keeps the old height.
            m_drag = {p + 1, 0, CPHitType::Right};
            m_pieces[p + 1].points.front().setY(y);
            p = p + 1;
            i = 0;
        } else if (i == 0 && p > 0 && std::abs(m_pieces[p - 1].points.back().y() - y) <= kMinGap) {
            // Taken before the insertion, while the joint is still the last point of the previous
            // piece.
            const int junction = static_cast<int>(m_pieces[p - 1].points.size()) - 1;
            auto& previous = m_pieces[p - 1].points;
            const std::vector<QPointF> rest = Tail(*points);
            previous.insert(previous.end(), rest.begin(), rest.end());
            m_pieces.erase(m_pieces.begin() + p);
            m_samples.erase(m_samples.begin() + p);
            p = p - 1;
            i = junction;
            m_pieces[p].points[i].setY(y);
            m_drag = {p, i, CPHitType::Center};
        } else {
            (*points)[i].setY(y);
        }
        break;
    }
    m_drag.piece = p;
    m_drag.point = i;
    m_selPiece = p;
    m_selPoint = i;
    m_curTime = static_cast<float>(m_pieces[p].points[i].x());
    updatePchip(p, false);
    update();
    Q_EMIT timeChanged(m_curTime);
}

void SpeedCurveEditorWidget::DragBoundary(const QPointF& norm)
{
    auto& left = m_pieces[m_boundary].points;
    auto& right = m_pieces[m_boundary + 1].points;
    if (left.size() < 2 || right.size() < 2)
        return;
    // With the nearest points at 0.3 and 0.9, the boundary may move between 0.32 and 0.88.
    const double low = left[left.size() - 2].x() + kMinGap;
    const double high = right[1].x() - kMinGap;
    const double x = std::max(low <= high ? std::clamp(norm.x(), low, high) : left.back().x(), 0.0);
    // Both pieces get the same time, so no gap opens between them; their heights stay as they are.
    left.back().setX(x);
    right.front().setX(x);
    m_curTime = static_cast<float>(x);
    updatePchip(m_boundary, false);
    updatePchip(m_boundary + 1, false);
    update();
    Q_EMIT timeChanged(m_curTime);
}

void SpeedCurveEditorWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const QPointF pos = event->position();
    if (const Hit hit = hitControlPoint(pos); hit.piece >= 0) {
        BakControlPoints();
        m_selPiece = hit.piece;
        m_selPoint = hit.point;
        m_dragging = true;
        m_drag = hit;
        m_curTime = static_cast<float>(m_pieces[hit.piece].points[hit.point].x());
        update();
        Q_EMIT cpSelectChanged(m_selPiece, m_selPoint);
        Q_EMIT timeChanged(m_curTime);
        event->accept();
        return;
    }
    m_boundary = hitBetweenCurve(pos);
    if (m_boundary >= 0)
        BakControlPoints();
    m_curTime = static_cast<float>(screenToNorm(pos).x());
    Q_EMIT timeChanged(m_curTime);
    update();
    // A boundary's drag needs the moves that follow.
    if (m_boundary >= 0)
        event->accept();
    else
        QWidget::mousePressEvent(event);
}

void SpeedCurveEditorWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF pos = event->position();
    if (m_dragging && m_drag.piece >= 0) {
        DragPoint(screenToNorm(pos));
        event->accept();
        return;
    }
    if (m_boundary >= 0) {
        DragBoundary(screenToNorm(pos));
        return;
    }
    const Hit hover = hitControlPoint(pos);
    m_hover = hover.point;
    setCursor(hover.piece >= 0 ? Qt::OpenHandCursor : hitCurve(pos) ? Qt::CrossCursor : Qt::ArrowCursor);
    update();
}

void SpeedCurveEditorWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    if (m_dragging) {
        const int piece = m_drag.piece;
        m_dragging = false;
        m_drag = {};
        updatePchip(piece, true);
        update();
        event->accept();
        return;
    }
    if (m_boundary >= 0) {
        // Each step of the drag has refitted both pieces, so one final announcement for the left
        // one closes the edit.
        updatePchip(std::exchange(m_boundary, -1), true);
        update();
        event->accept();
        return;
    }
    // Reached by a click on neither a point nor a boundary: a point close enough in x is selected,
    // at any height.
    const Hit hit = inControlPointRange(event->position().x());
    if (hit.piece != m_selPiece || hit.point != m_selPoint) {
        if (hit.piece >= 0)
            m_selPiece = hit.piece;
        m_selPoint = hit.point;
        Q_EMIT cpSelectChanged(m_selPiece, m_selPoint);
    }
    QWidget::mouseReleaseEvent(event);
}

void SpeedCurveEditorWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_graph = QRectF(rect()).adjusted(kInset, kInset, -kInset, -kInset);
    // Samples are per pixel column and no longer fit the new width. Resampling waits for the next
    // paint, so several resizes before it cost one pass.
    m_resampleAll = true;
}

void SpeedCurveEditorWidget::paintEvent(QPaintEvent* /*event*/)
{
    if (m_graph.width() <= 0 || m_graph.height() <= 0)
        return;
    if (std::exchange(m_resampleAll, false)) {
        for (std::size_t i = 0; i < m_pieces.size(); ++i) {
            // evaluateCurve is called directly and not through updatePchip, so a resize emits no
            // curveChanged.
            if (m_pieces[i].points.size() >= 2)
                evaluateCurve(static_cast<int>(i));
        }
    }
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.fillRect(m_graph, QColor(30, 30, 30));

    QFont font = painter.font();
    font.setPixelSize(kLabelPixels);
    painter.setFont(font);
    painter.setPen(QColor(215, 215, 215));
    const auto label = [&](double top, const char* text) {
        painter.drawText(QRectF(kInset, top, kLabelWidth, kLabelHeight), Qt::AlignRight | Qt::AlignVCenter, text);
    };
    label(m_graph.top(), "10x");
    label(m_graph.center().y(), "1x");
    label(m_graph.bottom() - kLabelHeight, "0.1x");

    painter.setPen(QPen(QColor(85, 85, 85), 1, Qt::DashLine));
    for (const double y : kGridLines)
        painter.drawLine(QPointF(m_graph.left(), yNormToScreen(y)), QPointF(m_graph.right(), yNormToScreen(y)));

    painter.setPen(Qt::NoPen);
    const int last = static_cast<int>(m_pieces.size()) - 1;
    for (int p = 0; p <= last; ++p) {
        const auto& points = m_pieces[p].points;
        const int count = static_cast<int>(points.size());
        for (int i = 0; i < count; ++i) {
            const QPointF at = normToScreen(points[i]);
            const double x = at.x();
            const double y = at.y();
            painter.setBrush(p == m_selPiece && i == m_selPoint ? Qt::white : Qt::gray);
            if (p == 0 && i == 0) {
                painter.drawPolygon(QPolygonF({{x + 8, y}, {x, y - 6}, {x, y + 6}}));
                continue;
            }
            if (p == last && i == count - 1) {
                painter.drawPolygon(QPolygonF({{x, y}, {x - 8, y - 6}, {x - 8, y + 6}}));
                continue;
            }
            // An inner point draws both halves, while a joint gets its left half from one piece
            // and its right half from the next; the halves stand apart when the two heights
            // differ.
            if (i > 0)
                painter.drawPolygon(QPolygonF({{x - 9, y + 3}, {x - 9, y - 3}, {x - 3, y - 6}, {x - 3, y + 6}}));
            if (i < count - 1)
                painter.drawPolygon(QPolygonF({{x + 9, y + 3}, {x + 9, y - 3}, {x + 3, y - 6}, {x + 3, y + 6}}));
        }
    }

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const SpeedCurve& piece : m_pieces) {
        if (piece.points.size() < 2)
            continue;
        for (const auto& segment : piece.columns) {
            // The subtraction in the loop below is unsigned, so short segments must be skipped
            // first. A segment of 30 samples draws indices 9 to 20.
            if (segment.size() <= 2 * kHiddenSamples)
                continue;
            QPolygonF line;
            for (std::size_t i = kHiddenSamples; i < segment.size() - kHiddenSamples; ++i)
                line << QPointF(m_graph.left() + segment[i].x(), yNormToScreen(segment[i].y()));
            painter.drawPolyline(line);
        }
    }

    painter.setPen(QPen(Qt::white, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const double timeX = normToScreen({m_curTime, 0}).x();
    painter.drawLine(QPointF(timeX, m_graph.top()), QPointF(timeX, m_graph.bottom()));
}
