#pragma once

#include "editing/ClipAddress.h"
#include "editing/U7CommandBase.h"

class U7Cutter;

/// Flips a clip's picture left to right.
class U7MirrorClipCommand : public U7CommandBase {
public:
    U7MirrorClipCommand(U7Cutter* cutter, U7TrackClip* clip);

    bool Redo() override;
    bool Undo() override { return Redo(); }

private:
    U7Cutter& m_cutter;
    ClipRef m_clip;
};
