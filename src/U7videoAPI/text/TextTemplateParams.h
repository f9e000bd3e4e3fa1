#pragma once

#include "clipmodel/ParamSpec.h"
#include "clipmodel/PlacementParams.h"

#include <QtGlobal>

#include <string>

/// The keys of a text template's parameters, and the declared rows of the numbers of its layout that its text page
/// edits (see ParamSpec): for each text, its offset from where it hangs and the lengths of its animations, and for
/// each of its images, its offset and its scale. The layout holds them as JSON, and they have no key of their own.
namespace TextTemplateParam {

/// The words of each text, by slot id.
inline constexpr const char* kTextsKey = "text_slots";
/// The user's arrangement (see U7TextTemplateClip::MakeLayoutJson).
inline constexpr const char* kLayoutKey = "template_layout";

/// Template pixels.
inline constexpr NumberRange kOffset{-2000, 2000};
/// Seconds, to a tenth.
inline constexpr NumberRange kSeconds{0, 10, 1};

inline constexpr ParamSpec kOffsetX{.caption = QT_TR_NOOP("偏移"), .range = kOffset};
inline constexpr ParamSpec kOffsetY{.range = kOffset};
inline constexpr ParamSpec kEnterDuration{.caption = QT_TR_NOOP("入场时长"), .range = kSeconds};
inline constexpr ParamSpec kExitDuration{.caption = QT_TR_NOOP("出场时长"), .range = kSeconds};
inline constexpr ParamSpec kLoopCycle{.caption = QT_TR_NOOP("循环周期"), .range = kSeconds};
/// One factor for both sides of an image, shown in percent.
inline constexpr ParamSpec kImageScale{
    .caption = QT_TR_NOOP("缩放"), .range = PlacementParam::kScale, .scale = PlacementParam::kPercent};

/// The layout JSON with every number of a row above held to its range. A layout that holds them all within, or that
/// is no JSON, is given back as it is.
std::string LimitLayout(const std::string& json);

} // namespace TextTemplateParam
