/*
 * Gives a filter clip its starting length and moves its intensity to and from a parameter map,
 * after the base class has handled its own entries. The two ParamSpecs() tables describe that same
 * intensity differently for built-in and LUT filters.
 */
#include "plugins/U7FilterClip.h"

#include "clipmodel/U7DraftParam.h"
#include "plugins/FilterParams.h"
#include "plugins/U7FilterLocal.h"
#include "plugins/U7FilterLut.h"

#include <array>

namespace {

constexpr const char* kIntensityKey = FilterParam::kIntensityKey;
constexpr std::int64_t kInitialDurationMs = 10000;

} // namespace

U7FilterClip::U7FilterClip(const U7Material* material, float intensity) : U7TrackClip(material), m_intensity(intensity)
{
    m_hasPreview = true;
}

bool U7FilterClip::Initialize(const U7PreviewSetting&)
{
    // There is no media to take a length from, so the clip starts at 10 seconds.
    SetRawDuration(kInitialDurationMs);
    return true;
}

void U7FilterClip::GetParameters(ParamMap& params, bool omitDefaults) const
{
    U7TrackClip::GetParameters(params, omitDefaults);
    // The default is virtual: 1 for a built-in filter, the chosen filter's own percentage for a
    // LUT.
    U7DraftParam::PutFloat(params, omitDefaults, kIntensityKey, m_intensity, DefaultIntensity());
}

void U7FilterClip::SetParameters(const ParamMap& params)
{
    U7TrackClip::SetParameters(params);
    U7DraftParam::Get(params, kIntensityKey, m_intensity);
}

std::span<const ParamSpec* const> U7FilterLocal::ParamSpecs() const
{
    static constexpr std::array kSpecs = {&FilterParam::kBuiltInIntensity};
    return kSpecs;
}

std::span<const ParamSpec* const> U7FilterLut::ParamSpecs() const
{
    static constexpr std::array kSpecs = {&FilterParam::kTableIntensity};
    return kSpecs;
}
