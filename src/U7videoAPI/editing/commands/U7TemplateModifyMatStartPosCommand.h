#pragma once

#include "editing/commands/TimelineCommand.h"

/// Picks which part of its material a clip plays, also a clip inside a template.
class U7TemplateModifyMatStartPosCommand : public TimelineCommand {
public:
    U7TemplateModifyMatStartPosCommand(U7Cutter* cutter, U7TrackClip* clip, const U7Time& newStart);

private:
    bool Apply(TimelineEditor& editor) override;
    bool StopsPlayback() const override { return false; }
    void Announce() override;

    ClipRef m_clip;
    U7Time m_newStart;
};
