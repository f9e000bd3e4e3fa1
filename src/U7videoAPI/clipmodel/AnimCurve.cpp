/*
 * Computes value and slope at a time within a segment, splits a segment without changing its
 * curve, and derives slopes for automatic tangents and eases. Times become a fraction of the
 * segment first. With default weights the fraction goes straight into the Hermite formula; with
 * other weights the time is itself a cubic, which must be solved for the curve parameter before
 * the value can be read. Slopes are in value units per frame throughout, so they are scaled by the
 * duration wherever the fraction is the variable.
 */
#include "clipmodel/AnimCurve.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace AnimCurve {

namespace {

constexpr double kMinWeight = 0.01f; // Keys store floats, so the bound is one too.
// Weights this close to a third take the direct Hermite path, so float rounding does not force the
// solver.
constexpr double kDefaultWeightTolerance = 1e-4;
// A cubic Hermite piece stays monotone while both end slopes are within three times its
// straight-line slope.
constexpr double kAutoSlopeLimit = 3.0;
// With default weights, a slope of 0 at one end and twice the straight line's at the other makes
// the cubic a plain parabola.
constexpr double kEaseFactor = 2.0;

/// One coordinate of a cubic Bézier curve.
struct Cubic {
    double At(double s) const
    {
        const double r = 1.0 - s;
        return r * r * r * p[0] + 3.0 * r * r * s * p[1] + 3.0 * r * s * s * p[2] + s * s * s * p[3];
    }
    double DerivativeAt(double s) const
    {
        const double r = 1.0 - s;
        return 3.0 * (r * r * (p[1] - p[0]) + 2.0 * r * s * (p[2] - p[1]) + s * s * (p[3] - p[2]));
    }

    std::array<double, 4> p;
};

struct Bezier {
    Cubic time; ///< As a fraction of the segment.
    Cubic value;
};

double Duration(const AnimCurveSegment& segment)
{
    return segment.endTime - segment.startTime;
}

double Fraction(const AnimCurveSegment& segment, double time)
{
    // Divides by the duration, so callers must first rule out a segment of zero or negative
    // length.
    const double fraction = (time - segment.startTime) / Duration(segment);
    // Time 75 in a segment from 30 to 60 gives 1.5, limited to 1. Written so that NaN gives 0.
    return fraction > 0.0 ? std::min(fraction, 1.0) : 0.0;
}

bool IsHermite(const AnimCurveSegment& segment)
{
    return IsDefaultWeight(segment.startWeight) && IsDefaultWeight(segment.endWeight);
}

// Puts the inner points on the end tangents, each a weight's share of the duration away from its
// key. Weights of a third give times 0, 1/3, 2/3, 1, which is linear in the parameter and equals
// the Hermite curve. Clamped weights keep the inner times within 0 to 1, so time never runs
// backwards, which the solvers rely on.
Bezier MakeBezier(const AnimCurveSegment& segment)
{
    const double out = ClampWeight(segment.startWeight);
    const double in = ClampWeight(segment.endWeight);
    const double duration = Duration(segment);
    return {.time = {{0.0, out, 1.0 - in, 1.0}},
            .value = {{segment.startValue, segment.startValue + out * segment.startSlope * duration,
                       segment.endValue - in * segment.endSlope * duration, segment.endValue}}};
}

// Halves the interval around the answer. It needs a time that does not fall from 0 to 1, but no
// slope, so it also works where Newton's method stalls.
double BisectBezierParam(const Cubic& time, double fraction)
{
    constexpr int kMaxSteps = 60;
    constexpr double kTolerance = 1e-10;
    double low = 0.0;
    double high = 1.0;
    double s = fraction;
    for (int step = 0; step < kMaxSteps && std::abs(time.At(s) - fraction) >= kTolerance; ++step) {
        (fraction > time.At(s) ? low : high) = s;
        s = (low + high) / 2.0;
    }
    return s;
}

/// The curve parameter at which `time` reaches `fraction`. Newton's method is quick but fails where the time stalls.
double SolveBezierParam(const Cubic& time, double fraction)
{
    // Starts at the fraction itself, exact for default weights and usually near otherwise. A step
    // that leaves 0 to 1, a flat spot or too many steps hands over to bisection.
    constexpr int kMaxSteps = 8;
    constexpr double kTolerance = 1e-9;
    double s = fraction;
    for (int step = 0; step < kMaxSteps && s >= 0.0 && s <= 1.0; ++step) {
        const double error = time.At(s) - fraction;
        if (std::abs(error) < kTolerance)
            return s;
        const double derivative = time.DerivativeAt(s);
        // With both weights 1 the time stands still at parameter 0.5, and the division below would
        // throw the guess far off.
        if (std::abs(derivative) < kTolerance)
            break;
        s -= error / derivative;
    }
    return BisectBezierParam(time, fraction);
}

} // namespace

double ClampWeight(double weight)
{
    // NaN is tested first, as `std::clamp` would let it through.
    return std::isnan(weight) ? kDefaultTangentWeight : std::clamp(weight, kMinWeight, 1.0);
}

bool IsDefaultWeight(double weight)
{
    return std::abs(weight - kDefaultTangentWeight) < kDefaultWeightTolerance;
}

