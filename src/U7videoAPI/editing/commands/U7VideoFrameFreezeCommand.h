#pragma once

#include "editing/commands/TimelineCommand.h"

/// Cuts a video clip at a time and holds that frame for three seconds. What then no longer fits in front of
/// the next clip goes onto a new track.
class U7VideoFrameFreezeCommand : public TimelineCommand {
public:
    U7VideoFrameFreezeCommand(U7Cutter* cutter, U7VideoClip* clip, const U7Time& time);

private:
    bool Apply(TimelineEditor& editor) override;
    bool ensureFreezeImageOnDisk(U7VideoClip& video, const U7Time& time);
    std::unique_ptr<U7TrackClip> MakeStill(U7VideoClip& video, const U7Time& time);

    ClipRef m_clip;
    U7Time m_time;
    /// Written at the first run.
    QString m_stillPath;
};
