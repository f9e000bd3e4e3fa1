#pragma once

#include <QString>
#include <QTime>

#include <cstdint>
#include <string>

/// Wall-clock time, and durations in milliseconds written as text. No state; any thread.
class TimeAlgor {
public:
    /// Since the Unix epoch.
    static std::int64_t getMilliseconds();
    static std::int64_t getTimeStampInTimet();

    /// The local time now, in UTF-8, for the names of drafts, exports and recordings.
    static std::string getTimeStamp(bool monthAndDayOnly = false, bool underscores = false);
    static QString toDate(std::int64_t stampMs, bool underscores = false);
    /// `format` holds strftime directives; its first "zzz" becomes the milliseconds.
    static QString timestampToString(std::int64_t stampMs, const QString& format);
    /// Whole minutes from the first stamp to the second, both in seconds.
    static int TimeDifferenceInMinutes(std::int64_t first, std::int64_t second);

    static QString toHMS(int ms);   ///< 01:02:03
    static QString toHMSM(int ms);  ///< 01:02:03.004
    static QString toStamp(int ms); ///< 02:03, with hours only when there are any

    /// 0 when a field is missing; a field that is no integer counts 0.
    static int hmstoMs(const QString& text);
    static int hmsmtoMs(const QString& text);

    static QTime MsToQTime(int ms);
    /// Drops the milliseconds.
    static int QTimeToMs(const QTime& time);
};
