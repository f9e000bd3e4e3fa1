/*
 * Formats clock times in the local time zone from strftime directives, and converts durations
 * between milliseconds and colon-separated text by plain arithmetic. The clock texts meet in
 * `FormatLocalTime`, which takes seconds; the duration writers build on `Padded` and the readers
 * on `ToMs`.
 */
#include "foundation/TimeAlgor.h"

#include <QDateTime>
#include <QStringList>

#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>

namespace {

constexpr int kSecondMs = 1000;
constexpr int kMinuteMs = 60 * kSecondMs;
constexpr int kHourMs = 60 * kMinuteMs;

std::string FormatLocalTime(std::int64_t seconds, const std::string& format)
{
    const std::time_t time = seconds;
    std::tm local{};
    // A time that the system cannot break down gives an empty text.
    if (!localtime_r(&time, &local))
        return {};
    std::ostringstream text;
    // Keeps the global locale out of the text.
    text.imbue(std::locale::classic());
    text << std::put_time(&local, format.c_str());
    return text.str();
}

QString Padded(std::int64_t value, int digits = 2)
{
    // `digits` is a least width: 100 hours are written as "100".
    return QString("%1").arg(value, digits, 10, QChar('0'));
}

QString MinutesAndSeconds(int ms)
{
    return Padded(ms / kMinuteMs % 60) + ':' + Padded(ms / kSecondMs % 60);
}

int ToMs(std::int64_t hours, std::int64_t minutes, std::int64_t seconds, std::int64_t ms = 0)
{
    return static_cast<int>(hours * kHourMs + minutes * kMinuteMs + seconds * kSecondMs + ms);
}

} // namespace

std::int64_t TimeAlgor::getMilliseconds()
{
    return QDateTime::currentMSecsSinceEpoch();
}

std::int64_t TimeAlgor::getTimeStampInTimet()
{
    return QDateTime::currentSecsSinceEpoch();
}

std::string TimeAlgor::getTimeStamp(bool monthAndDayOnly, bool underscores)
{
    const char* day = underscores ? "%m_%d" : "%m月%d日";
    const char* full = underscores ? "%Y_%m_%d_%H_%M_%S" : "%Y年%m月%d日%H时%M分%S秒";
    return FormatLocalTime(getTimeStampInTimet(), monthAndDayOnly ? day : full);
}

QString TimeAlgor::toDate(std::int64_t stampMs, bool underscores)
{
    return timestampToString(stampMs, underscores ? "%Y_%m_%d" : "%Y年%m月%d日");
}

QString TimeAlgor::timestampToString(std::int64_t stampMs, const QString& format)
{
    QString text = QString::fromStdString(FormatLocalTime(stampMs / kSecondMs, format.toStdString()));
    // strftime has no directive for milliseconds, so the mark passes through it and is filled in
    // here: a stamp of 1045 gives "045".
    if (const qsizetype at = text.indexOf("zzz"); at >= 0)
        text.replace(at, 3, Padded(stampMs % kSecondMs, 3));
    return text;
}

int TimeAlgor::TimeDifferenceInMinutes(std::int64_t first, std::int64_t second)
{
    // Truncates towards zero: 119 seconds give 1, and -119 give -1.
    return static_cast<int>((second - first) / 60);
}

QString TimeAlgor::toHMS(int ms)
{
    return Padded(ms / kHourMs) + ':' + MinutesAndSeconds(ms);
}

QString TimeAlgor::toHMSM(int ms)
{
    return toHMS(ms) + '.' + Padded(ms % kSecondMs, 3);
}

QString TimeAlgor::toStamp(int ms)
{
    // 3599999 gives "59:59" and 3600000 gives "01:00:00".
    return ms >= kHourMs ? toHMS(ms) : MinutesAndSeconds(ms);
}

int TimeAlgor::hmstoMs(const QString& text)
{
    const QStringList fields = text.split(':');
    return fields.size() < 3 ? 0 : ToMs(fields[0].toInt(), fields[1].toInt(), fields[2].toInt());
}

int TimeAlgor::hmsmtoMs(const QString& text)
{
    const QStringList fields = text.split(':');
    const QStringList seconds = fields.value(2).split('.');
    // A text of fewer than three fields leaves `seconds` with one item, so this test also guards
    // `fields[0]` and `fields[1]`.
    return seconds.size() < 2 ? 0 : ToMs(fields[0].toInt(), fields[1].toInt(), seconds[0].toInt(), seconds[1].toInt());
}

QTime TimeAlgor::MsToQTime(int ms)
{
    // Outside one day, 0 to 86399999, the result is an invalid time.
    return QTime::fromMSecsSinceStartOfDay(ms);
}

int TimeAlgor::QTimeToMs(const QTime& time)
{
    return ToMs(time.hour(), time.minute(), time.second());
}
