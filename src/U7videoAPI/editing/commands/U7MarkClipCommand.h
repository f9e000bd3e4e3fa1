#pragma once

#include "editing/commands/TimelineCommand.h"

class U7MarkableClip;

/// Adds a manual mark at a time to several clips; refused unless the time lies in all of them.
class U7MarkClipCommand : public TimelineCommand {
public:
    U7MarkClipCommand(U7Cutter* cutter, const U7Time& time, const std::vector<U7MarkableClip*>& clips);

private:
    bool Apply(TimelineEditor& editor) override;
    bool StopsPlayback() const override { return false; }

    std::vector<ClipRef> m_clips;
    U7Time m_time;
};
