#pragma once

#include "clipmodel/U7TrackClip.h"

/// Where the key for a timeline time lies in a clip's properties; a time outside the clip means its
/// nearest frame.
struct KeyPlace {
    KeyPlace(const U7TrackClip& clip, const U7Time& time)
        : offset(clip.ClampKeyFrameOffset(clip.GetOffsetFrame(time))),
          clipTimeMs(clip.ToLocalTime(clip.GetTrackPos() + U7Time::FromFrame(offset)).toNormalTime())
    {
    }

    int offset;
    std::int64_t clipTimeMs;
};
