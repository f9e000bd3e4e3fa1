/*
 * Samples keyframe tracks at a time of the clip and finds the point of a box that an anchor name
 * stands for. Sample() has AnimSampleTime() turn clip seconds into track time, then blends the two
 * keys on either side of it. Results depend on the track and the arguments alone; no state is
 * kept.
 */
#include "text/TextTemplateParts.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace TextTemplate {
namespace {

/// Keys that lie closer, in seconds, form a step.
constexpr float kStepSec = 0.0001f;

// Needs at least one key. A looping track with keys from 1 s to 3 s and a start of 0.5 s, asked at
// 4.5 s, gives 1 + fmod(4 - 1, 2) = 2 s.
float AnimSampleTime(const AnimKeys& keys, float clipSec)
{
    const float first = keys.times.front();
    const float span = keys.times.back() - first;
    const float time = clipSec - keys.start;
    if (time <= first)
        return first;
    if (keys.duration > 0)
        return std::min(time, keys.times.back());
    return span > kStepSec ? first + std::fmod(time - first, span) : first;
}

} // namespace

QPointF AnimKeys::Value(std::size_t index) const
{
    if (!vector)
        return {xValues[index], xValues[index]};
    return {xValues[index], index < yValues.size() ? yValues[index] : 0};
}

QPointF AnimKeys::Sample(float clipSec, QPointF fallback) const
{
    if (!valid || times.empty())
        return fallback;
    const float time = AnimSampleTime(*this, clipSec);
    if (time <= times.front())
        return Value(0);
    for (std::size_t next = 1; next < times.size(); ++next) {
        if (time > times[next])
            continue;
        const float span = times[next] - times[next - 1];
        // Across a step the later key's value holds at once, which also avoids a division by zero
        // where two keys share a time.
        const float share = span > kStepSec ? (time - times[next - 1]) / span : 1;
        return Value(next - 1) + (Value(next) - Value(next - 1)) * share;
    }
    return Value(times.size() - 1);
}

QPointF AnchorPoint(const QString& anchor, const QRectF& box)
{
    // Where each of kAnchors lies, in shares of the box's width and height.
    static constexpr double kShares[][2] = {{0.5, 0.5}, {0, 0}, {0.5, 0}, {1, 0}, {0, 0.5},
                                            {1, 0.5},   {0, 1}, {0.5, 1}, {1, 1}};
    // This compares the counts only; the rows of kShares must also follow the order of kAnchors.
    static_assert(std::size(kShares) == std::size(kAnchors));
    for (std::size_t index = 0; index < std::size(kAnchors); ++index) {
        if (anchor == QLatin1StringView(kAnchors[index]))
            return box.topLeft() + QPointF(kShares[index][0] * box.width(), kShares[index][1] * box.height());
    }
    return box.center();
}

} // namespace TextTemplate
