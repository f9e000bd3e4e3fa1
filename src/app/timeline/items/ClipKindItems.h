#pragma once

#include "timeline/items/TimelineItem.h"

/// The item that shows a clip of that kind.
std::unique_ptr<TimelineItem> MakeTimelineItem(TimelineScene& scene, U7TrackClip& clip);

/// Whether the clip plays a file that cannot be found.
bool IsMediaLost(const U7TrackClip& clip);
