// The text clip's path: editing it, and laying the text along it.

#include "text/U7TextClip.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

// A change that can alter the image's size needs the relayout. For the others a new sync count is
// enough to mark the clip as changed.
void U7TextClip::PathChanged(bool relayout)
{
    if (relayout)
        AdjustImageSize();
    else
        m_syncCount = NextSyncCount();
}

void U7TextClip::EnablePathText(bool on)
{
    m_path.enabled = on;
    PathChanged(true);
}

void U7TextClip::EnablePathLoop(bool on)
{
    m_path.loop = on;
    PathChanged(false);
}

void U7TextClip::SetPathOffset(int percent)
{
    m_path.offset = std::clamp(percent, 0, 100);
    PathChanged(false);
}

void U7TextClip::SetPathDurationMs(int ms)
{
    m_path.durationMs = std::max(ms, 0);
    PathChanged(false);
}

void U7TextClip::SetPathProgressCurve(const std::vector<QPointF>& curve)
{
    // A curve needs two points to lead from one to another; a shorter one is replaced by the
    // default.
    m_path.progressCurve = curve.size() < 2 ? TextPathSpline::DefaultProgressCurve() : curve;
    PathChanged(false);
}

void U7TextClip::SetPathPoints(const std::vector<QPointF>& points)
{
    m_path.points = points;
    // The minimum makes this resize only ever shorten the list. The selection is set again
    // afterwards, as it may have pointed past the new end.
    m_path.points.resize(std::min(m_path.PointCount(), TextPath::kMaxPoints));
    SetPathSelectedIndex(m_path.selectedIndex);
    PathChanged(true);
}

bool U7TextClip::InsertPathPoint(int index, const QPointF& point, bool relayout)
{
    if (m_path.PointCount() >= TextPath::kMaxPoints)
        return false;
    // An index equal to the count appends: with 5 points, 9 becomes 5. The new point becomes the
    // selected one.
    m_path.selectedIndex = std::clamp(index, 0, m_path.PointCount());
    m_path.points.insert(m_path.points.begin() + m_path.selectedIndex, point);
    PathChanged(relayout);
    return true;
}

// With `relayout` false the point moves but the image size is not adjusted by this call.
bool U7TextClip::MovePathPoint(int index, const QPointF& point, bool relayout)
{
    if (!m_path.IsPointIndex(index))
        return false;
    m_path.points[index] = point;
    PathChanged(relayout);
    return true;
}

bool U7TextClip::RemovePathPoint(int index)
{
    if (!m_path.IsPointIndex(index) || m_path.PointCount() <= TextPath::kMinPoints)
        return false;
    m_path.points.erase(m_path.points.begin() + index);
    // Later points have moved down by one, so the old selection could name a different point.
    m_path.selectedIndex = -1;
    PathChanged(true);
    return true;
}

// Path coordinates grow upward from the offset, image coordinates downward. With an offset of
// (100, 200), the image point (130, 150) is (30, 50) on the path, and PathToImage leads back.
QPointF U7TextClip::ImageToPath(const QPointF& point) const
{
    const QPoint offset = Extent().pathOffset;
    return {point.x() - offset.x(), offset.y() - point.y()};
}

QPointF U7TextClip::PathToImage(const QPointF& point) const
{
    const QPoint offset = Extent().pathOffset;
    return {offset.x() + point.x(), offset.y() - point.y()};
}

void U7TextClip::WarpLineLayoutToPath(std::int64_t timeMs, std::vector<LineLayout>& lines) const
{
    EnsureLaidOut();
    // Line layouts grow upward, so the origin's y is counted from the image's lower edge.
    const QPointF origin(m_extent.pathOffset.x(), m_imageHeight - m_extent.pathOffset.y());
    if (m_path.enabled)
        m_path.Warp(m_block, m_style.GetFlow(), FrameAt(timeMs), origin, lines);
}

std::int64_t U7TextClip::GetPathAnimCacheKey(std::int64_t timeMs) const
{
    // Travel counts in steps of 1/10000, so 0.25 gives 2500. A smaller advance keeps the key, and
    // the raster key seeded with it.
    return m_path.enabled ? std::lround(m_path.Travel(FrameAt(timeMs)) * 10000) : 0;
}

bool U7TextClip::TryGetPathSelectImageRect(std::int64_t timeMs, QRect& rect) const
{
    EnsureLaidOut();
    if (!m_path.enabled || m_imageWidth < 1 || m_imageHeight < 1)
        return false;
    const QRectF content = m_path.ContentBounds(m_block, m_style.GetFlow(), FrameAt(timeMs));
    if (content.isEmpty())
        return false;
    constexpr double kMargin = 4;
    const QRectF frame =
        QRectF(PathToImage(content.bottomLeft()), content.size()).adjusted(-kMargin, -kMargin, kMargin, kMargin);
    // The corner is rounded down and the size up, so rounding never makes the frame smaller.
    rect = QRect(qFloor(frame.left()), qFloor(frame.top()), qCeil(frame.width()), qCeil(frame.height()));
    return true;
}
