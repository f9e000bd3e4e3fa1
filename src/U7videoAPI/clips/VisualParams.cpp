/*
 * Builds the lists of parameter specs that clips hand out through ParamSpecs(). A shared visual
 * list is gathered once from the constexpr tables, the beauty, mask and placement rows; the video
 * and sticker lists copy it and append their own. The lists hold pointers, so a shared row is the
 * same ParamSpec object in each. Callers receive spans over function-local statics, which stay
 * valid because nothing alters the lists after they are built.
 */
#include "clips/VisualParams.h"

#include "Audio/AudioParams.h"
#include "aimodels/U7BeautyRetouchParams.h"
#include "clipmodel/PlacementParams.h"
#include "clips/MaskParams.h"
#include "clips/U7DecalClip.h"
#include "clips/U7EffectClip.h"
#include "clips/U7VideoClip.h"
#include "clips/VisualClip.h"

#include <array>
#include <vector>

// These tie the spec tables to the ids and counts of the clip's property code, so a change on one
// side alone stops the build.
static_assert(AudioParam::kVideoVolumeId == VisualPropertyId::Volume);
static_assert(VisualParam::kHslBands == U7VideoPropertyInterface::kHslBandCount);
static_assert(std::size(VisualParam::kWheels) == U7VideoPropertyInterface::kWheelCount);
static_assert(std::size(VisualParam::kCurveKeys) == U7VideoPropertyInterface::kCurveCount);

std::span<const ParamSpec* const> MaskParam::Specs()
{
    // Static because the returned span does not own the array.
    static constexpr std::array kSpecs = {
        &kShape, &kPositionX, &kPositionY, &kRotation, &kWidth, &kHeight, &kSameRatio, &kFeather, &kInvert,
    };
    return kSpecs;
}

std::span<const ParamSpec* const> U7EffectClip::ParamSpecs() const
{
    // The namespace, not the clip's record of the same name.
    return ::MaskParam::Specs();
}

std::span<const ParamSpec* const> VisualParam::Specs()
{
    static const std::vector<const ParamSpec*> specs = [] {
        std::vector<const ParamSpec*> all = {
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
        // Bound by reference, here and below: the address of a by-value loop copy would dangle.
        for (const ParamSpec& adjustment : kAdjustments)
            all.push_back(&adjustment);
        // Goes band by band although ids are grouped by component: band 2 adds FirstHslHue + 2,
        // FirstHslSaturation + 2 and FirstHslLightness + 2.
        for (const HslBand& band : kHsl)
            all.insert(all.end(), {&band.hue, &band.saturation, &band.lightness});
        for (const Wheel& wheel : kWheels)
            all.insert(all.end(), {&wheel.hue, &wheel.saturation, &wheel.luma});
        for (const ParamSpec& beauty : kBeautySpecs)
            all.push_back(&beauty);
        // The two calls may supply one range since both spans view the same static array.
        all.insert(all.end(), MaskParam::Specs().begin(), MaskParam::Specs().end());
        all.insert(all.end(), PlacementParam::Specs().begin(), PlacementParam::Specs().end());
        return all;
    }();
    return specs;
}

std::span<const ParamSpec* const> VisualClip::ParamSpecs() const
{
    return VisualParam::Specs();
}

std::span<const ParamSpec* const> VisualParam::VideoSpecs()
{
    static const std::vector<const ParamSpec*> specs = [] {
        // Calling Specs() here builds the shared list first if needed, so initialization order is
        // no concern.
        std::vector<const ParamSpec*> all(VisualParam::Specs().begin(), VisualParam::Specs().end());
        for (const ParamSpec* sound : {&AudioParam::kVideoVolume, &AudioParam::kFadeIn, &AudioParam::kFadeOut})
            all.push_back(sound);
        return all;
    }();
    return specs;
}

std::span<const ParamSpec* const> VisualParam::StickerSpecs()
{
    static const std::vector<const ParamSpec*> specs = [] {
        std::vector<const ParamSpec*> all(VisualParam::Specs().begin(), VisualParam::Specs().end());
        all.insert(all.end(), {&kCutoutBlur, &kCutoutEdge});
        return all;
    }();
    return specs;
}

std::span<const ParamSpec* const> U7DecalClip::ParamSpecs() const
{
    return VisualParam::StickerSpecs();
}

std::span<const ParamSpec* const> U7VideoClip::ParamSpecs() const
{
    return VisualParam::VideoSpecs();
}
