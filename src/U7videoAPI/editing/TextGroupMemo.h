#pragma once

#include "clipmodel/ParamMap.h"
#include "editing/ClipAddress.h"

#include <utility>
#include <vector>

/// Editing one text clip of a group gives the others all of its style, and undoing that edit gives them all
/// of its old style. This remembers where they had differed from it, so that they get their own back.
class TextGroupMemo {
public:
    /// Just before the edit. Remembers nothing for a clip that is in no group.
    void Capture(SceneBaseContainer& root, const U7TrackClip& edited);
    /// Just after the edit was undone.
    void Restore(SceneBaseContainer& root) const;

private:
    std::vector<std::pair<ClipAddress, ParamMap>> m_differences;
};
