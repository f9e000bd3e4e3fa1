#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

/// Cuts a number from a file toward zero. Unlike a cast, it is defined for every value: not-a-number gives 0.
inline int TruncateToInt(double number)
{
    using Limits = std::numeric_limits<int>;
    return std::isnan(number) ? 0 : static_cast<int>(std::clamp<double>(number, Limits::min(), Limits::max()));
}
