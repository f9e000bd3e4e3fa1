/*
 * Gathers the placement rows into one list, which track clips use by default to hold an edited
 * parameter to its range.
 */
#include "clipmodel/PlacementParams.h"

#include <array>

std::span<const ParamSpec* const> PlacementParam::Specs()
{
    static constexpr std::array kSpecs = {&kPositionX,  &kPositionY,   &kRotation,
                                          &kScaleWidth, &kScaleHeight, &kSameRatio};
    return kSpecs;
}

std::span<const ParamSpec* const> U7TrackClip::ParamSpecs() const
{
    return PlacementParam::Specs();
}

std::string U7TrackClip::LimitParameter(const std::string& key, const std::string& value) const
{
    const ParamSpec* spec = FindParamSpec(ParamSpecs(), key);
    // A key without a row has no range, so its value passes unchanged.
    return spec ? spec->Limit(value) : value;
}
