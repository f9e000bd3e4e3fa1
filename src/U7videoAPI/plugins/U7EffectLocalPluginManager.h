#pragma once

#include "plugins/kit/EffectRegistry.h"
#include "plugins/kit/PluginSingleton.h"

/// The registry of local filter plug-ins: the shader effects of "effect_plugin" that bring no pictures, drawn by one
/// program or by a chain of passes. See the base classes for lists, names, parameters and programs.
class U7EffectLocalPluginManager final : public EffectRegistry<EffectDesc>,
                                         public PluginSingleton<U7EffectLocalPluginManager> {
public:
    using FilterPluginDesc = EffectDesc;
    using FilterPassDesc = PluginPassDesc;

    explicit U7EffectLocalPluginManager(const QString& programDir);

    bool HasFilter() const { return !IsEmpty(); }
    /// 1 for a plug-in with a single shader, 0 for one with none.
    int GetPassCount(const QString& name) const;
    using EffectRegistry::ClearPlugins;

private:
    void Scan(PluginTable<EffectDesc>& table) const override;
    ProgramSource LoadSource(const EffectDesc& desc, const QString& shader) const override;
};
