// SubRip text as the subtitle import reads it, written out again and split at a few boundaries.

#include "foundation/SrtSubtitle.h"

#include <QString>

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    std::vector<Subtitle> subtitles;
    SrtSubtitle::ParseSrt(text, subtitles);
    std::vector<Subtitle> again;
    SrtSubtitle::ParseSrt(SrtSubtitle::ToSrt(subtitles), again);
    // What is written reads back as the same entries.
    if (!std::ranges::equal(again, subtitles, {}, &Subtitle::text, &Subtitle::text))
        std::abort();
    SrtSubtitle::SplitSubtitle(text, {0.5, 2, 61, 3600});
    return 0;
}
