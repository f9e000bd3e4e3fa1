#include "plugins/U7FilterClip.h"

#include "clipmodel/U7DraftParam.h"

namespace {

constexpr char kIntensityKey[] = "intensity";
constexpr std::int64_t kInitialDurationMs = 10000;

} // namespace

U7FilterClip::U7FilterClip(const U7Material* material, float intensity) : U7TrackClip(material), m_intensity(intensity)
{
    m_hasPreview = true;
}

bool U7FilterClip::Initialize(const U7PreviewSetting&)
{
    SetRawDuration(kInitialDurationMs);
    return true;
}

void U7FilterClip::GetParameters(ParamMap& params, bool omitDefaults) const
{
    U7TrackClip::GetParameters(params, omitDefaults);
    U7DraftParam::PutFloat(params, omitDefaults, kIntensityKey, m_intensity, DefaultIntensity());
}

void U7FilterClip::SetParameters(const ParamMap& params)
{
    U7TrackClip::SetParameters(params);
    U7DraftParam::Get(params, kIntensityKey, m_intensity);
}
