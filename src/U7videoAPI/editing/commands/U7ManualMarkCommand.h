#pragma once

#include "Audio/U7MarkableClip.h"
#include "editing/commands/TimelineCommand.h"

/// Removes marks of one clip. Not recorded when there was nothing to remove.
class U7ManualMarkCommand : public TimelineCommand {
public:
    /// All manual marks, and with the flag all beat markers too.
    U7ManualMarkCommand(U7Cutter* cutter, U7MarkableClip* clip, bool alsoBeatMarkers = false);
    /// The manual mark at that time of the material.
    U7ManualMarkCommand(U7Cutter* cutter, U7MarkableClip* clip, std::int64_t time);
    /// The first beat marker with that id and time.
    U7ManualMarkCommand(U7Cutter* cutter, U7MarkableClip* clip, std::string id, std::int64_t time);

private:
    bool Apply(TimelineEditor& editor) override;
    bool StopsPlayback() const override { return false; }

    ClipRef m_clip;
    std::function<void(U7MarkableClip::MarkState&)> m_remove;
};
