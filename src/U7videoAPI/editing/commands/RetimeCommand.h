#pragma once

#include "editing/commands/TimelineCommand.h"

/// A change that makes a clip longer or shorter. A clip that grows into its successor moves onto a track of
/// its own, in the same step; transitions that no longer join two clips go, and `timelinePrompt` says so.
class RetimeCommand : public TimelineCommand {
public:
    /// Emit `updateScene` also when no clip changes its track.
    bool refreshScene = true;

protected:
    RetimeCommand(U7Cutter* cutter, U7TrackClip* clip);

    virtual bool Retime(U7TrackClip& clip) = 0;

    ClipRef m_clip;

private:
    bool Apply(TimelineEditor& editor) override;
    void Announce() override;

    bool m_toldOfTransitions = false;
};
