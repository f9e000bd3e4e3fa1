#pragma once

#include "clipmodel/ParamSpec.h"
#include "clips/VisualPropertyId.h"

#include <QtGlobal>

#include <span>

/// The declared rows of a mask (see U7MaskProperty and ParamSpec), as the mask page shows them: its shape, its
/// keyframed position, rotation, width, height and feather, and its two switches.
namespace MaskParam {

using Kind = ParamSpec::Kind;
using namespace VisualPropertyId;

/// In the order of MaskType.
inline constexpr const char* kShapes[] = {QT_TR_NOOP("无"),   QT_TR_NOOP("线性"), QT_TR_NOOP("镜面"),
                                          QT_TR_NOOP("圆形"), QT_TR_NOOP("矩形"), QT_TR_NOOP("爱心"),
                                          QT_TR_NOOP("星形")};

/// Its items are the captions of the shape cards; the row has no caption of its own.
inline constexpr ParamSpec kShape{.key = "mask_type", .kind = Kind::Choice, .range = {0, 6}, .items = kShapes};
/// Pixels of the composed frame from the clip's centre.
inline constexpr ParamSpec kPositionX{.id = MaskPosition, .caption = QT_TR_NOOP("位置"), .range = {-1920, 1920}};
inline constexpr ParamSpec kPositionY{.id = MaskPosition, .channel = 1, .range = {-1080, 1080}};
/// A whole turn ends where it starts: 360 would show as 0.
inline constexpr ParamSpec kRotation{.id = MaskRotation, .caption = QT_TR_NOOP("旋转"), .range = {0, 359}};
/// Scale factors of the shape's base size, shown in percent.
inline constexpr ParamSpec kWidth{.id = MaskWidth, .caption = QT_TR_NOOP("缩放宽度"), .range = {1, 500}, .scale = 100};
inline constexpr ParamSpec kHeight{
    .id = MaskHeight, .caption = QT_TR_NOOP("缩放高度"), .range = {1, 500}, .scale = 100};
inline constexpr ParamSpec kSameRatio{
    .key = "mask_s_same_ratio", .caption = QT_TR_NOOP("等比缩放"), .kind = Kind::Switch};
inline constexpr ParamSpec kFeather{.id = MaskFeather, .caption = QT_TR_NOOP("羽化"), .range = {0, 100}};
inline constexpr ParamSpec kInvert{.key = "mask_invert", .caption = QT_TR_NOOP("反转蒙版"), .kind = Kind::Switch};

/// Every row above: what the commands hold a mask's edits to.
std::span<const ParamSpec* const> Specs();

} // namespace MaskParam
