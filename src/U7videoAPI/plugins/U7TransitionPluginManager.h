#pragma once

#include "plugins/kit/PluginSingleton.h"
#include "plugins/kit/ShaderPluginRegistry.h"
#include "plugins/kit/TextureCache.h"

#include <QSizeF>

using TransitionPassDesc = PluginPassDesc;

struct TransitionPluginDesc : ShaderPluginDesc {
    QStringList maskFrames; ///< absolute paths in playing order; empty unless it is a mask sequence
    QSizeF maskSize{0, 0};  ///< pixels
    bool redMask = false;   ///< the mask is in the red channel
};

/// The registry of shader transitions, read from "transition_plugin".
/// See the base classes for lists, names, parameters, passes and programs.
class U7TransitionPluginManager final : public ShaderPluginRegistry<TransitionPluginDesc>,
                                        public PluginSingleton<U7TransitionPluginManager> {
public:
    explicit U7TransitionPluginManager(const QString& programDir);

    bool HasTransition() const { return !IsEmpty(); }
    /// 0 for a plug-in with a single shader.
    int GetPassCount(const QString& name) const;
    bool IsMaskSequence(const QString& name) const;
    bool UseRedMask(const QString& name) const { return Field(name, &TransitionPluginDesc::redMask); }
    float GetMaskWidth(const QString& name) const;
    float GetMaskHeight(const QString& name) const;

    // The calls that take a device belong to that device's thread.

    /// The mask frame for a progress of 0..1. The whole sequence is loaded on first use.
    U7GpuHandle GetMaskTexture(IU7RenderDevice* device, const QString& name, float progress);
    void ReleaseGpuResources(IU7RenderDevice* device);

private:
    void Scan(PluginTable<TransitionPluginDesc>& table) const override;
    ProgramSource LoadSource(const TransitionPluginDesc& desc, const QString& shader) const override;
    bool IsDrawnInPasses(const TransitionPluginDesc& desc) const override { return desc.passes.size() > 1; }

    TextureCache m_masks;
};
