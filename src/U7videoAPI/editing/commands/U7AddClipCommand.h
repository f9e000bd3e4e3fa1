#pragma once

#include "clipmodel/U7Material.h"
#include "clipmodel/U7NetWorkResourceUtil.h"
#include "editing/commands/TimelineCommand.h"

#include <optional>

/// Adds a clip of the material to the track of that index, or to a new track inserted there.
class U7AddClipCommand : public TimelineCommand {
public:
    /// `cloudMedia`: the addresses of the cloud media that a template's clips name by id, asked for ahead; the clip is
    /// made from them at every run, as the edit does not wait for the service.
    U7AddClipCommand(U7Cutter* cutter, const U7Material* material, int trackIndex, bool newTrack, const U7Time& time,
                     std::optional<U7NetWorkResourceUtil::LookupAnswers> cloudMedia = {});

private:
    bool Apply(TimelineEditor& editor) override;

    U7Material m_material;
    int m_trackIndex;
    bool m_newTrack;
    U7Time m_time;
    std::optional<U7NetWorkResourceUtil::LookupAnswers> m_cloudMedia;
};
