/*
 * Turns SubRip text into entries and back, and deals the entries' text out over stretches of time,
 * counting in whole milliseconds. `SplitSubtitle` reads through `ParseSrt`, so an entry that the
 * reader drops is missing there too.
 */
#include "foundation/SrtSubtitle.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <map>

namespace SrtSubtitle {
namespace {

constexpr std::int64_t kSecondMs = 1000;
constexpr std::int64_t kMinuteMs = 60 * kSecondMs;
constexpr std::int64_t kHourMs = 60 * kMinuteMs;
constexpr char kArrow[] = " --> ";

bool IsBlank(const QString& line)
{
    return line.trimmed().isEmpty();
}

QString WithoutIndent(const QString& line)
{
    return line.mid(std::ranges::find_if_not(line, [](QChar unit) { return unit.isSpace(); }) - line.begin());
}

} // namespace

void ParseSrt(const QString& srt, std::vector<Subtitle>& subtitles)
{
    static const QRegularExpression kLineEnd("\\r\\n|\\r|\\n");
    const QStringList lines = srt.mid(srt.startsWith(QChar::ByteOrderMark) ? 1 : 0).split(kLineEnd);
    int entriesRead = 0;
    for (qsizetype at = 0; at < lines.size(); ++at) {
        // A line that is no number counts 0, so it can open only the first entry; a later one must
        // number at least the entries read so far, and other lines are skipped. Numbering from 0
        // passes as well as from 1.
        if (IsBlank(lines[at]) || lines[at].toInt() < entriesRead)
            continue;
        ++entriesRead;

        Subtitle entry;
        if (const QStringList times = lines.value(at + 1).split(kArrow); times.size() == 2) {
            entry.start = U7Time(ParseTime(times[0]));
            entry.end = U7Time(ParseTime(times[1]));
        }
        QStringList text;
        // Starts past the number and the time line and ends on the blank line, which the outer
        // loop's step then skips.
        for (at += 2; at < lines.size() && !IsBlank(lines[at]); ++at)
            text << WithoutIndent(lines[at]);
        if (text.isEmpty())
            continue;
        entry.index = static_cast<int>(subtitles.size());
        entry.text = text.join('\n');
        subtitles.push_back(entry);
    }
}

QString ToSrt(const std::vector<Subtitle>& subtitles)
{
    QStringList entries;
    for (const Subtitle& subtitle : subtitles) {
        entries << QString::number(entries.size() + 1) + '\n' + FormatTime(subtitle.start.toNormalTime()) + kArrow +
                       FormatTime(subtitle.end.toNormalTime()) + '\n' + subtitle.text + '\n';
    }
    return entries.join('\n');
}

std::int64_t ParseTime(const QString& text)
{
    const QStringList halves = text.split(',');
    if (halves.size() != 2)
        return 0;
    const int ms = halves[1].toInt();
    const QStringList clock = halves[0].split(':');
    // Without three clock fields only the milliseconds count: "01:02,500" gives 500.
    if (clock.size() != 3)
        return ms;
    return clock[0].toInt() * kHourMs + clock[1].toInt() * kMinuteMs + clock[2].toInt() * kSecondMs + ms;
}

QString FormatTime(std::int64_t ms)
{
    const QChar zero('0');
    return QString("%1:%2:%3,%4")
        .arg(ms / kHourMs, 2, 10, zero)
        .arg(ms % kHourMs / kMinuteMs, 2, 10, zero)
        .arg(ms % kMinuteMs / kSecondMs, 2, 10, zero)
        .arg(ms % kSecondMs, 3, 10, zero);
}

std::vector<QString> SplitSubtitle(const QString& srt, const std::vector<double>& boundarySeconds)
{
    std::map<double, QStringList> stretches{{0, {}}};
    for (const double seconds : boundarySeconds) {
        // A NaN has no order among the map's keys. Boundaries that truncate to the same
        // millisecond share one stretch, so there can be fewer texts than boundaries plus one.
        if (!std::isnan(seconds))
            stretches.try_emplace(std::trunc(seconds * kSecondMs));
    }
    std::vector<Subtitle> subtitles;
    ParseSrt(srt, subtitles);
    for (const Subtitle& subtitle : subtitles) {
        // Finds the first stretch that starts after the entry; the one before it takes the text.
        // With a boundary at 2 s, an entry at 2000 ms goes to the stretch from 2000.
        const auto after = stretches.upper_bound(static_cast<double>(subtitle.start.toNormalTime()));
        if (after != stretches.begin())
            std::prev(after)->second << subtitle.text;
    }
    std::vector<QString> texts;
    for (const auto& [start, lines] : stretches)
        texts.push_back(lines.join('\n').trimmed());
    return texts;
}

} // namespace SrtSubtitle
