/*
 * Answers each mask query by asking the registry for the transition's current name, so the object
 * itself holds no mask data or textures.
 */
#include "plugins/U7TransitionMaskPlugin.h"

#include "plugins/U7TransitionPluginManager.h"

// The handle is empty for a null device, an unknown plug-in or one without frames.
U7GpuHandle U7TransitionMaskPlugin::GetMaskTexture(IU7RenderDevice* device, float progress) const
{
    return U7TransitionPluginManager::GetInstance()->GetMaskTexture(device, GetTransitionName(), progress);
}

float U7TransitionMaskPlugin::MaskWidth() const
{
    return U7TransitionPluginManager::GetInstance()->GetMaskWidth(GetTransitionName());
}

float U7TransitionMaskPlugin::MaskHeight() const
{
    return U7TransitionPluginManager::GetInstance()->GetMaskHeight(GetTransitionName());
}

bool U7TransitionMaskPlugin::UseRedMask() const
{
    return U7TransitionPluginManager::GetInstance()->UseRedMask(GetTransitionName());
}
