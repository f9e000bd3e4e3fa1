/*
 * Converts between media time and timeline time by linear interpolation in a table whose
 * neighbouring entries lie one equal media step apart. Inside a strictly ascending table
 * ReverseTimeScale and MediaOffset undo each other, up to truncation to whole milliseconds.
 */
#include "clipmodel/SpeedCurveUtil.h"

#include <algorithm>
#include <cmath>

namespace SpeedCurveUtil {

std::int64_t ReverseTimeScale(std::int64_t time, std::int64_t start, std::int64_t rawDuration,
                              const std::vector<std::int64_t>& table)
{
    const std::int64_t offset = time - start;
    if (offset <= 0)
        return 0;
    if (table.size() < 2)
        return offset;
    if (offset >= rawDuration)
        return table.back();

    const std::size_t steps = table.size() - 1;
    const double step = static_cast<double>(offset) / (static_cast<double>(rawDuration) / static_cast<double>(steps));
    // With {0, 100, 300} over 200 ms, offset 150 gives step 1.5, next 2 and 300 - 200 * 0.5 = 200.
    const auto next = static_cast<std::size_t>(std::ceil(step));
    if (next > steps)
        return table.back();
    const auto span = static_cast<double>(table[next] - table[next - 1]);
    return table[next] - static_cast<std::int64_t>(span * (static_cast<double>(next) - step));
}

std::int64_t MediaOffset(std::int64_t timelineOffset, std::int64_t rawDuration, const std::vector<std::int64_t>& table)
{
    if (table.size() < 2)
        return 0;
    // The binary search needs ascending entries. Past the end the last entry is kept, so
    // `remaining` turns negative and a last segment of non-zero length is extended.
    const auto next = std::min(std::ranges::lower_bound(table, timelineOffset), table.end() - 1);
    const std::int64_t span = next == table.begin() ? 0 : *next - next[-1];
    const double remaining = span == 0 ? 0.0 : static_cast<double>(*next - timelineOffset) / static_cast<double>(span);
    const double mediaPerStep = static_cast<double>(rawDuration) / static_cast<double>(table.size() - 1);
    return static_cast<std::int64_t>(mediaPerStep * (static_cast<double>(next - table.begin()) - remaining));
}

void ChangeTimeScaleDuration(std::int64_t total, std::vector<std::int64_t>& table)
{
    if (table.empty() || table.back() == 0)
        return;
    const double factor = static_cast<double>(total) / static_cast<double>(table.back());
    for (std::int64_t& time : table)
        time = static_cast<std::int64_t>(static_cast<double>(time) * factor);
    // Truncation in the loop can leave the last entry just short of the total.
    table.back() = total;
}

} // namespace SpeedCurveUtil
