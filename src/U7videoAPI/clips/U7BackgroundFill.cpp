/*
 * Finds built-in fill patterns by id and turns a blur level into a pass count. Path lookup goes
 * through pattern lookup, so an unknown id gives the first pattern's path.
 */
#include "clips/U7BackgroundFill.h"

#include <algorithm>

const std::vector<U7BackgroundFillPatternDesc>& U7BackgroundFillPatterns()
{
    // Built once on first use, so references handed out stay valid; it must not be empty, as the
    // fallback takes its front.
    static const std::vector<U7BackgroundFillPatternDesc> patterns = {
        {"pattern_01", ":/background_fill/pattern_01.png"}, {"pattern_02", ":/background_fill/pattern_02.png"},
        {"pattern_03", ":/background_fill/pattern_03.png"}, {"pattern_04", ":/background_fill/pattern_04.png"},
        {"pattern_05", ":/background_fill/pattern_05.png"}, {"pattern_06", ":/background_fill/pattern_06.png"},
        {"pattern_07", ":/background_fill/pattern_07.png"}, {"pattern_08", ":/background_fill/pattern_08.png"},
    };
    return patterns;
}

const U7BackgroundFillPatternDesc& U7BackgroundFillPattern(const QString& id)
{
    const auto& patterns = U7BackgroundFillPatterns();
    const auto found = std::ranges::find(patterns, id, &U7BackgroundFillPatternDesc::id);
    return found != patterns.end() ? *found : patterns.front();
}

QString U7BackgroundFillPatternPath(const QString& id)
{
    return U7BackgroundFillPattern(id).resourcePath;
}

int U7BackgroundFillBlurPassCount(int level)
{
    constexpr int kMaxPasses = 8;
    if (level <= 0)
        return 0;
    // Rounds to nearest: level 50 gives 450 / 100 = 4; level 1 gives 0, raised to 1.
    return std::max(1, (std::min(level, 100) * kMaxPasses + 50) / 100);
}
