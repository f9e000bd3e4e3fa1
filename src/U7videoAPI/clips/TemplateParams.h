#pragma once

#include "clipmodel/ParamSpec.h"

#include <QtGlobal>

/// The specs of a video template's parameters that its sound page edits (see ParamSpec): fractions of the template's
/// own sound and of its music, shown as percentages.
namespace TemplateParam {

inline constexpr ParamSpec kTemplateVolume{
    .key = "tpl_volume", .caption = QT_TR_NOOP("模板音量"), .range = {0, 100}, .scale = 100};
inline constexpr ParamSpec kMusicVolume{
    .key = "music_volume", .caption = QT_TR_NOOP("音乐音量"), .range = {0, 100}, .scale = 100};

} // namespace TemplateParam
