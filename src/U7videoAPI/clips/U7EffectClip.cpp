/*
 * Adds the mask to what the track clip visits, saves and loads, and a plug-in's parameters to the
 * lookup and the visit.
 */
#include "clips/U7EffectClip.h"

#include "plugins/U7GenerateClipInterface.h"

namespace {

constexpr std::int64_t kInitialDurationMs = 10000;

} // namespace

U7EffectClip::U7EffectClip(const U7Material* material) : U7TrackClip(material)
{
    m_hasPreview = true;
    SetMaskAnimKeyTimeScalable(true);
}

bool U7EffectClip::Initialize(const U7PreviewSetting&)
{
    SetRawDuration(kInitialDurationMs);
    return true;
}

U7AnimPropertyInterface* U7EffectClip::ExtraAnimProperty(int id)
{
    // Null unless the object's class also inherits the interface; the lookup then goes straight to
    // the mask.
    const auto* plugin = dynamic_cast<const U7GenerateClipInterface*>(this);
    U7AnimPropertyInterface* parameter = plugin ? plugin->GetAnimPropertyById(id) : nullptr;
    // A plug-in parameter hides a mask property with the same id.
    return parameter ? parameter : MaskAnim(id);
}

void U7EffectClip::ForEachAnimProperty(const std::function<void(U7AnimPropertyInterface*)>& visit) const
{
    U7TrackClip::ForEachAnimProperty(visit);
    ForEachMaskAnim(visit);
    // Found at run time as in `ExtraAnimProperty`, so the plug-in's parameters come last, after
    // the track clip's and the mask's.
    if (const auto* plugin = dynamic_cast<const U7GenerateClipInterface*>(this))
        plugin->ForEachParamAnim(visit);
}

void U7EffectClip::GetParameters(ParamMap& params, bool onlyIfChanged) const
{
    U7TrackClip::GetParameters(params, onlyIfChanged);
    WriteMaskParameters(params, onlyIfChanged);
    WriteMaskCurves(params, onlyIfChanged);
}

void U7EffectClip::SetParameters(const ParamMap& params)
{
    U7TrackClip::SetParameters(params);
    ReadMaskParameters(params, true);
}
