/*
 * Describes at compile time which values a text clip's parameters may take and how they are
 * captioned, without holding any value itself. A row is addressed either by a string key or by a
 * TextPropertyId or U7TrackClip id. Rows that repeat, for the outline layers and for the two
 * plates, come from one maker function each, so that they differ only in their names and size
 * range. Specs() gathers the rows into one list; a new single row must also be entered in the
 * table in TextParams.cpp, while outline and plate rows are picked up from their structs.
 */
#pragma once

#include "clipmodel/ParamSpec.h"
#include "clipmodel/PlacementParams.h"
#include "text/TextPropertyId.h"
#include "text/TextStyle.h"

#include <QtGlobal>

#include <array>
#include <span>

/// The keys of a text clip's parameters, and the specs of those that the text page edits (see ParamSpec). The
/// keyframed ones are named by TextPropertyId.
namespace TextParam {

using Kind = ParamSpec::Kind;
using namespace TextPropertyId;

// A key on its own adds no row to Specs(). The font size row further down is addressed by the id
// FontSize and not by this string.
inline constexpr const char* kFontSizeKey = "fontSize";
inline constexpr const char* kBoldKey = "isBold";
inline constexpr const char* kUnderlineKey = "isUnderline";
inline constexpr const char* kItalicKey = "isItalic";
inline constexpr const char* kFontKey = "font";
inline constexpr const char* kTextKey = "text";
inline constexpr const char* kHorizontalAlignKey = "text_h_align";
inline constexpr const char* kVerticalAlignKey = "text_v_align";
inline constexpr const char* kFontTextureKey = "font_texture";
inline constexpr const char* kGradientStopsKey = "gradient_stops";
inline constexpr const char* kEnableOutlineKey = "enable_outline";
inline constexpr const char* kEnableShadowKey = "enable_shadow";
inline constexpr const char* kEnableExtrudeKey = "enable_extrude";
inline constexpr const char* kEnableBloomKey = "enable_bloom";
inline constexpr const char* kEnableBackgroundKey = "enable_background";
// The strings say "frontground" where the constants say Foreground. The string is what identifies
// the parameter, so the two spellings must not be evened out on one side only.
inline constexpr const char* kEnableForegroundKey = "enable_frontground";
inline constexpr const char* kBackgroundTextureKey = "background_texture";
inline constexpr const char* kBackgroundVideoKey = "background_video";
// Unlike "background_source", this choice has a key but no row among the specs below.
inline constexpr const char* kForegroundSourceKey = "frontground_source";
inline constexpr const char* kForegroundTextureKey = "frontground_texture";
inline constexpr const char* kForegroundVideoKey = "frontground_video";
inline constexpr const char* kPathEnabledKey = "path_enabled";
inline constexpr const char* kPathPointsKey = "path_points";
inline constexpr const char* kPathProgressKey = "path_progress";
/// The text animations: each slot's plug-in id, and the lengths that the clip bounds itself (see TextAnimTiming).
inline constexpr const char* kEnterAnimKey = "text_enter_anim";
// The enter and exit lengths have no row here, so no range in this table applies to them.
inline constexpr const char* kEnterAnimDurationKey = "text_enter_anim_duration";
inline constexpr const char* kExitAnimKey = "text_exit_anim";
inline constexpr const char* kExitAnimDurationKey = "text_exit_anim_duration";
inline constexpr const char* kLoopAnimKey = "text_loop_anim";
// The one animation key that also has a row, kLoopCycle, which takes its key from here so that the
// two cannot drift apart.
inline constexpr const char* kLoopCycleKey = "text_loop_cycle";

// Shared by many rows, from opacities to widths and blurs, so a change here moves all of them. For
// the path offset it also has to agree with TextPath::Travel, which clamps to 0 to 100 and divides
// by 100.
inline constexpr NumberRange kPercent{0, 100};
/// A whole turn ends where it starts: 360 would show as 0.
inline constexpr NumberRange kTurn{0, 359};
// Both ends come from the same constant, which keeps the range symmetric about 0 when the limit in
// TextStyle changes.
inline constexpr NumberRange kBloomAngle{-TextStyle::kMaxBloomAngle, TextStyle::kMaxBloomAngle};
// Bounds both the width and the height of the background plate. It starts at 0, where the
// foreground's range goes below.
inline constexpr NumberRange kBackgroundSize{0, 1000};
/// A foreground may be smaller than the words that it covers.
inline constexpr NumberRange kForegroundSize{-90, 1000};
// Symmetric, so a plate can be moved equally far either way on both axes.
inline constexpr NumberRange kOffset{-500, 500};

// Solid colour, picture, gradient. The row's range {0, 2} has to cover exactly these three
// entries, so a fourth one needs the range widened too. QT_TR_NOOP only marks the literals for
// translation and leaves them as they are; the lookup happens where they are shown.
inline constexpr const char* kFillModes[] = {QT_TR_NOOP("纯色"), QT_TR_NOOP("图片"), QT_TR_NOOP("渐变")};
/// "渐变" is a gradient here, and a fade among the transitions.
inline constexpr const char* kGradientMeaning = "gradient fill";
// Stretch, tile, keep the ratio. The first two stand at the same positions as in kFontTiles, so 0
// and 1 mean the same for a plate as for the words.
inline constexpr const char* kTiles[] = {QT_TR_NOOP("拉伸"), QT_TR_NOOP("平铺"), QT_TR_NOOP("等比")};
/// The words' picture is stretched or tiled only.
inline constexpr const char* kFontTiles[] = {QT_TR_NOOP("拉伸"), QT_TR_NOOP("平铺")};
// Outline light, then emitted light, matching the range {0, 1} of kBloomStyle.
inline constexpr const char* kBloomStyles[] = {QT_TR_NOOP("轮廓光"), QT_TR_NOOP("发射光")};
// Colour, picture, video: the order gives the meaning of 0, 1 and 2 in kBackgroundSource.
inline constexpr const char* kBackgroundSources[] = {QT_TR_NOOP("颜色"), QT_TR_NOOP("贴图"), QT_TR_NOOP("视频")};
// Play in a loop, or match the duration. Both plates use this list through MakePlateParams.
inline constexpr const char* kPlayModes[] = {QT_TR_NOOP("循环播放"), QT_TR_NOOP("对齐时长")};

// The words.
inline constexpr ParamSpec kFontSize{
    .id = FontSize, .caption = QT_TR_NOOP("Size"), .range = {.minimum = 1, .maximum = 500, .mixedAt = 60}};
// The minimum is negative, so characters can be drawn closer together than their own advance; the
// line distance below stops at 0.
inline constexpr ParamSpec kCharDistance{
    .key = "char_distance", .caption = QT_TR_NOOP("Word Space"), .range = {-20, 100, 0, false}};
inline constexpr ParamSpec kLineDistance{
    .key = "line_distance", .caption = QT_TR_NOOP("Line Space"), .range = {0, 100, 0, false}};
// The disambiguation has to travel with the items, because QT_TR_NOOP records only the text and
// the lookup must ask for the gradient meaning.
inline constexpr ParamSpec kFillMode{.key = "fill_mode",
                                     .caption = QT_TR_NOOP("填充"),
                                     .kind = Kind::Choice,
                                     .range = {0, 2},
                                     .items = kFillModes,
                                     .itemsDisambiguation = kGradientMeaning};
// Colour rows such as this one give no range, since there is no single number to bound.
inline constexpr ParamSpec kFontColour{.id = FontColor, .caption = QT_TR_NOOP("Color"), .kind = Kind::Colour};
inline constexpr ParamSpec kGradientAngle{.id = GradientAngle, .caption = QT_TR_NOOP("角度"), .range = kTurn};
inline constexpr ParamSpec kFontTile{
    .key = "font_tile", .caption = QT_TR_NOOP("对齐方式"), .kind = Kind::Choice, .range = {0, 1}, .items = kFontTiles};
inline constexpr ParamSpec kBlend{.key = "blend_enabled", .caption = QT_TR_NOOP("混合"), .kind = Kind::Switch};
/// Its slider stands at 100 while the selected texts disagree.
inline constexpr ParamSpec kOpacity{
    .id = Transparent, .caption = QT_TR_NOOP("不透明度"), .range = {.minimum = 0, .maximum = 100, .mixedAt = 100}};

// The placement: the ranges of every clip's (see PlacementParam), under the text page's own captions.
inline constexpr ParamSpec kPositionX{
    .id = U7TrackClip::kPositionId, .caption = QT_TR_NOOP("Position"), .range = PlacementParam::kWhole};
// Shares its id with kPositionX and is told apart only by the channel. Without `channel = 1` both
// rows would address the same half of the position. It has no caption, as the one on kPositionX
// introduces the pair.
inline constexpr ParamSpec kPositionY{.id = U7TrackClip::kPositionId, .channel = 1, .range = PlacementParam::kWhole};
inline constexpr ParamSpec kRotation{
    .id = U7TrackClip::kRotationId, .caption = QT_TR_NOOP("Rotation"), .range = PlacementParam::kWhole};
// The range and the factor between the stored and the shown value both come from PlacementParam,
// and must be taken together: the one has no meaning without the other.
inline constexpr ParamSpec kScaleWidth{.id = U7TrackClip::kScaleXId,
                                       .caption = QT_TR_NOOP("缩放宽度"),
                                       .range = PlacementParam::kScale,
                                       .scale = PlacementParam::kPercent};
inline constexpr ParamSpec kScaleHeight{.id = U7TrackClip::kScaleYId,
                                        .caption = QT_TR_NOOP("Scale Height"),
                                        .range = PlacementParam::kScale,
                                        .scale = PlacementParam::kPercent};
// Only the key is borrowed from the shared placement row, so both address the same parameter; the
// caption is the text page's own.
inline constexpr ParamSpec kSameRatio{
    .key = PlacementParam::kSameRatio.key, .caption = QT_TR_NOOP("Scale Same Ratio"), .kind = Kind::Switch};

// The path that the words follow.
inline constexpr ParamSpec kPathOffset{.key = "path_offset", .caption = QT_TR_NOOP("路径位移"), .range = kPercent};
/// Stored in milliseconds, shown in whole seconds.
inline constexpr ParamSpec kPathDuration{
    .key = "path_duration_ms", .caption = QT_TR_NOOP("动画时长"), .range = {0, 60, 0, false}, .scale = 0.001};
// With the loop on, TextPath::Travel wraps the movement back to the start of the curve; with it
// off, the travel is left unwrapped.
inline constexpr ParamSpec kPathLoop{.key = "path_loop", .caption = QT_TR_NOOP("循环"), .kind = Kind::Switch};

// The animations. The clip also bounds their lengths by its own (see TextAnimTiming).
/// Seconds, to a tenth.
inline constexpr ParamSpec kLoopCycle{.key = kLoopCycleKey, .caption = QT_TR_NOOP("动画快慢"), .range = {0.1, 10, 1}};

// The outline, layer by layer from the outside in.
/// The colour and the width of one layer.
struct OutlineLayer {
    // Both rows are held by value, and Specs() keeps pointers to them. That works because the
    // layers live in the constant array kOutlineLayers and not in a temporary.
    ParamSpec colour;
    ParamSpec width;
};
// Has to stay constexpr, as it fills a constexpr array; the id functions that it calls must
// therefore be usable at compile time too.
constexpr OutlineLayer MakeOutlineLayer(int layer)
{
    // The layer number goes into the ids alone. The captions are the same for each layer, so a
    // caption cannot serve to find a row.
    return {{.id = OutlineColor(layer), .caption = QT_TR_NOOP("颜色"), .kind = Kind::Colour},
            {.id = OutlineWidth(layer), .caption = QT_TR_NOOP("粗细"), .range = kPercent}};
}
// The index is the layer number, with 0 outermost. The list is written out by hand, so it must
// hold one call for each of kOutlineLayerCount layers: a larger count needs another call here, or
// the added entries would carry no id of their own.
inline constexpr OutlineLayer kOutlineLayers[TextStyle::kOutlineLayerCount] = {MakeOutlineLayer(0), MakeOutlineLayer(1),
                                                                               MakeOutlineLayer(2)};
inline constexpr ParamSpec kOutlineOutsideExtrude{
    .key = "outline_outside_extrude", .caption = QT_TR_NOOP("在立体边缘外描边"), .kind = Kind::Switch};

// The effects.
inline constexpr ParamSpec kShadowColour{.id = ShadowColor, .caption = QT_TR_NOOP("颜色"), .kind = Kind::Colour};
inline constexpr ParamSpec kShadowAlpha{.id = ShadowAlpha, .caption = QT_TR_NOOP("不透明度"), .range = kPercent};
inline constexpr ParamSpec kShadowBlur{.id = ShadowBlur, .caption = QT_TR_NOOP("模糊度"), .range = kPercent};
inline constexpr ParamSpec kShadowDistance{.id = ShadowDistance, .caption = QT_TR_NOOP("距离"), .range = kPercent};
// Like the gradient and extrude angles it uses kTurn, so 359 is the last value and a full turn is
// entered as 0.
inline constexpr ParamSpec kShadowAngle{.id = ShadowAngle, .caption = QT_TR_NOOP("角度"), .range = kTurn};
inline constexpr ParamSpec kExtrudeColour{.id = ExtrudeColor, .caption = QT_TR_NOOP("颜色"), .kind = Kind::Colour};
inline constexpr ParamSpec kExtrudeThickness{.id = ExtrudeThickness, .caption = QT_TR_NOOP("厚度"), .range = kPercent};
inline constexpr ParamSpec kExtrudeAngle{.id = ExtrudeAngle, .caption = QT_TR_NOOP("角度"), .range = kTurn};
inline constexpr ParamSpec kBloomStyle{
    .key = "bloom_style", .caption = QT_TR_NOOP("类型"), .kind = Kind::Choice, .range = {0, 1}, .items = kBloomStyles};
inline constexpr ParamSpec kBloomColour{.id = BloomColor, .caption = QT_TR_NOOP("颜色"), .kind = Kind::Colour};
inline constexpr ParamSpec kBloomBlur{.id = BloomBlur, .caption = QT_TR_NOOP("强度"), .range = kPercent};
inline constexpr ParamSpec kBloomRange{.id = BloomRange, .caption = QT_TR_NOOP("范围"), .range = kPercent};
// Tilts to either side of 0, unlike the shadow and extrude angles, which run round a whole turn.
inline constexpr ParamSpec kBloomAngleH{.id = BloomAngleH, .caption = QT_TR_NOOP("水平角度"), .range = kBloomAngle};
inline constexpr ParamSpec kBloomAngleV{.id = BloomAngleV, .caption = QT_TR_NOOP("垂直角度"), .range = kBloomAngle};

// The plates: what both have, told apart by their keys and keyframed properties.
struct PlateNames {
    // The members fall into three strings and six ints, which the compiler could not tell apart if
    // they were swapped. Filling them by name, as the two plates below do, prevents that; the
    // names must then follow the order of declaration.
    const char* playModeKey;
    const char* lumaAlphaKey;
    const char* tileKey;
    int alpha;
    int radius;
    int width;
    int height;
    int offsetX;
    int offsetY;
};

/// The rows of a video or picture plate that both plates have.
struct PlateParams {
    // A member added here must be added to Rows() and MakePlateParams as well. Without the first
    // it would not reach Specs(), and without the second it would have neither key nor id.
    ParamSpec playMode;
    ParamSpec lumaAlpha;
    ParamSpec alpha;
    ParamSpec radius;
    ParamSpec width;
    ParamSpec height;
    ParamSpec offsetX;
    ParamSpec offsetY;
    ParamSpec tile;

