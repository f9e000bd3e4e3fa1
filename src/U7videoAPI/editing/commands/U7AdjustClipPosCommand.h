#pragma once

#include "editing/ClipSnapshot.h"
#include "editing/commands/TimelineCommand.h"

#include <optional>

/// Trims one edge of a clip. Made when the drag begins and run when it ends; the steps between are
/// `U7Cutter::SetClipDuration`. Not recorded when the range ends up as it was.
class U7AdjustClipPosCommand : public TimelineCommand {
public:
    U7AdjustClipPosCommand(U7Cutter* cutter, U7TrackClip* clip, const U7Time& oldStart, const U7Time& oldDuration,
                           bool startEdge);

    void SetNewPos(const U7Time& start, const U7Time& end);

private:
    bool Apply(TimelineEditor& editor) override;
    void Announce() override;

    ClipRef m_clip;
    bool m_startEdge;
    U7Time m_oldStart;
    U7Time m_oldEnd;
    U7Time m_newStart;
    U7Time m_newEnd;
    std::optional<ClipSnapshot> m_before;
    /// Where the drag ended up, which after a refused last step is not the range asked for.
    std::optional<ClipSnapshot> m_after;
};
