#pragma once

#include "editing/commands/TimelineCommand.h"

class U7MarkableClip;

/// Replaces the beat markers of clips by the detected beats; no beats only clear them.
class U7AutoBeatMarkCommand : public TimelineCommand {
public:
    U7AutoBeatMarkCommand(U7Cutter* cutter, std::string source, const std::vector<U7MarkableClip*>& clips,
                          std::vector<U7Time> beatTimes, int kind);

private:
    bool Apply(TimelineEditor& editor) override;
    bool StopsPlayback() const override { return false; }

    std::vector<ClipRef> m_clips;
    std::string m_source;
    std::vector<U7Time> m_beatTimes;
    int m_kind;
};
