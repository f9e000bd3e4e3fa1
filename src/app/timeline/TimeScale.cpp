#include "timeline/TimeScale.h"

#include <cmath>

namespace {

constexpr double kFinestMsPerPixel = 2;
/// The coarsest scale over the finest.
constexpr double kZoomRange = 3000;
constexpr double kFittedShare = 0.95;

} // namespace

TimeScale::TimeScale(int level)
{
    const double exponent = std::clamp(level, 0, kMaxLevel) / static_cast<double>(kMaxLevel);
    m_msPerPixel = static_cast<int>(std::lround(kFinestMsPerPixel * std::pow(kZoomRange, exponent)));
    if (m_msPerPixel % 2 != 0)
        m_msPerPixel += m_msPerPixel % 4 - 2;
}

int TimeScale::LevelToFit(const U7Time& length, double viewWidth)
{
    if (length <= U7Time() || viewWidth <= kOriginX)
        return 0;
    const double msPerPixel = static_cast<double>(length.toNormalTime()) / (viewWidth - kOriginX) / kFittedShare;
    const double level = std::log(msPerPixel / kFinestMsPerPixel) * kMaxLevel / std::log(kZoomRange);
    int fitted = std::clamp(static_cast<int>(std::lround(level)) + 1, 0, kMaxLevel);
    // The fine scales are rounded to multiples of 4, which can make a scale a fifth finer than its level.
    while (fitted < kMaxLevel && TimeScale(fitted).WidthOf(length) > viewWidth - kOriginX)
        ++fitted;
    return fitted;
}

U7Time TimeScale::LengthOf(double pixels) const
{
    return U7Time::FromFrame(std::llround(pixels / PixelsPerFrame()));
}
