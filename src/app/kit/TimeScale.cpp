/*
 * Converts between time and x by one ratio, a span over a number of pixels, plus an origin. The
 * zoom constructor derives that ratio from a level, while the named makers pass theirs to the
 * private constructor. LevelToFit goes the other way, from a length to a level, and tests its
 * guess against real scales.
 */
#include "kit/TimeScale.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMsPerFrame = 1000.0 / U7Time::kFrameRate;
constexpr double kFinestMsPerPixel = 2;
/// The coarsest scale over the finest.
constexpr double kZoomRange = 3000;
constexpr double kFittedShare = 0.95;

} // namespace

TimeScale::TimeScale(int level)
{
    // Before rounding, each level is coarser than the last by the same factor: level 0 gives 2 ms
    // per pixel, level 50 gives 110 and level 100 gives 6000.
    const double exponent = std::clamp(level, 0, kMaxLevel) / static_cast<double>(kMaxLevel);
    auto msPerPixel = static_cast<int>(std::lround(kFinestMsPerPixel * std::pow(kZoomRange, exponent)));
    // An odd value moves to the neighbour that divides by 4: 5 becomes 4, 7 becomes 8.
    if (msPerPixel % 2 != 0)
        msPerPixel += msPerPixel % 4 - 2;
    // One frame across the pixels it covers, so that whole milliseconds per pixel come back whole.
    m_pixels = kMsPerFrame / msPerPixel;
    m_msPerPixel = msPerPixel;
}

TimeScale::TimeScale(Unit unit, double span, double pixels, double originX)
    : m_unit(unit),
      m_span(span),
      m_pixels(pixels),
      m_originX(originX),
      m_msPerPixel((unit == Unit::Millisecond ? span : span * kMsPerFrame) / pixels)
{
}

TimeScale TimeScale::Frames(double frames, double pixels, double originX)
{
    return {Unit::Frame, frames, pixels, originX};
}

TimeScale TimeScale::Milliseconds(double ms, double pixels, double originX)
{
    return {Unit::Millisecond, ms, pixels, originX};
}

TimeScale TimeScale::Shares(double pixels, double originX)
{
    return {Unit::Share, 1, pixels, originX};
}

TimeScale TimeScale::MovedTo(double originX) const
{
    TimeScale moved = *this;
    moved.m_originX = originX;
    return moved;
}

int TimeScale::LevelToFit(const U7Time& length, double viewWidth)
{
    if (length <= U7Time() || viewWidth <= kOriginX)
        return 0;
    const double msPerPixel = static_cast<double>(length.toNormalTime()) / (viewWidth - kOriginX) / kFittedShare;
    // Inverts the constructor's power. 60000 ms in a view 1110 wide need 63.2 ms per pixel, which
    // is level 43.1; rounded and raised by one that is 44, whose 68 ms per pixel take 882 of the
    // 1000 pixels.
    const double level = std::log(msPerPixel / kFinestMsPerPixel) * kMaxLevel / std::log(kZoomRange);
    int fitted = std::clamp(static_cast<int>(std::lround(level)) + 1, 0, kMaxLevel);
    // The fine scales are rounded to multiples of 4, which can make a scale a fifth finer than its level.
    while (fitted < kMaxLevel && TimeScale(fitted).WidthOf(length) > viewWidth - kOriginX)
        ++fitted;
    return fitted;
}

double TimeScale::WidthOfFrames(double frames) const
{
    return m_unit == Unit::Millisecond ? WidthOfMs(frames * kMsPerFrame) : frames * m_pixels / m_span;
}

double TimeScale::FramesIn(double pixels) const
{
    return m_unit == Unit::Millisecond ? MsIn(pixels) / kMsPerFrame : pixels * m_span / m_pixels;
}

U7Time TimeScale::LengthOf(double pixels) const
{
    return U7Time::FromFrame(std::llround(FramesIn(pixels)));
}

U7Time TimeScale::FrameAt(double x) const
{
    if (m_unit == Unit::Millisecond)
        return U7Time(std::llround(MsAt(x)));
    // Floor keeps frames whole to the left of time 0 as well: -0.5 belongs to frame -1, where a
    // bare cast would give 0.
    return U7Time::FromFrame(static_cast<std::int64_t>(std::floor(FramesAt(x))));
}
