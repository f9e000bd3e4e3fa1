#pragma once

#include "editing/commands/TimelineCommand.h"

/// Closes every gap of a track, or the one in front of the first clip after the play head.
class U7RemoveClipSpaceCommand : public TimelineCommand {
public:
    U7RemoveClipSpaceCommand(U7Cutter* cutter, bool allGaps, int trackIndex);

private:
    bool Apply(TimelineEditor& editor) override;

    bool m_allGaps;
    int m_trackIndex;
    /// The clip behind the single gap.
    int m_clipIndex;
};
