#pragma once

#include "editing/commands/TimelineCommand.h"

/// Splits a clip, or cuts away its front or its back. Refused on a locked track.
class U7CutClipCommand : public TimelineCommand {
public:
    /// `mode` is a `U7Cutter::CutMode`.
    U7CutClipCommand(U7Cutter* cutter, const U7Time& time, U7TrackClip* clip, int mode);

    bool DoIt() override;

private:
    bool Apply(TimelineEditor& editor) override;

    ClipRef m_clip;
    U7Time m_time;
    int m_mode;
};
