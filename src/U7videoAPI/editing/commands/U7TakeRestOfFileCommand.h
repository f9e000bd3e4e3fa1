#pragma once

#include "editing/commands/TimelineCommand.h"

class U7VideoClip;

/// Gives a video whose cloud file came after its add the rest of that file, where the clip after it had cut it short,
/// pushing the clips behind as an add of the whole file does. The step of its own of a file that came once the user
/// had gone on from the add.
class U7TakeRestOfFileCommand : public TimelineCommand {
public:
    U7TakeRestOfFileCommand(U7Cutter* cutter, U7VideoClip* video);

private:
    bool Apply(TimelineEditor& editor) override;

    ClipRef m_clip;
};
