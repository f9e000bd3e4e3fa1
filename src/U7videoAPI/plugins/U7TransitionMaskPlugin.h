#pragma once

#include "plugins/U7TransitionPlugin.h"
#include "render/U7GpuHandle.h"

class IU7RenderDevice;

/// A plug-in transition that is driven by a sequence of mask pictures.
class U7TransitionMaskPlugin final : public U7TransitionPlugin {
public:
    using U7TransitionPlugin::U7TransitionPlugin;

    /// The mask frame for a progress of 0..1. Call it on the device's thread.
    U7GpuHandle GetMaskTexture(IU7RenderDevice* device, float progress) const;
    float MaskWidth() const;
    float MaskHeight() const;
    bool UseRedMask() const;
};
