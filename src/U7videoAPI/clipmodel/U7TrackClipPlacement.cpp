// U7TrackClip: the picture's place on the canvas, and the transitions at the clip's ends.

#include "clipmodel/U7TrackClip.h"

#include "clipmodel/MonitorGeometry.h"
#include "clipmodel/Saturate.h"
#include "clipmodel/U7DraftParam.h"
#include "clipmodel/U7ImageInterface.h"
#include "clipmodel/U7Track.h"
#include "plugins/U7Transition.h"

#include <QPolygon>

#include <algorithm>
#include <array>

namespace {

/// How much of each of its clips a transition covers.
U7Time Reach(const U7Transition& transition)
{
    return U7Time(transition.GetTimeLen(), true);
}

int Rescale(int coordinate, int oldExtent, int newExtent)
{
    return oldExtent > 0 ? TruncateTo<int>(static_cast<double>(coordinate) / oldExtent * newExtent) : coordinate;
}

} // namespace

ImageParam U7TrackClip::GetImageParam(const U7Time& time, bool atStart) const
{
    SizeImageIfPending();
    const int offset = atStart ? 0 : GetOffsetFrame(time);
    const QPoint position = m_position.GetValueAtTime(offset);
    return {.x = position.x(),
            .y = position.y(),
            .width = m_imageWidth,
            .height = m_imageHeight,
            .rotation = m_rotation.GetValueAtTime(offset),
            .scaleX = m_scaleX.GetValueAtTime(offset),
            .scaleY = m_scaleY.GetValueAtTime(offset)};
}

ImageParam U7TrackClip::GetImageParam(std::int64_t timeMs, bool atStart) const
{
    return GetImageParam(U7Time(timeMs, true), atStart);
}

void U7TrackClip::SetImageParam(const ImageParam& param, const U7Time& time)
{
    m_imageWidth = param.width;
    m_imageHeight = param.height;
    // Through the text form, so that the clip holds exactly what its draft will.
    const auto set = [offset = GetOffsetFrame(time), clipTimeMs = ToLocalTime(time).toNormalTime()](
                         U7AnimPropertyInterface& property, const auto& value) {
        property.SetValue(offset, clipTimeMs, U7DraftParam::ToText(value));
    };
    set(m_position, QPoint(param.x, param.y));
    set(m_rotation, param.rotation);
    set(m_scaleX, std::clamp(param.scaleX, kMinScale, kMaxScale));
    set(m_scaleY, std::clamp(param.scaleY, kMinScale, kMaxScale));
}

void U7TrackClip::SetImageParam(const ImageParam& param, std::int64_t timeMs)
{
    SetImageParam(param, U7Time(timeMs, true));
}

void U7TrackClip::AdaptToResolution(std::pair<int, int> oldSize, int width, int height)
{
    if (oldSize == std::pair(width, height))
        return;
    auto* image = m_hasImage ? dynamic_cast<U7ImageInterface*>(this) : nullptr;
    std::tie(m_imageWidth, m_imageHeight) = image ? image->GetImageSize(width, height) : std::pair(0, 0);
    const QPoint position = m_position.GetValue();
    m_position.SetValue({Rescale(position.x(), oldSize.first, width), Rescale(position.y(), oldSize.second, height)});
}

void U7TrackClip::GetRectPoints(std::int64_t timeMs, QPoint* points, const MonitorGeometry* output)
{
    output->GetRectPoints(points, GetImageParam(timeMs), FramedPart(timeMs));
}

void U7TrackClip::GetExactRectPoints(std::int64_t timeMs, QPointF* points, const MonitorGeometry* output)
{
    output->GetExactRectPoints(points, GetImageParam(timeMs), FramedPart(timeMs));
}

U7TrackClip* U7TrackClip::HitTest(int x, int y, const U7Time& time, const MonitorGeometry* output)
{
    if (!m_hasImage || !output || (m_track && !m_track->GetEnableVideo()))
        return nullptr;
    std::array<QPoint, kRectPointCount> points;
    GetRectPoints(time.toNormalTime(), points.data(), output);
    const QPolygon frame({points[0], points[1], points[2], points[3]});
    return frame.containsPoint(QPoint(x, y), Qt::OddEvenFill) ? this : nullptr;
}

U7Transition* U7TrackClip::GetTransition(std::int64_t timeMs) const
{
    const bool inStart = m_startTransition && timeMs >= m_trackPos.toNormalTime() &&
                         timeMs < (m_trackPos + Reach(*m_startTransition)).toNormalTime();
    const bool inEnd = m_endTransition && timeMs <= GetEndPos().toNormalTime() &&
                       timeMs >= (GetEndPos() - Reach(*m_endTransition)).toNormalTime();
    // The one into the clip reaches over its whole length, and so, in a clip not much longer than it, over the half of
    // the one out that the clip draws, which must then run. The two halves meet at most at one time, as neither
    // transition is longer than the clip; there, or where a longer one makes them overlap, the one into the clip runs
    // on until its half is over.
    const bool endDrawn = inEnd && InItsHalfOf(*m_endTransition, timeMs);
    if (inStart && (!endDrawn || InItsHalfOf(*m_startTransition, timeMs)))
        return m_startTransition;
    return inEnd ? m_endTransition : nullptr;
}

bool U7TrackClip::InItsHalfOf(const U7Transition& transition, std::int64_t timeMs) const
{
    const std::int64_t half = transition.GetTimeLen() / 2;
    if (&transition == m_endTransition)
        return GetEndPos().toNormalTime() - timeMs <= half;
    return &transition == m_startTransition && timeMs - m_trackPos.toNormalTime() <= half;
}

U7TrackClip* U7TrackClip::RequiredNeighborClipPreview(const U7Time& time, U7Time& neighborTime) const
{
    const U7Transition* transition = GetTransition(time.toNormalTime());
    if (!transition)
        return nullptr;
    if (transition == m_startTransition) {
        neighborTime = m_trackPos - U7Time::FromFrame(1);
        return transition->FirstTrackClip();
    }
    neighborTime = GetEndPos();
    return transition->SecondTrackClip();
}
