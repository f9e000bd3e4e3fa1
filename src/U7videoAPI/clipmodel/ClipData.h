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
