#pragma once

#include "clipmodel/ParamMap.h"

#include <cstdint>
#include <string>

/// A clip's record in the scene file. Fields are named after their JSON keys; times are milliseconds.
struct ClipData {
    bool operator==(const ClipData&) const = default;

    std::string id;
    std::int32_t type = 0;           ///< A ResourceType.
    std::int32_t subType = 0;        ///< A ResourceSubType.
    std::int64_t duration = 0;       ///< In material time.
    std::int64_t scaledDuration = 0; ///< On the timeline; 0 means the same as `duration`.
    std::int64_t trackPos = 0;
    std::int64_t materialStartPos = 0;
    std::int32_t refStartPos = 0; ///< Frames.
    std::int64_t refMaterialPos = 0;
    std::string media_path;
    std::string media_label;
    std::int32_t resource_id = 0; ///< Negative for media that is not a cloud resource.
    ParamMap customizeAttrs;      ///< Full name to "bool", "string" or "enum".
    ParamMap properties;
};

/// How long a draft can run: a hundred hours, enough for ten hours of footage at the slowest speed. Times and lengths
/// of a record lie within this much of 0; beyond, the record is damaged, and a film of it would take days to export.
inline constexpr int kLongestDraftHours = 100;
inline constexpr std::int64_t kLongestDraftMs = std::int64_t{kLongestDraftHours} * 60 * 60 * 1000;

inline bool FitsADraft(std::int64_t ms)
{
    return ms >= -kLongestDraftMs && ms <= kLongestDraftMs;
}

/// Whether every time and length of the record fits a draft, and the clip ends within it.
inline bool FitsADraft(const ClipData& record)
{
    constexpr std::int64_t kFramesPerSecond = 30;
    const std::int64_t length = record.scaledDuration != 0 ? record.scaledDuration : record.duration;
    return FitsADraft(record.duration) && FitsADraft(record.scaledDuration) && FitsADraft(record.trackPos) &&
           FitsADraft(record.materialStartPos) && FitsADraft(record.refMaterialPos) &&
           FitsADraft(std::int64_t{record.refStartPos} * 1000 / kFramesPerSecond) &&
           FitsADraft(record.trackPos + length);
}
