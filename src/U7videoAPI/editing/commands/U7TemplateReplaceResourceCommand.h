#pragma once

#include "editing/commands/TimelineCommand.h"

class U7TemplateClip;

/// Puts another file into a slot of a template clip, and tells the user why when that is refused.
class U7TemplateReplaceResourceCommand : public TimelineCommand {
public:
    U7TemplateReplaceResourceCommand(U7Cutter* cutter, U7TemplateClip* clip, int slotTrack, int slotClip,
                                     const QString& newPath);

private:
    bool Apply(TimelineEditor& editor) override;
    void Announce() override;

    ClipRef m_clip;
    int m_slotTrack;
    int m_slotClip;
    QString m_newPath;
};
