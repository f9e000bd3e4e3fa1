/*
 * Marks selected clips with outlines, corner discs, a rotation handle and, for text on a path, the
 * curve with its control points. The output converts each clip's placement to window points, and
 * the canvas draws them in pixels. A single clip is marked along its own box, whereas several get
 * dashed frames and a merged box around all their corners. During a merged drag that box comes
 * from the window points kept with the drag, turned by its angle, instead of being computed from
 * the clips.
 */
#include "compositor/overlay/SelectionOverlay.h"

#include "text/TextPathSpline.h"
#include "text/U7TextClip.h"

#include <QTransform>

#include <algorithm>

namespace {

constexpr float kOutlineWidth = 2;
constexpr double kDashPx = 6;
constexpr double kGapPx = 4;
constexpr double kCornerHandlePx = 10;
constexpr double kRotationHandlePx = 22;
constexpr double kRotateIconPx = 16;
// How far below the merged box its rotation handle sits, in window pixels.
constexpr int kMergedHandleDistancePx = 50;

constexpr int kPathSamples = 80;
constexpr QColor kPathColor(59, 161, 232);
constexpr QColor kPathPointColor(217, 217, 217);
constexpr double kPathPointPx = 12;
constexpr double kSelectedPathPointPx = 1.35 * kPathPointPx;

// The fifth point is the rotation handle, so the outline goes back to the first corner rather than
// on to it.
std::vector<QLineF> OutlineOf(const std::array<QPoint, 5>& points)
{
    return EdgesOf(QPolygonF({points[0], points[1], points[2], points[3], points[0]}));
}

std::vector<QLineF> Dashed(const std::vector<QLineF>& lines)
{
    std::vector<QLineF> dashes;
    for (const QLineF& line : lines) {
        const double length = line.length();
        // Each line starts with a fresh dash and cuts its last one at the end: 25 pixels give
        // dashes from 0 to 6, 10 to 16 and 20 to 25. A line of no length never enters the loop, so
        // nothing is divided by zero.
        for (double start = 0; start < length; start += kDashPx + kGapPx)
            dashes.emplace_back(line.pointAt(start / length), line.pointAt(std::min(start + kDashPx, length) / length));
    }
    return dashes;
}

/// The outline runs one pixel inside what it marks.
QRect Inner(const QRect& box)
{
    return box.adjusted(1, 1, -1, -1);
}

QRect WholeImage(const ImageParam& placement)
{
    return {0, 0, placement.width, placement.height};
}

QTransform TurnAbout(const QPointF& pivot, double degreesClockwise)
{
    // QTransform applies the last call to a point first: the pivot moves to the origin, the turn
    // follows, and the pivot moves back. As y runs downward, a positive angle turns clockwise on
    // the screen.
    return QTransform().translate(pivot.x(), pivot.y()).rotate(degreesClockwise).translate(-pivot.x(), -pivot.y());
}

std::array<QPoint, 5> ApplyWindowPointsRotation(const U7VideoOutputBase::MergedSelectRotation& drag)
{
    // The drag counts its angle the other way round from TurnAbout, hence the minus. A copy of the
    // stored points is turned, so rounding to whole pixels does not add up from frame to frame.
    const QTransform turn = TurnAbout(drag.pivot, -drag.angle);
    std::array<QPoint, 5> points = drag.windowPoints;
    for (QPoint& point : points)
        point = turn.map(point);
    return points;
}

} // namespace

SelectionOverlay::SelectionOverlay(const U7VideoOutputBase& output, const OverlayCanvas& canvas, U7GpuHandle rotateIcon)
    : m_output(output), m_canvas(canvas), m_rotateIcon(rotateIcon)
{
}

void SelectionOverlay::DrawSelectRect(std::int64_t timeMs, const std::vector<U7TrackClip*>& clips,
                                      const std::optional<U7VideoOutputBase::MergedSelectRotation>& drag) const
{
    if (clips.size() == 1)
        return DrawSingle(timeMs, *clips.front());

    for (const U7TrackClip* clip : clips) {
        const ImageParam placement = clip->GetImageParam(timeMs);
        m_canvas.DrawLines(Dashed(OutlineOf(PointsOf(placement, Inner(WholeImage(placement))))), Qt::white,
                           kOutlineWidth);
    }
    DrawMergedSelectionFromWindowPoints(drag ? ApplyWindowPointsRotation(*drag)
                                             : ComputeMergedWindowRect(timeMs, clips));
}

