#pragma once

#include "editing/commands/TimelineCommand.h"

/// Removes clips, the transitions at their ends and any further transitions. Undo brings the clips back as
/// new objects with new ids.
class U7RemoveClipCommand : public TimelineCommand {
public:
    U7RemoveClipCommand(U7Cutter* cutter, const std::vector<U7TrackClip*>& clips,
                        const std::vector<U7Transition*>& transitions);

private:
    bool Apply(TimelineEditor& editor) override;

    std::vector<ClipRef> m_clips;
    /// The clip before each transition.
    std::vector<ClipRef> m_transitions;
};
