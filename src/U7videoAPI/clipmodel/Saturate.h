#pragma once

#include <cmath>
#include <concepts>
#include <limits>

/// `value` cut toward zero. Unlike a cast it is defined for whatever a damaged file brings: a value out of range
/// gives the nearest limit, and NaN gives 0.
template <std::signed_integral Int>
Int TruncateTo(double value)
{
    using Limits = std::numeric_limits<Int>;
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(Limits::max()))
        return Limits::max();
    return value <= static_cast<double>(Limits::min()) ? Limits::min() : static_cast<Int>(value);
}

/// The largest side, in pixels, that the picture of a clip is laid out with. Only a damaged record goes past it, and
/// staying this far inside the int range leaves room for the sums of a layout.
inline constexpr int kMaxPicturePx = 1 << 24;

/// Pixels of a layout, held within `kMaxPicturePx` either way.
inline int PicturePx(double pixels)
{
    constexpr double kLimit = kMaxPicturePx;
    return std::isnan(pixels) ? 0 : static_cast<int>(pixels < -kLimit ? -kLimit : pixels > kLimit ? kLimit : pixels);
}
