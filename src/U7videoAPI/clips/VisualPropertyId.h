#pragma once

/// The ids of the keyframed properties of video and sticker clips; effect clips use the mask's. Drafts store them.
/// Ids 0 to 3 are the clip base's, and the beauty settings follow from `Count` on.
namespace VisualPropertyId {

enum Id : int {
    Transparent = 4,
    FilterColorTransparent = 5,
    /// The basic adjustments, in the order of `U7VideoPropertyInterface::Adjustment`.
    FirstAdjustment = 6,
    MaskPosition = 21,
    MaskRotation = 22,
    MaskWidth = 23,
    MaskHeight = 24,
    /// Add the hue band, 0 to 7.
    FirstHslHue = 25,
    FirstHslSaturation = 33,
    FirstHslLightness = 41,
    MaskFeather = 49,
    DropShadowKind = 50,
    DropShadowType = 51,
    DropShadowColor = 52,
    DropShadowAngle = 53,
    DropShadowDistance = 54,
    DropShadowBlur = 55,
    DropShadowOpacity = 56,
    Volume = 57,
    /// Hue, saturation and luma of the shadows, then of the midtones, then of the highlights.
    FirstWheel = 58,
    Count = 67,
};

} // namespace VisualPropertyId
