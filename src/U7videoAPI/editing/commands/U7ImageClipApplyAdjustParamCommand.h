#pragma once

#include "editing/commands/TimelineCommand.h"

/// Copies one clip's picture adjustments onto every other clip that has such adjustments.
class U7ImageClipApplyAdjustParamCommand : public TimelineCommand {
public:
    U7ImageClipApplyAdjustParamCommand(U7Cutter* cutter, U7TrackClip* source);

private:
    bool Apply(TimelineEditor& editor) override;
    bool StopsPlayback() const override { return false; }
    void Announce() override;

    ClipRef m_source;
};
