#include "clips/U7EffectTextureClip.h"

#include "plugins/U7EffectPluginManager.h"

bool U7EffectTextureClip::IsPluginMissing() const
{
    return !U7EffectPluginManager::GetInstance()->HasPlugin(GetEffectName());
}
