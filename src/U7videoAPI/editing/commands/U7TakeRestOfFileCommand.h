#pragma once

#include "editing/commands/TimelineCommand.h"

/// Gives a video or sticker whose cloud file came after its add the rest of the length that the file gave it, where the
/// clip after it had cut it short, pushing the clips behind as an add of the file at hand does. The step of its own of
/// a file that came once the user had gone on from the add.
class U7TakeRestOfFileCommand : public TimelineCommand {
public:
    U7TakeRestOfFileCommand(U7Cutter* cutter, U7TrackClip* clip, const U7Time& whole);
    /// The user did not make this edit, and goes on watching what plays: it is made as play goes on.
    bool StopsPlayback() const override { return false; }

private:
    bool Apply(TimelineEditor& editor) override;

    ClipRef m_clip;
    U7Time m_whole;
};
