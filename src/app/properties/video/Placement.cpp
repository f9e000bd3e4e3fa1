/*
 * Reads a clip's placement at the play head and does the sums that align, scale and store it.
 * Nothing is kept between calls: AtPlayHead asks the cutter for the current time, and the other
 * functions work on what they are handed, so a caller reads the placement first and passes it on.
 */
#include "properties/video/Placement.h"

#include "clipmodel/U7ImageInterface.h"
#include "clipmodel/U7TrackClip.h"
#include "editing/U7Cutter.h"
#include "foundation/NumberText.h"

#include <cmath>

namespace Placement {

ImageParam AtPlayHead(const U7TrackClip& clip)
{
    // The offset counts from the clip's start, so the track position is added back once it is
    // clamped.
    const int offset = clip.ClampKeyFrameOffset(clip.GetOffsetFrame(U7Cutter::Instance().GetCurTime()));
    return clip.GetImageParam(clip.GetTrackPos() + U7Time::FromFrame(offset));
}

std::string PositionText(int x, int y)
{
    return std::to_string(x) + '|' + std::to_string(y);
}

QPoint Aligned(Alignment alignment, const ImageParam& at, int canvasWidth, int canvasHeight)
{
    // Half of the room that the picture leaves on that axis.
    const double spareX = (canvasWidth - at.width * static_cast<double>(at.scaleX)) * 0.5;
    // A picture 400 high at scale 0.5 on a canvas 1000 high leaves 400 on each side. As y grows
    // upwards, Top takes +400 and Bottom -400.
    const double spareY = (canvasHeight - at.height * static_cast<double>(at.scaleY)) * 0.5;
    const auto cut = [](double value) { return static_cast<int>(value); };
    switch (alignment) {
    case Alignment::Left: return {cut(-spareX), at.y};
    case Alignment::HorizontalCentre: return {0, at.y};
    case Alignment::Right: return {cut(spareX), at.y};
    case Alignment::Top: return {at.x, cut(spareY)};
    case Alignment::VerticalCentre: return {at.x, 0};
    case Alignment::Bottom: return {at.x, cut(-spareY)};
    }
    return {at.x, at.y};
}

double RatioKeptScale(double scaleX, double oldScaleX, double oldScaleY)
{
    // Scales 0.5 and 1.0 with a new scale X of 0.8 give 1.6.
    return oldScaleX == 0 ? scaleX : scaleX * (oldScaleY / oldScaleX);
}

int Percent(double factor)
{
    // Halves go up on both sides of zero: 0.125 gives 13 and -0.125 gives -12.
    return static_cast<int>(std::floor(factor * 100 + 0.5));
}

bool KeepsRatio(const U7TrackClip& clip)
{
    const auto* picture = dynamic_cast<const U7ImageInterface*>(&clip);
    return picture && picture->IsScaleSameRatio();
}

std::vector<std::string> DefaultTexts(U7ImageInterface& picture, int canvasWidth, int canvasHeight)
{
    const ImageParam at = picture.GetDefaultParam(canvasWidth, canvasHeight);
    return {PositionText(at.x, at.y), std::to_string(at.rotation), NumberText::Fixed(at.scaleX),
            NumberText::Fixed(at.scaleY)};
}

} // namespace Placement
