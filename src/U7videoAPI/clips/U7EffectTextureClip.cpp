#include "clips/U7EffectTextureClip.h"

#include "plugins/U7EffectPluginManager.h"

bool U7EffectTextureClip::IsPluginMissing() const
{
    return !U7EffectPluginManager::GetInstance()->HasPlugin(GetEffectName());
}

void U7EffectTextureClip::GetParameters(ParamMap& params, bool onlyIfChanged) const
{
    U7EffectClip::GetParameters(params, onlyIfChanged);
    U7GenerateClipInterface::GetParameters(params, onlyIfChanged);
}

void U7EffectTextureClip::SetParameters(const ParamMap& params)
{
    U7EffectClip::SetParameters(params);
    U7GenerateClipInterface::SetParameters(params);
}

void U7EffectTextureClip::serialize(QDataStream& stream) const
{
    U7EffectClip::serialize(stream);
    U7GenerateClipInterface::serialize(stream);
    SerializeMask(stream);
}

void U7EffectTextureClip::deserialize(QDataStream& stream)
{
    U7EffectClip::deserialize(stream);
    U7GenerateClipInterface::deserialize(stream);
    ReadOptionalMask(stream);
}