double Evaluate(const AnimCurveSegment& segment, double time)
{
    const double duration = Duration(segment);
    // Two keys at the same time, or in the wrong order, give the start value, and nothing is
    // divided by the duration.
    if (duration <= 0.0)
        return segment.startValue;
    const double u = Fraction(segment, time);
    if (!IsHermite(segment)) {
        const Bezier curve = MakeBezier(segment);
        return curve.value.At(SolveBezierParam(curve.time, u));
    }
    const double u2 = u * u;
    const double u3 = u2 * u;
    // The slope terms carry the duration, as slopes are per frame and `u` is a fraction. From 0 to
    // 100 over 10 frames with flat ends, frame 2.5 gives u = 0.25 and 15.625.
    return (u3 - 2.0 * u2 + u) * duration * segment.startSlope + (2.0 * u3 - 3.0 * u2 + 1.0) * segment.startValue +
           (3.0 * u2 - 2.0 * u3) * segment.endValue + (u3 - u2) * duration * segment.endSlope;
}

double Slope(const AnimCurveSegment& segment, double time)
{
    const double duration = Duration(segment);
    if (duration <= 0.0)
        return 0.0;
    const double u = Fraction(segment, time);
    if (!IsHermite(segment)) {
        constexpr double kStalled = 1e-12;
        const Bezier curve = MakeBezier(segment);
        const double s = SolveBezierParam(curve.time, u);
        const double timeRate = curve.time.DerivativeAt(s);
        // The value's rate over the time's rate is the slope per fraction, and dividing by the
        // duration makes it per frame. Where time stalls the quotient has no usable value, so the
        // slope is 0.
        return std::abs(timeRate) < kStalled ? 0.0 : curve.value.DerivativeAt(s) / timeRate / duration;
    }
    const double u2 = u * u;
    return ((3.0 * u2 - 4.0 * u + 1.0) * duration * segment.startSlope + (6.0 * u2 - 6.0 * u) * segment.startValue +
            (6.0 * u - 6.0 * u2) * segment.endValue + (3.0 * u2 - 2.0 * u) * duration * segment.endSlope) /
           duration;
}

AnimCurveSplit Split(const AnimCurveSegment& segment, double time)
{
    AnimCurveSplit split{.value = Evaluate(segment, time), .slope = Slope(segment, time)};
    // The halves of a Hermite segment are Hermite segments, so the default weights are exact.
    if (Duration(segment) <= 0.0 || IsHermite(segment))
        return split;
    const double u = Fraction(segment, time);
    // At either end one half would have no length, and the weights below divide by both lengths.
    if (u <= 0.0 || u >= 1.0)
        return split;

    // De Casteljau's construction on the time coordinate.
    const Cubic x = MakeBezier(segment).time;
    // The time coordinate is enough: the value handles follow from the weights together with the
    // slope at the split.
    const double s = SolveBezierParam(x, u);
    const auto between = [s](double a, double b) { return a + (b - a) * s; };
    const double p01 = between(x.p[0], x.p[1]);
    const double p12 = between(x.p[1], x.p[2]);
    const double p23 = between(x.p[2], x.p[3]);
    const double p012 = between(p01, p12);
    const double p123 = between(p12, p23);
    const double cut = between(p012, p123);
    // Each weight is a handle's length as a fraction of its own half, `cut` on the left and `1 -
    // cut` on the right. Weights of 0.5 split in the middle give 0.5 and 0.25 on the left, then
    // 0.25 and 0.5 on the right.
    split.startOutWeight = ClampWeight(p01 / cut);
    split.splitInWeight = ClampWeight((cut - p012) / cut);
    split.splitOutWeight = ClampWeight((p123 - cut) / (1.0 - cut));
    split.endInWeight = ClampWeight((1.0 - p23) / (1.0 - cut));
    return split;
}

double AutoClampedSlope(bool hasPrev, double prevTime, double prevValue, double time, double value, bool hasNext,
                        double nextTime, double nextValue)
{
    // Strict order also keeps the divisions below from a zero time span.
    if (!(hasPrev && hasNext && prevTime < time && time < nextTime))
        return 0.0;
    const double left = (value - prevValue) / (time - prevTime);
    const double right = (nextValue - value) / (nextTime - time);
    // Neighbours on the same side of the value, or level with it, make this key a peak, a valley
    // or the edge of a plateau.
    if (!(left * right > 0.0))
        return 0.0;
    // The gentler side sets the limit. For keys (0, 0), (10, 10) and (20, 110) the sides are 1 and
    // 10, so the slope through the neighbours, 5.5, is cut to 3.
    const double limit = kAutoSlopeLimit * std::min(std::abs(left), std::abs(right));
    return std::clamp((nextValue - prevValue) / (nextTime - prevTime), -limit, limit);
}

bool PresetSlopes(AnimEasePreset preset, double linearSlope, double& startSlope, double& endSlope)
{
    using enum AnimEasePreset;
    if (preset != EaseIn && preset != EaseOut && preset != EaseInOut)
        return false;
    // For a straight slope of 10, easing in gives 0 and 20, easing out 20 and 0, and easing both
    // ways 0 and 0. With default weights easing in then follows the square of the fraction.
    startSlope = preset == EaseOut ? kEaseFactor * linearSlope : 0.0;
    endSlope = preset == EaseIn ? kEaseFactor * linearSlope : 0.0;
    return true;
}

} // namespace AnimCurve
