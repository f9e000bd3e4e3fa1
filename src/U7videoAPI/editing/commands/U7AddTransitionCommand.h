#pragma once

#include "editing/TransitionRecord.h"
#include "editing/commands/TimelineCommand.h"

/// Puts a transition between a clip and the one that touches its end.
class U7AddTransitionCommand : public TimelineCommand {
public:
    /// `duration` is in milliseconds; 0 gives the default length.
    U7AddTransitionCommand(U7Cutter* cutter, const U7Material* material, U7TrackClip* clip, int duration);

private:
    bool Apply(TimelineEditor& editor) override;
    void Announce() override;

    ClipRef m_clip;
    TransitionRecord m_transition;
};
