#pragma once

#include "clipmodel/ParamMap.h"

#include <cstdint>
#include <string>

/// A transition's record in the scene file. Fields are named after their JSON keys.
struct TransitionData {
    bool operator==(const TransitionData&) const = default;

    std::int64_t id1 = 0;
    std::int64_t id2 = 0;
    std::int32_t transitionType = 0; ///< The kind of a built-in transition; 2 for a plug-in.
    std::int32_t firstClipIndex = 0;
    std::int32_t secClipIndex = 0;
    std::int64_t timeLength = 5000;
    std::string transitionName; ///< Empty for a built-in transition.
    ParamMap properties;
};
