#pragma once

#include "properties/PropertySelectionModel.h"
#include "properties/PropertyTabsHost.h"

/// The host of video clips, and of videos selected together with stickers: its tabs "Base", "动画", "Adjust",
/// "Speed", "音频" and "AI特效", and which of them, and of their pages, a selection may see. The sound's tab shows only
/// when a bound video has sound, the AI effect only for one video and where the deployment has a style-transfer
/// service; several clips lose the animation, and with a sticker among them also speed and sound.
namespace VideoHost {

/// The place of the base tab, which is made with the host.
constexpr int kBaseTab = 0;

std::vector<PropertyTabsHost::Tab> Tabs();

/// The pages that the clips may see; for a selection of videos, possibly with stickers.
PropertySelectionResult Resolve(const std::vector<U7TrackClip*>& clips);

} // namespace VideoHost
