#pragma once

#include "clipmodel/U7ImageInterface.h"
#include "editing/commands/TimelineCommand.h"

/// Sets or removes a clip's crop, fitting the cropped picture into the box it had before its first crop.
class U7CropClipCommand : public TimelineCommand {
public:
    U7CropClipCommand(U7Cutter* cutter, U7TrackClip* clip, const U7ImageInterface::CropConfig& config);

private:
    bool Apply(TimelineEditor& editor) override;
    bool StopsPlayback() const override { return false; }
    void Announce() override;

    ClipRef m_clip;
    U7ImageInterface::CropConfig m_config;
    U7Time m_time;
};
