#pragma once

#include "editing/commands/TimelineCommand.h"

/// Splits a clip at several times, each split falling exactly on its shot change where one is given.
class U7MultiCutClipCommand : public TimelineCommand {
public:
    /// The three lists are parallel; the last two are in milliseconds of the material and may be shorter.
    U7MultiCutClipCommand(U7Cutter* cutter, U7TrackClip* clip, const std::vector<U7Time>& cutTimes,
                          const std::vector<std::int64_t>& sourceTimes, const std::vector<std::int64_t>& boundaries);

    bool DoIt() override;

private:
    struct Cut {
        U7Time time;
        /// Negative when the cut belongs to no shot change.
        std::int64_t sourceTime;
        std::int64_t boundary;
    };

    bool Apply(TimelineEditor& editor) override;

    ClipRef m_clip;
    /// Latest first, so that every cut applies to the piece that keeps the clip's place.
    std::vector<Cut> m_cuts;
};
