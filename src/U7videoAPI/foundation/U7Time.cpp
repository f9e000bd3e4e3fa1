/*
 * Breaks frame-based times down for display, streams them and reads the monotonic clock. Both text
 * forms build on toFrameTime. The stream carries milliseconds rather than frame numbers, so
 * reading has to find the frame again.
 */
#include "foundation/U7Time.h"

#include <QDataStream>

#include <chrono>

namespace {

QString TwoDigits(int value)
{
    return QString::number(value).rightJustified(2, u'0');
}

} // namespace

U7FrameTime U7Time::toFrameTime() const
{
    // Frame 45 starts at 1500 ms, which is second 1 and leaves frame 45 - 30 = 15 within it.
    const std::int64_t seconds = toNormalTime() / 1000;
    return {.hours = static_cast<int>(seconds / 3600),
            .minutes = static_cast<int>(seconds / 60 % 60),
            .seconds = static_cast<int>(seconds % 60),
            .frame = static_cast<int>(m_frame - seconds * kFrameRate)};
}

QString U7Time::toString() const
{
    const U7FrameTime time = toFrameTime();
    return QStringLiteral("%1:%2:%3.%4")
        .arg(TwoDigits(time.hours), TwoDigits(time.minutes), TwoDigits(time.seconds), TwoDigits(time.frame));
}

QString U7Time::toString2() const
{
    const U7FrameTime time = toFrameTime();
    if (time.hours == 0)
        return QStringLiteral("%1:%2").arg(TwoDigits(time.minutes), TwoDigits(time.seconds));
    return QStringLiteral("%1:%2:%3").arg(TwoDigits(time.hours), TwoDigits(time.minutes), TwoDigits(time.seconds));
}

QDataStream& operator<<(QDataStream& out, const U7Time& time)
{
    return out << static_cast<qint64>(time.toNormalTime());
}

QDataStream& operator>>(QDataStream& in, U7Time& time)
{
    qint64 ms = 0;
    in >> ms;
    // Rounding keeps the frame: frame 2 is written as 66 ms, which would otherwise be cut to frame
    // 1.
    time = U7Time(ms, true);
    return in;
}

std::uint64_t TimeUtil::getCurTime()
{
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
