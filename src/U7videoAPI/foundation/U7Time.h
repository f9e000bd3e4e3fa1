#pragma once

#include <QMetaType>
#include <QString>

#include <algorithm>
#include <compare>
#include <cstdint>

class QDataStream;

/// A time broken down for display.
struct U7FrameTime {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int frame = 0; ///< Within the second.
};

/// The engine's time value: a whole frame at a fixed 30 frames per second. May be negative.
class U7Time {
public:
    static constexpr int kFrameRate = 30;
    /// Longest time in either direction; longer ones are cut to it, so that sums of times cannot overflow.
    static constexpr std::int64_t kMaxMs = INT64_MAX / 1000;

    constexpr U7Time() = default;
    /// The frame that contains `ms`, or with `round` the nearest one. A frame's own milliseconds give that frame
    /// again only with `round`: 33 ms still lie in frame 0.
    constexpr explicit U7Time(std::int64_t ms, bool round = false)
    {
        ms = std::clamp(ms, -kMaxMs, kMaxMs);
        m_frame = static_cast<std::int64_t>(static_cast<double>(ms) * kFrameRate / 1000.0);
        if (round && static_cast<double>(ms - toNormalTime()) > 500.0 / kFrameRate)
            ++m_frame;
    }
    static constexpr U7Time FromFrame(std::int64_t frame)
    {
        U7Time time;
        time.m_frame = frame;
        return time;
    }

    constexpr auto operator<=>(const U7Time&) const = default;

    constexpr U7Time operator+(const U7Time& other) const { return FromFrame(m_frame + other.m_frame); }
    constexpr U7Time operator-(const U7Time& other) const { return FromFrame(m_frame - other.m_frame); }
    constexpr U7Time& operator+=(const U7Time& other) { return *this = *this + other; }
    constexpr U7Time& operator-=(const U7Time& other) { return *this = *this - other; }
    constexpr U7Time& operator++() { return *this = FromFrame(m_frame + 1); }
    /// Stops at frame 0.
    constexpr U7Time& operator--() { return *this = FromFrame(std::max<std::int64_t>(m_frame - 1, 0)); }
    constexpr void advance(int frames) { m_frame += frames; }

    /// Start of the frame in milliseconds: 0, 33, 66, 100...
    constexpr std::int64_t toNormalTime() const
    {
        return static_cast<std::int64_t>(static_cast<double>(m_frame) * 1000.0 / kFrameRate);
    }
    constexpr std::int64_t getRawTime() const { return toNormalTime(); }
    constexpr explicit operator std::int64_t() const { return toNormalTime(); }
    constexpr std::int64_t frameNum() const { return m_frame; }
    constexpr int getFrameNo() const { return static_cast<int>(m_frame); }

    U7FrameTime toFrameTime() const;
    /// "01:02:03.15", the last field being the frame.
    QString toString() const;
    /// "01:02:03", or "02:03" below one hour.
    QString toString2() const;

private:
    std::int64_t m_frame = 0;
};

QDataStream& operator<<(QDataStream& out, const U7Time& time);
QDataStream& operator>>(QDataStream& in, U7Time& time);

Q_DECLARE_METATYPE(U7Time)

namespace TimeUtil {

/// Milliseconds of the monotonic clock; only differences within one run mean anything.
std::uint64_t getCurTime();

} // namespace TimeUtil
