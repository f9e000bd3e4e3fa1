#include "clips/U7PluginEffectClip.h"

void U7PluginEffectClip::GetParameters(ParamMap& params, bool onlyIfChanged) const
{
    U7EffectClip::GetParameters(params, onlyIfChanged);
    U7GenerateClipInterface::GetParameters(params, onlyIfChanged);
}

void U7PluginEffectClip::SetParameters(const ParamMap& params)
{
    U7EffectClip::SetParameters(params);
    U7GenerateClipInterface::SetParameters(params);
}

void U7PluginEffectClip::serialize(QDataStream& stream) const
{
    U7EffectClip::serialize(stream);
    U7GenerateClipInterface::serialize(stream);
    SerializeMask(stream);
}

void U7PluginEffectClip::deserialize(QDataStream& stream)
{
    U7EffectClip::deserialize(stream);
    U7GenerateClipInterface::deserialize(stream);
    ReadOptionalMask(stream);
}
