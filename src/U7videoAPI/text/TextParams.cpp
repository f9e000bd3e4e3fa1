#include "text/TextParams.h"

#include "text/U7TextClip.h"

#include <array>

std::span<const ParamSpec* const> TextParam::Specs()
{
    static constexpr std::array kSpecs = {
        &kFontSize,
        &kCharDistance,
        &kLineDistance,
        &kFillMode,
        &kFontColour,
        &kGradientAngle,
        &kFontTile,
        &kBlend,
        &kOpacity,
        &kPositionX,
        &kPositionY,
        &kRotation,
        &kScaleWidth,
        &kScaleHeight,
        &kSameRatio,
        &kPathOffset,
        &kPathDuration,
        &kPathLoop,
        &kOutlineColour[0],
        &kOutlineColour[1],
        &kOutlineColour[2],
        &kOutlineWidth[0],
        &kOutlineWidth[1],
        &kOutlineWidth[2],
        &kOutlineOutsideExtrude,
        &kShadowColour,
        &kShadowAlpha,
        &kShadowBlur,
        &kShadowDistance,
        &kShadowAngle,
        &kExtrudeColour,
        &kExtrudeThickness,
        &kExtrudeAngle,
        &kBloomStyle,
        &kBloomColour,
        &kBloomBlur,
        &kBloomRange,
        &kBloomAngleH,
        &kBloomAngleV,
        &kBackgroundSource,
        &kBackgroundColour,
        &kBackgroundPerChar,
        &kBackgroundPlayMode,
        &kBackgroundLumaAlpha,
        &kBackgroundTile,
        &kBackgroundAlpha,
        &kBackgroundRadius,
        &kBackgroundWidth,
        &kBackgroundHeight,
        &kBackgroundOffsetX,
        &kBackgroundOffsetY,
        &kForegroundPlayMode,
        &kForegroundLumaAlpha,
        &kForegroundAlpha,
        &kForegroundRadius,
        &kForegroundWidth,
        &kForegroundHeight,
        &kForegroundOffsetX,
        &kForegroundOffsetY,
        &kForegroundTile,
    };
    return kSpecs;
}

std::span<const ParamSpec* const> U7TextClip::ParamSpecs() const
{
    return TextParam::Specs();
}
