#pragma once

#include "foundation/U7Time.h"

#include <cstdint>

/// The one mapping between time and x, for the timeline and for every strip and graph that lays time across its
/// width. A scale is a straight line: a span of time covers a number of pixels, and time 0 lies at its origin. The
/// span is counted in frames, in milliseconds, or in fractions of a whole that fills the width, as its maker says;
/// each conversion counts in that unit first, so a time that falls on a pixel gives that pixel exactly.
///
/// On the timeline times stay whole frames: a position gives the nearest frame, and a drag adds the frames it has
/// travelled to the time it began at, so no zoom can shift what was not moved. A plain value.
class TimeScale {
public:
    /// The timeline's x of time 0, which is also the width of its track headers.
    static constexpr int kOriginX = 110;
    static constexpr int kMaxLevel = 100;

    /// The timeline at a zoom level; level 0 is the finest.
    explicit TimeScale(int level = kMaxLevel / 2);
    /// The level at which that length fits into a timeline view of that width.
    static int LevelToFit(const U7Time& length, double viewWidth);

    /// That many frames across that many pixels.
    static TimeScale Frames(double frames, double pixels, double originX = 0);
    /// That many milliseconds across that many pixels.
    static TimeScale Milliseconds(double ms, double pixels, double originX = 0);
    /// Times from 0 to 1 across that many pixels, for a graph that knows its times only as shares of a whole.
    static TimeScale Shares(double pixels, double originX = 0);
    /// The same scale with time 0 at another x.
    TimeScale MovedTo(double originX) const;

    double OriginX() const { return m_originX; }
    double MsPerPixel() const { return m_msPerPixel; }

    double WidthOf(const U7Time& length) const { return WidthOfFrames(static_cast<double>(length.frameNum())); }
    double XOf(const U7Time& time) const { return m_originX + WidthOf(time); }
    /// The nearest whole length; negative for a distance to the left.
    U7Time LengthOf(double pixels) const;
    /// The nearest frame, never before time 0.
    U7Time TimeAt(double x) const { return std::max(U7Time(), LengthOf(x - m_originX)); }
    /// The frame that holds the time at x (the time taken to the nearest millisecond on a scale of milliseconds); may
    /// lie before time 0.
    U7Time FrameAt(double x) const;

    double WidthOfFrames(double frames) const;
    double XOfFrame(double frame) const { return m_originX + WidthOfFrames(frame); }
    double FramesIn(double pixels) const;
    double FramesAt(double x) const { return FramesIn(x - m_originX); }
    double WidthOfMs(double ms) const { return ms / MsPerPixel(); }
    double XOfMs(double ms) const { return m_originX + WidthOfMs(ms); }
    double MsIn(double pixels) const { return pixels * MsPerPixel(); }
    double MsAt(double x) const { return MsIn(x - m_originX); }
    /// For a scale of shares.
    double XOfShare(double share) const { return m_originX + share * m_pixels / m_span; }
    double ShareAt(double x) const { return (x - m_originX) * m_span / m_pixels; }

    bool operator==(const TimeScale&) const = default;

private:
    enum class Unit { Frame, Millisecond, Share };

    TimeScale(Unit unit, double span, double pixels, double originX);

    Unit m_unit = Unit::Frame;
    /// `m_span` units across `m_pixels`.
    double m_span = 1;
    double m_pixels = 1;
    double m_originX = kOriginX;
    /// Kept as its maker gave it, as the timeline's whole milliseconds per pixel.
    double m_msPerPixel = 1;
};
