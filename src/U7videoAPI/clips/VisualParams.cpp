#include "clips/VisualParams.h"

#include "clips/VisualClip.h"

#include <array>

std::span<const ParamSpec* const> VisualParam::Specs()
{
    static constexpr std::array kSpecs = {
        &kDropShadowAngle,
        &kDropShadowDistance,
        &kDropShadowBlur,
        &kDropShadowOpacity,
        &kFillType,
        &kFillBlurLevel,
        &kBlend,
        &kBlendMode,
        &kOpacity,
        &kKeyColorIntensity,
        &kKeyColorTransparency,
    };
    return kSpecs;
}

std::span<const ParamSpec* const> VisualClip::ParamSpecs() const
{
    return VisualParam::Specs();
}
