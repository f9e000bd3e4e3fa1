#include "text/TextParams.h"

#include "text/U7TextClip.h"

#include <array>
#include <vector>

std::span<const ParamSpec* const> TextParam::Specs()
{
    static constexpr std::array kOwnRows = {
        // The words, their placement, their path and their animations.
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
        &kLoopCycle,
        // The outline (whose layers are added below) and the effects.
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
        // What only the background plate has (the rows that both plates have are added below).
        &kBackgroundSource,
        &kBackgroundColour,
        &kBackgroundPerChar,
    };
    static const std::vector<const ParamSpec*> specs = [] {
        std::vector<const ParamSpec*> all(kOwnRows.begin(), kOwnRows.end());
        for (const OutlineLayer& layer : kOutlineLayers)
            all.insert(all.end(), {&layer.colour, &layer.width});
        for (const PlateParams* plate : {&kBackgroundPlate, &kForegroundPlate}) {
            const auto rows = plate->Rows();
            all.insert(all.end(), rows.begin(), rows.end());
        }
        return all;
    }();
    return specs;
}

std::span<const ParamSpec* const> U7TextClip::ParamSpecs() const
{
    return TextParam::Specs();
}
