#pragma once

#include "clipmodel/ParamMap.h"
#include "clipmodel/U7Material.h"

#include <cstdint>

class U7Transition;

/// What it takes to make a transition again.
struct TransitionRecord {
    U7Material material;
    /// In milliseconds; 0 for the default length.
    std::int64_t length = 0;
    ParamMap parameters = {};

    static TransitionRecord Of(const U7Transition& transition);
    /// Gives a new transition of this material the length and the parameters.
    void ApplyTo(U7Transition& transition) const;
};
