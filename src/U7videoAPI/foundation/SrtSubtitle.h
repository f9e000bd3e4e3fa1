#pragma once

#include "foundation/U7Time.h"

#include <QString>

#include <cstdint>
#include <vector>

struct Subtitle {
    int index = 0; ///< Position in the list it was parsed into, not the number in the file.
    U7Time start;
    U7Time end;
    QString text; ///< Lines joined with "\n".
};

/// SubRip text. Reading is tolerant: a malformed time counts 0 and an entry without text is dropped. Any thread.
namespace SrtSubtitle {

/// Appends to `subtitles`.
void ParseSrt(const QString& srt, std::vector<Subtitle>& subtitles);
QString ToSrt(const std::vector<Subtitle>& subtitles);

/// Between milliseconds and "01:02:03,004".
std::int64_t ParseTime(const QString& text);
QString FormatTime(std::int64_t ms);

/// One text for each stretch between 0, the boundaries and the end, made of the entries that start in it.
std::vector<QString> SplitSubtitle(const QString& srt, const std::vector<double>& boundarySeconds);

} // namespace SrtSubtitle
