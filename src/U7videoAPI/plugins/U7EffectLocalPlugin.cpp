/*
 * Each override runs the U7EffectClip version and then the U7GenerateClipInterface one, so both
 * bases keep their state.
 */
#include "plugins/U7EffectLocalPlugin.h"

void U7EffectLocalPlugin::GetParameters(ParamMap& params, bool onlyIfChanged) const
{
    U7EffectClip::GetParameters(params, onlyIfChanged);
    U7GenerateClipInterface::GetParameters(params, onlyIfChanged);
}

void U7EffectLocalPlugin::SetParameters(const ParamMap& params)
{
    U7EffectClip::SetParameters(params);
    U7GenerateClipInterface::SetParameters(params);
}

void U7EffectLocalPlugin::serialize(QDataStream& stream) const
{
    U7EffectClip::serialize(stream);
    U7GenerateClipInterface::serialize(stream);
    SerializeMask(stream);
}

void U7EffectLocalPlugin::deserialize(QDataStream& stream)
{
    U7EffectClip::deserialize(stream);
    U7GenerateClipInterface::deserialize(stream);
    // The reads follow the order of the writes in serialize; swapping any two would hand one
    // part's bytes to another.
    ReadOptionalMask(stream);
}
