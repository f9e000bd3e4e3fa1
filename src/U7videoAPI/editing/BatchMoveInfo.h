#pragma once

#include "foundation/U7Time.h"

#include <vector>

/// The clips of a multi-clip drag that go together from one track to one target.
struct BatchMoveInfo {
    int srcTrackIndex = -1;
    std::vector<int> clipIndices;
    /// False when a new track is to be inserted at `dstTrackIndex` first.
    bool toExistingTrack = true;
    /// Parallel to `clipIndices`; a missing entry counts as 0.
    std::vector<U7Time> targetTimes;
    /// -1 appends a new track.
    int dstTrackIndex = -1;
    /// For the timeline's own use: the group holds the item under the mouse.
    bool holdsDraggedItem = false;
};
