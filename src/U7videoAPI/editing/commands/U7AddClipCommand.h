#pragma once

#include "clipmodel/U7Material.h"
#include "editing/commands/TimelineCommand.h"

/// Adds a clip of the material to the track of that index, or to a new track inserted there.
class U7AddClipCommand : public TimelineCommand {
public:
    U7AddClipCommand(U7Cutter* cutter, const U7Material* material, int trackIndex, bool newTrack, const U7Time& time);

private:
    bool Apply(TimelineEditor& editor) override;

    U7Material m_material;
    int m_trackIndex;
    bool m_newTrack;
    U7Time m_time;
};
