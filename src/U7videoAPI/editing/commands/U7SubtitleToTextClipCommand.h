#pragma once

#include "editing/commands/TimelineCommand.h"

/// Turns the entries of an SRT text into text clips on a new track, along one clip of the timeline.
class U7SubtitleToTextClipCommand : public TimelineCommand {
public:
    U7SubtitleToTextClipCommand(U7Cutter* cutter, const QString& srtText, int trackIndex, int clipIndex);

private:
    bool Apply(TimelineEditor& editor) override;

    ClipRef m_clip;
    QString m_srtText;
};
