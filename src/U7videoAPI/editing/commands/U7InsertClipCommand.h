#pragma once

#include "editing/commands/TimelineCommand.h"

/// Moves a clip onto a new track inserted at that index.
class U7InsertClipCommand : public TimelineCommand {
public:
    U7InsertClipCommand(U7Cutter* cutter, U7TrackClip* clip, const U7Time& time, int trackIndex);

private:
    bool Apply(TimelineEditor& editor) override;

    ClipRef m_clip;
    U7Time m_time;
    int m_trackIndex;
};
