#pragma once

#include <cstdint>
#include <vector>

/// Time mapping through the table of a speed curve. The table holds the timeline offsets (ms from the clip's start)
/// of equally spaced points of the played material; its first entry is 0.
namespace SpeedCurveUtil {

/// The timeline offset of the media time `time`, for a table built over `rawDuration` ms of media from `start`.
std::int64_t ReverseTimeScale(std::int64_t time, std::int64_t start, std::int64_t rawDuration,
                              const std::vector<std::int64_t>& table);

/// The media offset (from the material start) of a timeline offset. Extrapolates beyond the table's end.
std::int64_t MediaOffset(std::int64_t timelineOffset, std::int64_t rawDuration, const std::vector<std::int64_t>& table);

/// Stretches the table so that its last entry becomes `total`.
void ChangeTimeScaleDuration(std::int64_t total, std::vector<std::int64_t>& table);

} // namespace SpeedCurveUtil
