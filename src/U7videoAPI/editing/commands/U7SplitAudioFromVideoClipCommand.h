#pragma once

#include "editing/commands/TimelineCommand.h"

/// Separates the sound of those video clips that still have theirs; when none has, gives it back to those
/// that had it separated.
class U7SplitAudioFromVideoClipCommand : public TimelineCommand {
public:
    U7SplitAudioFromVideoClipCommand(U7Cutter* cutter, const std::vector<U7VideoClip*>& clips);

private:
    bool Apply(TimelineEditor& editor) override;
    bool StopsPlayback() const override { return false; }

    std::vector<ClipRef> m_clips;
    bool m_split = false;
};
