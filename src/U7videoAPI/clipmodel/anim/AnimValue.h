/*
 * Lets the same templates serve points, numbers and colours by splitting a value into numeric
 * channels, working on each one and putting the value together again. The segment helpers take two
 * neighbouring entries of a key map, frame offset first and key second, and turn them into a
 * slope, a fraction or an AnimCurveSegment. The Checked functions bring modes, weights and clip
 * times into range before they are stored in a key. Nothing here keeps state.
 */
#pragma once

#include "clipmodel/AnimCurve.h"
#include "clipmodel/Saturate.h"
#include "foundation/U7Time.h"

#include <QColor>
#include <QPoint>

#include <cmath>
#include <cstdint>
#include <type_traits>

/// What differs between the value types of keyframed properties, and what all of their operations share.
namespace AnimValue {

template <class T>
inline constexpr bool kIsPoint = std::is_same_v<T, QPoint> || std::is_same_v<T, QPointF>;

/// A channel is a number that follows a curve. Colours have none.
template <class T>
inline constexpr int kChannelCount = kIsPoint<T> ? 2 : (std::is_arithmetic_v<T> ? 1 : 0);

template <class T>
bool HasChannel(int channel)
{
    // NOLINTNEXTLINE(misc-redundant-expression): a colour has no channels
    return channel >= 0 && channel < kChannelCount<T>;
}

// Does not check the channel: for a point, any number other than 0 gives y, so callers test
// HasChannel or loop below kChannelCount first. A colour gives 0.
template <class T>
double ChannelOf(const T& value, int channel)
{
    if constexpr (kIsPoint<T>)
        return channel == 0 ? value.x() : value.y();
    else if constexpr (std::is_arithmetic_v<T>)
        return value;
    else
        return 0.0;
}

template <class T>
T WithChannel(T value, int channel, double number)
{
    // The coordinate is an int in a QPoint and floating point in a QPointF, so calling this again
    // with channel 0 picks the matching conversion below. A colour falls through all branches and
    // comes back unchanged.
    if constexpr (kIsPoint<T>) {
        auto& coordinate = channel == 0 ? value.rx() : value.ry();
        coordinate = WithChannel(coordinate, 0, number);
    } else if constexpr (std::is_integral_v<T>) {
        // std::round takes halves away from zero: 2.5 becomes 3 and -2.5 becomes -3 before the
        // conversion.
        value = TruncateTo<T>(std::round(number));
    } else if constexpr (std::is_floating_point_v<T>) {
        value = static_cast<T>(number);
    }
    return value;
}

template <class T>
T Interpolate(const T& a, const T& b, double t)
{
    if constexpr (kIsPoint<T>) {
        return {Interpolate(a.x(), b.x(), t), Interpolate(a.y(), b.y(), t)};
    } else if constexpr (std::is_integral_v<T>) {
        // Worked out in double, as b - a may not fit the integer type: from -2000000000 to
        // 2000000000 the difference is 4000000000, too much for an int.
        return TruncateTo<T>(Interpolate<double>(a, b, t));
    } else if constexpr (std::is_floating_point_v<T>) {
        return a + (b - a) * static_cast<T>(t);
    } else {
        // Colours have no channels for a curve, but they still blend, each component on its own in
        // the order the QColor constructor takes them.
        return {Interpolate(a.red(), b.red(), t), Interpolate(a.green(), b.green(), t),
                Interpolate(a.blue(), b.blue(), t), Interpolate(a.alpha(), b.alpha(), t)};
    }
}

// Below, `prev` and `next` are entries of a key map.

/// In double, because offsets from a file may lie further apart than an int holds.
double FramesBetween(const auto& prev, const auto& next)
{
    return static_cast<double>(next.first) - prev.first;
}

double FractionBetween(const auto& prev, const auto& next, double offset)
{
    // The keys of a map differ, so the divisor is not zero for two neighbours. With keys at 10 and
    // 20, offset 12.5 gives 0.25.
    return (offset - prev.first) / FramesBetween(prev, next);
}

double LinearSlope(const auto& prev, const auto& next, int channel)
{
    // In value units per frame: from 0 at frame 10 to 50 at frame 20 the slope is 5.
    return (ChannelOf(next.second.value, channel) - ChannelOf(prev.second.value, channel)) / FramesBetween(prev, next);
}

bool IsLinearSegment(const auto& prev, const auto& next)
{
    return prev.second.meta.outMode == AnimTangentMode::Linear && next.second.meta.inMode == AnimTangentMode::Linear;
}

// Starts from a straight line and then replaces each end that is not Linear with the tangent
// stored on the side of the key that faces the segment. A Linear end keeps the segment's default
// weight. The channel must be a valid index into the keys' tangents.
AnimCurveSegment MakeSegment(const auto& prev, const auto& next, int channel)
{
    const double linearSlope = LinearSlope(prev, next, channel);
    AnimCurveSegment segment{.startTime = static_cast<double>(prev.first),
                             .endTime = static_cast<double>(next.first),
                             .startValue = ChannelOf(prev.second.value, channel),
                             .endValue = ChannelOf(next.second.value, channel),
                             .startSlope = linearSlope,
                             .endSlope = linearSlope};
    if (prev.second.meta.outMode != AnimTangentMode::Linear) {
        segment.startSlope = prev.second.tangents[channel].outSlope;
        segment.startWeight = prev.second.tangents[channel].outWeight;
    }
    if (next.second.meta.inMode != AnimTangentMode::Linear) {
        segment.endSlope = next.second.tangents[channel].inSlope;
        segment.endWeight = next.second.tangents[channel].inWeight;
    }
    return segment;
}

// Values from outside, made safe.

inline AnimCurveKeyMeta CheckedMeta(int inMode, int outMode, int broken, int preset)
{
    // Numbers outside 0 to Step become Linear, so a mode added after Step would be read as Linear
    // until this range is widened. The same goes for presets after Hold, which become Custom.
    const auto mode = [](int number) {
        return number >= 0 && number <= static_cast<int>(AnimTangentMode::Step) ? static_cast<AnimTangentMode>(number)
                                                                                : AnimTangentMode::Linear;
    };
    const bool isPreset = preset >= 0 && preset <= static_cast<int>(AnimEasePreset::Hold);
    return {mode(inMode), mode(outMode), broken != 0,
            isPreset ? static_cast<AnimEasePreset>(preset) : AnimEasePreset::Custom};
}

inline AnimChannelTangent CheckedTangent(AnimChannelTangent tangent)
{
    tangent.inWeight = static_cast<float>(AnimCurve::ClampWeight(tangent.inWeight));
    tangent.outWeight = static_cast<float>(AnimCurve::ClampWeight(tangent.outWeight));
    return tangent;
}

inline std::int64_t CheckedClipTime(std::int64_t ms)
{
    return std::clamp(ms, -U7Time::kMaxMs, U7Time::kMaxMs);
}

} // namespace AnimValue
