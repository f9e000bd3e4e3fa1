#pragma once

class RoundMenu;
class TimelineItem;
class TimelineScene;

namespace timeline {

/// The context menu of a selected clip. Its entries do nothing once the item is gone.
void FillClipMenu(RoundMenu* menu, TimelineScene& scene, TimelineItem& item);

} // namespace timeline
