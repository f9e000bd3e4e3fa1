#pragma once

#include "plugins/kit/PluginSingleton.h"
#include "plugins/kit/ShaderPluginRegistry.h"

enum class ClipAnimSlot : std::int32_t { In = 0, Out = 1 };

struct ClipAnimPluginDesc : ShaderPluginDesc {
    ClipAnimSlot slot = ClipAnimSlot::In;
    QString ease;    ///< an easing name of the clip model
    QString preview; ///< the preview kind
    float opacityFrom = 1.0f;
    float opacityTo = 1.0f;
    float opacityStart = 0.0f; ///< the fraction of the animation at which the opacity ramp starts
    float opacityEnd = 1.0f;
    QString opacityEase;   ///< empty: `ease`
    float duration = 0.0f; ///< preferred length in seconds; 0: none
    bool blend = true;     ///< the clip needs opacity blending while it runs
};

/// The registry of clip enter and exit animations, read from "clip_anim_plugin".
/// See the base classes for records, names and programs.
class U7ClipAnimPluginManager final : public ShaderPluginRegistry<ClipAnimPluginDesc>,
                                      public PluginSingleton<U7ClipAnimPluginManager> {
public:
    explicit U7ClipAnimPluginManager(const QString& programDir);

    /// The names of a slot in display order.
    QStringList GetPluginList(ClipAnimSlot slot) const;
    /// The name itself unless the manifest gives a kind.
    QString GetPreviewKind(const QString& name) const;
    /// False for an unknown name.
    bool PluginNeedsBlend(const QString& name) const;
    using ShaderPluginRegistry::ClearPlugins;

private:
    void Scan(PluginTable<ClipAnimPluginDesc>& table) const override;
    ProgramSource LoadSource(const ClipAnimPluginDesc& desc, const QString& shader) const override;
    QString EnglishName(const QString& name) const override;
};
