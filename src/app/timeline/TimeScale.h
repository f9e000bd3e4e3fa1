#pragma once

#include "foundation/U7Time.h"

/// The one mapping between timeline time and scene x. Times stay whole frames: a position gives the nearest frame, and
/// a drag adds the frames it has travelled to the time it began at, so no zoom can shift what was not moved.
class TimeScale {
public:
    /// The scene x of time 0, which is also the width of the track headers.
    static constexpr int kOriginX = 110;
    static constexpr int kMaxLevel = 100;

    /// Level 0 is the finest.
    explicit TimeScale(int level = kMaxLevel / 2);
    /// The level at which that length fits into a view of that width.
    static int LevelToFit(const U7Time& length, double viewWidth);

    int MsPerPixel() const { return m_msPerPixel; }
    double PixelsPerFrame() const { return 1000.0 / U7Time::kFrameRate / m_msPerPixel; }
    double WidthOf(const U7Time& length) const { return static_cast<double>(length.frameNum()) * PixelsPerFrame(); }
    double XOf(const U7Time& time) const { return kOriginX + WidthOf(time); }
    /// Negative for a distance to the left.
    U7Time LengthOf(double pixels) const;
    /// Never before time 0.
    U7Time TimeAt(double x) const { return std::max(U7Time(), LengthOf(x - kOriginX)); }

    bool operator==(const TimeScale&) const = default;

private:
    int m_msPerPixel;
};