    /// Every row, in the order above.
    constexpr std::array<const ParamSpec*, 9> Rows() const
    {
        // The pointers lead into this very object, so it must outlive the array. Specs() keeps
        // them for the rest of the program, which suits the two constant plates but would not suit
        // a local one. The array's size must equal the number of entries: a larger one would leave
        // null pointers at its end.
        return {&playMode, &lumaAlpha, &alpha, &radius, &width, &height, &offsetX, &offsetY, &tile};
    }
};

/// The rows of the plate of those names, whose width and height are held to `size`.
constexpr PlateParams MakePlateParams(const PlateNames& names, NumberRange size)
{
    // Only the names and `size` differ between the plates. A changed caption, range or list of
    // items therefore reaches the background and the foreground alike.
    return {.playMode = {.key = names.playModeKey,
                         .caption = QT_TR_NOOP("播放模式"),
                         .kind = Kind::Choice,
                         .range = {0, 1},
                         .items = kPlayModes},
            .lumaAlpha = {.key = names.lumaAlphaKey, .caption = QT_TR_NOOP("亮度做为透明度"), .kind = Kind::Switch},
            .alpha = {.id = names.alpha, .caption = QT_TR_NOOP("不透明度"), .range = kPercent},
            .radius = {.id = names.radius, .caption = QT_TR_NOOP("圆角"), .range = kPercent},
            .width = {.id = names.width, .caption = QT_TR_NOOP("宽度"), .range = size},
            .height = {.id = names.height, .caption = QT_TR_NOOP("高度"), .range = size},
            .offsetX = {.id = names.offsetX, .caption = QT_TR_NOOP("左右偏移"), .range = kOffset},
            .offsetY = {.id = names.offsetY, .caption = QT_TR_NOOP("上下偏移"), .range = kOffset},
            .tile = {.key = names.tileKey,
                     .caption = QT_TR_NOOP("对齐方式"),
                     .kind = Kind::Choice,
                     .range = {0, 2},
                     .items = kTiles}};
}

// The background plate: a colour, a picture or a video.
inline constexpr ParamSpec kBackgroundSource{.key = "background_source",
                                             .caption = QT_TR_NOOP("颜色"),
                                             .kind = Kind::Choice,
                                             .range = {0, 2},
                                             .items = kBackgroundSources};
inline constexpr ParamSpec kBackgroundColour{.id = BackgroundColor, .kind = Kind::Colour};
// Belongs to the background alone, so it stands outside PlateParams and is listed by hand in the
// table behind Specs().
inline constexpr ParamSpec kBackgroundPerChar{
    .key = "background_per_char", .caption = QT_TR_NOOP("应用到每个文字"), .kind = Kind::Switch};
// Width and height may run from 0 to 1000 here, against -90 to 1000 for the foreground below.
inline constexpr PlateParams kBackgroundPlate = MakePlateParams({.playModeKey = "background_video_play_mode",
                                                                 .lumaAlphaKey = "background_video_luma_alpha",
                                                                 .tileKey = "background_tile",
                                                                 .alpha = BackgroundAlpha,
                                                                 .radius = BackgroundRadius,
                                                                 .width = BackgroundWidth,
                                                                 .height = BackgroundHeight,
                                                                 .offsetX = BackgroundOffsetX,
                                                                 .offsetY = BackgroundOffsetY},
                                                                kBackgroundSize);

// The foreground plate: a picture or a video.
inline constexpr PlateParams kForegroundPlate = MakePlateParams({.playModeKey = "frontground_video_play_mode",
                                                                 .lumaAlphaKey = "frontground_video_luma_alpha",
                                                                 .tileKey = "frontground_tile",
                                                                 .alpha = FrontgroundAlpha,
                                                                 .radius = FrontgroundRadius,
                                                                 .width = FrontgroundWidth,
                                                                 .height = FrontgroundHeight,
                                                                 .offsetX = FrontgroundOffsetX,
                                                                 .offsetY = FrontgroundOffsetY},
                                                                kForegroundSize);

/// Every row above: what the commands hold a text clip's edits to.
std::span<const ParamSpec* const> Specs();

} // namespace TextParam