void SelectionOverlay::DrawSingle(std::int64_t timeMs, const U7TrackClip& clip) const
{
    const ImageParam placement = clip.GetImageParam(timeMs);
    const auto* text = dynamic_cast<const U7TextClip*>(&clip);
    QRect box;
    // A text clip may offer a box of its own to mark. Without one, or with an empty one, the whole
    // image is marked as for other clips.
    if (!text || !text->TryGetTextSelectImageRect(timeMs, box) || box.isEmpty())
        box = WholeImage(placement);

    // Only the outline is drawn in by a pixel; the handles below sit on the corners of the full
    // box.
    m_canvas.DrawLines(OutlineOf(PointsOf(placement, Inner(box))), Qt::white, kOutlineWidth);
    DrawSelectRectHandles(PointsOf(placement, box), placement.rotation);
    if (text && text->IsPathTextEnabled())
        DrawTextPathOverlay(*text, placement);
}

SelectionOverlay::FramePoints SelectionOverlay::PointsOf(const ImageParam& placement, const QRect& part) const
{
    FramePoints points;
    // The points are written through a bare pointer, so the size and order of FramePoints must
    // stay in step with what GetRectPoints fills in.
    m_output.GetRectPoints(points.data(), placement, part);
    return points;
}

SelectionOverlay::FramePoints SelectionOverlay::ComputeMergedWindowRect(std::int64_t timeMs,
                                                                        const std::vector<U7TrackClip*>& clips) const
{
    QPolygon corners;
    for (const U7TrackClip* clip : clips) {
        const FramePoints points = PointsOf(clip->GetImageParam(timeMs), {});
        // The clip's own rotation handle is left out, or it would stretch the merged box.
        corners << points[0] << points[1] << points[2] << points[3];
    }
    // The QRect includes the outermost points themselves. Corners from x 10 to 110 with the lowest
    // at y 80 give a right edge of 110 and a handle at (60, 130).
    const QRect box = corners.boundingRect();
    return {box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft(),
            QPoint(box.center().x(), box.bottom() + kMergedHandleDistancePx)};
}

void SelectionOverlay::DrawMergedSelectionFromWindowPoints(const FramePoints& points) const
{
    // Each corner moves one pixel along both window axes, toward the inside of an upright box.
    const FramePoints inner = {points[0] + QPoint(1, 1), points[1] + QPoint(-1, 1), points[2] + QPoint(-1, -1),
                               points[3] + QPoint(1, -1)};
    m_canvas.DrawLines(OutlineOf(inner), Qt::white, kOutlineWidth);
    // A rotation of 0 keeps the icon upright, even while a drag turns the points.
    DrawSelectRectHandles(points, 0);
}

void SelectionOverlay::DrawSelectRectHandles(const FramePoints& points, int rotation) const
{
    for (const QPoint& corner : std::span(points).first<4>())
        m_canvas.FillDisc(corner, kCornerHandlePx, Qt::white);
    const QPointF handle = points.back();
    m_canvas.FillDisc(handle, kRotationHandlePx, Qt::white);
    // Drawn after the disc so that the icon lies on top of it. With no icon handle the disc stays
    // bare.
    m_canvas.DrawTexture(m_rotateIcon, TurnAbout(handle, rotation).map(QPolygonF(SquareAround(handle, kRotateIconPx))));
}

void SelectionOverlay::DrawTextPathOverlay(const U7TextClip& clip, const ImageParam& placement) const
{
    const std::vector<QPointF>& controls = clip.GetPathPoints();
    // With too few points for a spline, the control points are not drawn either.
    if (std::ssize(controls) < TextPath::kMinPoints)
        return;
    // Goes from path coordinates to the clip's image, and from there by the placement to the
    // window.
    const auto toWindow = [&](const QPointF& point) {
        return m_output.ClipImageToWindow(placement, clip.PathToImage(point));
    };

    TextPathSpline spline;
    spline.SetPoints(controls);
    QPolygonF curve;
    for (const QPointF& point : spline.SamplePolyline(kPathSamples))
        curve << toWindow(point);
    m_canvas.DrawLines(EdgesOf(curve), kPathColor, kOutlineWidth);

    for (int index = 0; const QPointF& point : controls) {
        // The comparison uses the index from before the increment. A selected index that matches
        // no point, such as -1, leaves them all in the plain look.
        if (index++ == clip.GetPathSelectedIndex())
            m_canvas.FillSquare(toWindow(point), kSelectedPathPointPx, Qt::white);
        else
            m_canvas.FillSquare(toWindow(point), kPathPointPx, kPathPointColor);
    }
}
