#pragma once

#include "clipmodel/AnimKeyFrame.h"

/// One channel between two keys: a cubic Hermite curve with default weights, else a cubic Bézier curve.
struct AnimCurveSegment {
    double startTime = 0.0; ///< Frame offsets.
    double endTime = 0.0;
    double startValue = 0.0;
    double endValue = 0.0;
    double startSlope = 0.0;
    double endSlope = 0.0;
    double startWeight = kDefaultTangentWeight;
    double endWeight = kDefaultTangentWeight;
};

/// The key and the weights with which the two halves of a segment keep its shape.
struct AnimCurveSplit {
    double value = 0.0;
    double slope = 0.0;
    double startOutWeight = kDefaultTangentWeight;
    double splitInWeight = kDefaultTangentWeight;
    double splitOutWeight = kDefaultTangentWeight;
    double endInWeight = kDefaultTangentWeight;
};

/// The curve mathematics of keyframed properties. Stateless; nothing allocates.
namespace AnimCurve {

/// Limits a handle weight to [0.01, 1]; NaN gives the default.
double ClampWeight(double weight);
bool IsDefaultWeight(double weight);

/// A time outside the segment counts as the nearer end.
double Evaluate(const AnimCurveSegment& segment, double time);
double Slope(const AnimCurveSegment& segment, double time);
AnimCurveSplit Split(const AnimCurveSegment& segment, double time);

/// The slope of an automatic tangent: flat at the ends and at extremes, and never steep enough to overshoot.
double AutoClampedSlope(bool hasPrev, double prevTime, double prevValue, double time, double value, bool hasNext,
                        double nextTime, double nextValue);

/// False, leaving the slopes alone, for a preset that is not an ease.
bool PresetSlopes(AnimEasePreset preset, double linearSlope, double& startSlope, double& endSlope);

} // namespace AnimCurve
