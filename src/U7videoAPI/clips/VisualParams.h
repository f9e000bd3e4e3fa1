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
/// The switches of the colour sections that their first edit turns on.
inline constexpr const char* kHslEnableKey = "adjust_hsl_enable";
inline constexpr const char* kWheelEnableKey = "adjust_wheel_enable";
inline constexpr const char* kCurveEnableKey = "adjust_curve_enable";
/// The luma, red, green and blue curves.
inline constexpr const char* kCurveKeys[] = {"adjust_curve_luma", "adjust_curve_r", "adjust_curve_g", "adjust_curve_b"};
/// The keys of the static values of the fifteen basic adjustments, in the order of their ids from FirstAdjustment.
inline constexpr const char* kAdjustmentKeys[] = {
    "temperature", "tint",           "saturation", "light",      "contrast", "highLight", "shadow", "white",
    "black",       "lightSensation", "sharpen",    "definition", "particle", "fade",      "corner",
};

inline constexpr const char* kFillTypes[] = {QT_TR_NOOP("模糊"), QT_TR_NOOP("颜色"), QT_TR_NOOP("样式")};
inline constexpr const char* kBlendModes[] = {
    QT_TR_NOOP("Normal"),        QT_TR_NOOP("Lighten"),       QT_TR_NOOP("Filter"),     QT_TR_NOOP("Darken"),
    QT_TR_NOOP("Add"),           QT_TR_NOOP("Hard Light"),    QT_TR_NOOP("Soft Light"), QT_TR_NOOP("Color Deepening"),
    QT_TR_NOOP("Linear Deepen"), QT_TR_NOOP("Color Dodging"), QT_TR_NOOP("Multiply")};

// While the selected clips disagree, the rows count as the shadow's own defaults.
inline constexpr ParamSpec kDropShadowAngle{
    .id = DropShadowAngle,
    .caption = QT_TR_NOOP("角度"),
    // Its dial stands beside the box in place of a slider.
    .range = {.minimum = -180, .maximum = 180, .slider = false, .mixedAt = 135}};
inline constexpr ParamSpec kDropShadowDistance{
    .id = DropShadowDistance, .caption = QT_TR_NOOP("距离"), .range = {.minimum = 0, .maximum = 100, .mixedAt = 10}};
inline constexpr ParamSpec kDropShadowBlur{
    .id = DropShadowBlur, .caption = QT_TR_NOOP("模糊"), .range = {.minimum = 0, .maximum = 100, .mixedAt = 20}};
inline constexpr ParamSpec kDropShadowOpacity{
    .id = DropShadowOpacity, .caption = QT_TR_NOOP("不透明度"), .range = {.minimum = 0, .maximum = 100, .mixedAt = 80}};

inline constexpr ParamSpec kFillType{
    .key = "bg_fill_type", .caption = QT_TR_NOOP("类型"), .kind = Kind::Choice, .range = {0, 2}, .items = kFillTypes};
inline constexpr ParamSpec kFillBlurLevel{.key = "bg_fill_blur_level", .caption = QT_TR_NOOP("模糊程度")};

inline constexpr ParamSpec kBlend{.key = "blend_enabled", .caption = QT_TR_NOOP("Blend"), .kind = Kind::Switch};
inline constexpr ParamSpec kBlendMode{.key = "blend_mode",
                                      .caption = QT_TR_NOOP("Blend Mode"),
                                      .kind = Kind::Choice,
                                      .range = {0, 10},
                                      .items = kBlendModes};
/// Its slider stands at 100 while the selected clips disagree.
inline constexpr ParamSpec kOpacity{
    .id = Transparent, .caption = QT_TR_NOOP("Transparent"), .range = {.minimum = 0, .maximum = 100, .mixedAt = 100}};

/// A sticker's cut-out (see U7DecalClip::Cutout): whether it shows, whether it keeps the background instead, how
/// far its mask's edge is feathered and how far it is grown or shrunk, in pixels.
inline constexpr const char* kCutoutKey = "cut_out";
inline constexpr const char* kCutoutReverseKey = "cut_out_reverse";
inline constexpr ParamSpec kCutoutBlur{.key = "cut_out_blur", .caption = QT_TR_NOOP("羽化"), .range = {0, 20}};
inline constexpr ParamSpec kCutoutEdge{.key = "cut_out_edge", .caption = QT_TR_NOOP("边缘缩放"), .range = {-20, 20}};

