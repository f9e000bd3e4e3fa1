#pragma once

/// The ids of the keyframed properties of text clips, as drafts store them. Ids 0 to 3 are the clip base's placement.
namespace TextPropertyId {

enum Id : int {
    FontSize = 4,
    FontColor = 5,
    BackgroundColor = 6,
    BackgroundAlpha = 7,
    BackgroundRadius = 8,
    BackgroundWidth = 9,
    BackgroundHeight = 10,
    BackgroundOffsetX = 11,
    BackgroundOffsetY = 12,
    FrontgroundAlpha = 13,
    FrontgroundWidth = 14,
    FrontgroundHeight = 15,
    FrontgroundOffsetX = 16,
    FrontgroundOffsetY = 17,
    /// The colour of outline layer n is FirstOutlineColor + 2n, its width the id after it.
    FirstOutlineColor = 18,
    FirstOutlineWidth = 19,
    ShadowColor = 24,
    ShadowAlpha = 25,
    ShadowBlur = 26,
    ShadowDistance = 27,
    ShadowAngle = 28,
    BloomColor = 29,
    BloomBlur = 30,
    Transparent = 31,
    BloomRange = 32,
    BloomAngleH = 33,
    BloomAngleV = 34,
    GradientAngle = 35,
    FrontgroundRadius = 36,
    ExtrudeColor = 37,
    ExtrudeThickness = 38,
    ExtrudeAngle = 39,
};

constexpr int OutlineColor(int layer)
{
    return FirstOutlineColor + 2 * layer;
}
constexpr int OutlineWidth(int layer)
{
    return FirstOutlineWidth + 2 * layer;
}

} // namespace TextPropertyId
