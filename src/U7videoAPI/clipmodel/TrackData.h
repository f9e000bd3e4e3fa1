#pragma once

#include "clipmodel/ClipData.h"
#include "clipmodel/TransitionData.h"

#include <cstdint>
#include <vector>

/// A track's record in the scene file. Fields are named after their JSON keys.
struct TrackData {
    bool operator==(const TrackData&) const = default;

    std::int32_t index = 0;
    std::int32_t type = 0; ///< A ResourceType.
    std::int64_t curPos = 0;
    bool enable = true;
    bool enableVideo = true;
    bool enableAudio = true;
    std::vector<ClipData> clips;
    std::vector<TransitionData> transitions;
};
