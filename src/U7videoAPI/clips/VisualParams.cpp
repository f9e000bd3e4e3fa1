#include "clips/VisualParams.h"

#include "Audio/AudioParams.h"
#include "clips/U7VideoClip.h"
#include "clips/VisualClip.h"

#include <array>
#include <vector>

static_assert(AudioParam::kVideoVolumeId == VisualPropertyId::Volume);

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

std::span<const ParamSpec* const> VisualParam::VideoSpecs()
{
    static const std::vector<const ParamSpec*> specs = [] {
        std::vector<const ParamSpec*> all(VisualParam::Specs().begin(), VisualParam::Specs().end());
        for (const ParamSpec* sound : {&AudioParam::kVideoVolume, &AudioParam::kFadeIn, &AudioParam::kFadeOut})
            all.push_back(sound);
        return all;
    }();
    return specs;
}

std::span<const ParamSpec* const> U7VideoClip::ParamSpecs() const
{
    return VisualParam::VideoSpecs();
}
