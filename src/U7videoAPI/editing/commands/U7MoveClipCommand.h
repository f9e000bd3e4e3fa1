#pragma once

#include "editing/commands/TimelineCommand.h"

/// Moves a clip to a time on the track of that index; -1 appends a new track.
class U7MoveClipCommand : public TimelineCommand {
public:
    U7MoveClipCommand(U7Cutter* cutter, U7TrackClip* clip, const U7Time& time, int trackIndex);

private:
    bool Apply(TimelineEditor& editor) override;

    ClipRef m_clip;
    U7Time m_time;
    int m_trackIndex;
};
