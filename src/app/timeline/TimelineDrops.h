#pragma once

#include <QPointF>

class TimelineItem;
class TimelineScene;
class U7Material;

/// Turns drags over the timeline into edits. Each drop is one undo step; one on a locked track changes nothing.
namespace timeline {

/// Shows the item that far from its clip's place, and where it would land. The rest of the selection stays put.
void DragClip(TimelineScene& scene, TimelineItem& item, const QPointF& delta);
/// Moves the selected clips by the drag of one of them.
void DropClips(TimelineScene& scene, TimelineItem& item, const QPointF& delta);
/// Adds a clip that starts at the point, or a transition after the clip there.
void DropMaterial(TimelineScene& scene, const U7Material& material, const QPointF& point);
/// Restyles the grouped text under the point, or else adds the preset's text there.
void DropTextStylePreset(TimelineScene& scene, const U7Material& preset, const QPointF& point);

} // namespace timeline