/// Both run from 0 to 1.
inline constexpr ParamSpec kKeyColorIntensity{
    .key = "filter_color_intensity", .caption = QT_TR_NOOP("强度"), .range = {0, 1, 2}};
inline constexpr ParamSpec kKeyColorTransparency{
    .key = "filter_color_transparent", .caption = QT_TR_NOOP("透明度"), .range = {0, 1, 2}};

/// Shown from -100 to 100.
inline constexpr NumberRange kShift{-100, 100};

/// One of the basic adjustments, stored from -1 to 1; its key is that of its static value.
constexpr ParamSpec MakeAdjustment(int index, const char* caption)
{
    return {.key = kAdjustmentKeys[index],
            .id = FirstAdjustment + index,
            .caption = caption,
            .range = kShift,
            .scale = 100};
}
/// The nine that the colour page shows.
inline constexpr ParamSpec kAdjustments[] = {
    MakeAdjustment(0, QT_TR_NOOP("色温")),   MakeAdjustment(1, QT_TR_NOOP("色调")),
    MakeAdjustment(2, QT_TR_NOOP("饱和度")), MakeAdjustment(3, QT_TR_NOOP("亮度")),
    MakeAdjustment(4, QT_TR_NOOP("对比度")), MakeAdjustment(5, QT_TR_NOOP("高光")),
    MakeAdjustment(6, QT_TR_NOOP("阴影")),   MakeAdjustment(7, QT_TR_NOOP("白色")),
    MakeAdjustment(8, QT_TR_NOOP("黑色")),
};

/// The eight hue bands of HSL, centred 45 degrees apart from red.
inline constexpr int kHslBands = 8;
inline constexpr const char* kHslBandNames[kHslBands] = {QT_TR_NOOP("红色"), QT_TR_NOOP("橙色"), QT_TR_NOOP("黄色"),
                                                         QT_TR_NOOP("绿色"), QT_TR_NOOP("青色"), QT_TR_NOOP("蓝色"),
                                                         QT_TR_NOOP("紫色"), QT_TR_NOOP("洋红")};

/// The hue, saturation and lightness shifts of one band, in whole numbers.
struct HslBand {
    ParamSpec hue;
    ParamSpec saturation;
    ParamSpec lightness;
};
constexpr HslBand MakeHslBand(int band)
{
    return {{.id = FirstHslHue + band, .caption = QT_TR_NOOP("色相"), .range = kShift},
            {.id = FirstHslSaturation + band, .caption = QT_TR_NOOP("饱和度"), .range = kShift},
            {.id = FirstHslLightness + band, .caption = QT_TR_NOOP("亮度"), .range = kShift}};
}
inline constexpr HslBand kHsl[kHslBands] = {MakeHslBand(0), MakeHslBand(1), MakeHslBand(2), MakeHslBand(3),
                                            MakeHslBand(4), MakeHslBand(5), MakeHslBand(6), MakeHslBand(7)};

/// One colour wheel: the angle of its handle in degrees, the distance from its centre, and a luma shift. The hue's
/// caption is the wheel's.
struct Wheel {
    ParamSpec hue;
    ParamSpec saturation;
    ParamSpec luma;
};
constexpr Wheel MakeWheel(int wheel, const char* caption)
{
    const int first = FirstWheel + 3 * wheel;
    return {{.id = first, .caption = caption, .range = {0, 360}},
            {.id = first + 1, .range = {0, 100}},
            {.id = first + 2, .caption = QT_TR_NOOP("亮度"), .range = kShift}};
}
/// Shadows, midtones and highlights.
inline constexpr Wheel kWheels[] = {MakeWheel(0, QT_TR_NOOP("暗部")), MakeWheel(1, QT_TR_NOOP("中间调")),
                                    MakeWheel(2, QT_TR_NOOP("亮部"))};

/// Every row above but the cut-out's, those of the beauty settings (see kBeautySpecs), those of the mask (see
/// MaskParam) and those of the placement (see PlacementParam): what the commands hold the edits of every visual clip
/// to.
std::span<const ParamSpec* const> Specs();
/// And a sticker's: those of every visual clip and those of its cut-out.
std::span<const ParamSpec* const> StickerSpecs();
/// And a video's: those of a sticker and those of its sound (see AudioParam).
std::span<const ParamSpec* const> VideoSpecs();

} // namespace VisualParam
