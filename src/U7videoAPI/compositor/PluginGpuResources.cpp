/*
 * Has the process-wide plug-in registries give up what they hold for one render device: textures
 * first, then the programs tied to its shader catalog.
 */
#include "compositor/PluginGpuResources.h"

#include "plugins/U7ClipAnimPluginManager.h"
#include "plugins/U7EffectLocalPluginManager.h"
#include "plugins/U7EffectPluginManager.h"
#include "plugins/U7LutFilterManager.h"
#include "plugins/U7TransitionPluginManager.h"
#include "render/IU7RenderDevice.h"
#include "text/anim/U7TextAnimPluginManager.h"

void ReleasePluginGpuResources(IU7RenderDevice& device)
{
    U7TransitionPluginManager::GetInstance()->ReleaseGpuResources(&device);
    U7EffectPluginManager::GetInstance()->ReleaseGpuResources(&device);
    U7LutFilterManager::GetInstance()->ReleaseGpuResources(&device);

    // The catalog is got from the device, so this has to run while the device still exists. The
    // pointer tells the registries, which serve the whole process, whose programs to forget.
    const IU7ShaderCatalog* catalog = &device.GetShaderCatalog();
    U7TransitionPluginManager::GetInstance()->ResetPluginPragma(catalog);
    U7EffectLocalPluginManager::GetInstance()->ResetPluginPragma(catalog);
    U7EffectPluginManager::GetInstance()->ResetPluginPragma(catalog);
    U7ClipAnimPluginManager::GetInstance()->ResetPluginPragma(catalog);
    U7TextAnimPluginManager::GetInstance()->ResetPluginPragma(catalog);
}
