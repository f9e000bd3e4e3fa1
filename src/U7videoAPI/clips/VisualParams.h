#pragma once

#include "clipmodel/ParamSpec.h"
#include "clips/VisualPropertyId.h"

#include <QtGlobal>

#include <span>

/// The keys of the parameters of video and sticker clips (see U7VideoPropertyInterface), and the specs of those that
/// their pages edit (see ParamSpec). The keyframed ones are named by VisualPropertyId.
namespace VisualParam {

using Kind = ParamSpec::Kind;
using namespace VisualPropertyId;

inline constexpr const char* kDropShadowEnabledKey = "drop_shadow_enabled";
inline constexpr const char* kFillEnabledKey = "bg_fill_enabled";
inline constexpr const char* kFillColorKey = "bg_fill_color";
inline constexpr const char* kFillPatternKey = "bg_fill_pattern_id";
inline constexpr const char* kKeyColorRedKey = "filter_color_red";
inline constexpr const char* kKeyColorGreenKey = "filter_color_green";
inline constexpr const char* kKeyColorBlueKey = "filter_color_blue";
inline constexpr const char* kKeyColorAlphaKey = "filter_color_alpha";

inline constexpr const char* kFillTypes[] = {QT_TR_NOOP("模糊"), QT_TR_NOOP("颜色"), QT_TR_NOOP("样式")};
inline constexpr const char* kBlendModes[] = {
    QT_TR_NOOP("Normal"),        QT_TR_NOOP("Lighten"),       QT_TR_NOOP("Filter"),     QT_TR_NOOP("Darken"),
    QT_TR_NOOP("Add"),           QT_TR_NOOP("Hard Light"),    QT_TR_NOOP("Soft Light"), QT_TR_NOOP("Color Deepening"),
    QT_TR_NOOP("Linear Deepen"), QT_TR_NOOP("Color Dodging"), QT_TR_NOOP("Multiply")};

inline constexpr ParamSpec kDropShadowAngle{.id = DropShadowAngle, .caption = QT_TR_NOOP("角度"), .range = {-180, 180}};
inline constexpr ParamSpec kDropShadowDistance{.id = DropShadowDistance, .caption = QT_TR_NOOP("距离")};
inline constexpr ParamSpec kDropShadowBlur{.id = DropShadowBlur, .caption = QT_TR_NOOP("模糊")};
inline constexpr ParamSpec kDropShadowOpacity{.id = DropShadowOpacity, .caption = QT_TR_NOOP("不透明度")};

inline constexpr ParamSpec kFillType{
    .key = "bg_fill_type", .caption = QT_TR_NOOP("类型"), .kind = Kind::Choice, .range = {0, 2}, .items = kFillTypes};
inline constexpr ParamSpec kFillBlurLevel{.key = "bg_fill_blur_level", .caption = QT_TR_NOOP("模糊程度")};

inline constexpr ParamSpec kBlend{.key = "blend_enabled", .caption = QT_TR_NOOP("Blend"), .kind = Kind::Switch};
inline constexpr ParamSpec kBlendMode{.key = "blend_mode",
                                      .caption = QT_TR_NOOP("Blend Mode"),
                                      .kind = Kind::Choice,
                                      .range = {0, 10},
                                      .items = kBlendModes};
inline constexpr ParamSpec kOpacity{.id = Transparent, .caption = QT_TR_NOOP("Transparent")};

/// Both run from 0 to 1.
inline constexpr ParamSpec kKeyColorIntensity{
    .key = "filter_color_intensity", .caption = QT_TR_NOOP("强度"), .range = {0, 1, 2}};
inline constexpr ParamSpec kKeyColorTransparency{
    .key = "filter_color_transparent", .caption = QT_TR_NOOP("透明度"), .range = {0, 1, 2}};

/// Every row above: what the commands hold a sticker's edits to.
std::span<const ParamSpec* const> Specs();
/// And a video's: those of a sticker and those of its sound (see AudioParam).
std::span<const ParamSpec* const> VideoSpecs();

} // namespace VisualParam
