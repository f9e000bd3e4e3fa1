#pragma once

#include "plugins/kit/EffectRegistry.h"
#include "plugins/kit/PluginSingleton.h"
#include "plugins/kit/TextureCache.h"

/// Handed to the effect's program as "blendMode"; the program decides what it means.
enum class U7EffectBlendMode : std::int32_t { Normal = 0, Additive = 1 };

struct EffectPluginDesc : EffectDesc {
    U7EffectBlendMode blendMode = U7EffectBlendMode::Normal;
    QStringList textures;
    QString borderTexture;
    bool sequence = false;    ///< the textures are frames, played one after another
    float seqDuration = 3.0f; ///< seconds
    int atlasCols = 1;
    int atlasRows = 1;
    int atlasFrames = 0; ///< 0: every cell
};

/// The registry of texture effects: shader effects that may bring pictures, an image sequence or an atlas. It reads
/// "effect_plugin" and "effect_tex_plugin". See the base classes for lists, names, parameters and programs.
class U7EffectPluginManager final : public EffectRegistry<EffectPluginDesc>,
                                    public PluginSingleton<U7EffectPluginManager> {
public:
    explicit U7EffectPluginManager(const QString& programDir);

    bool HasEffect() const { return !IsEmpty(); }
    U7EffectBlendMode GetBlendMode(const QString& name) const { return Field(name, &EffectPluginDesc::blendMode); }
    bool IsSequenceFiles(const QString& name) const { return Field(name, &EffectPluginDesc::sequence); }
    float GetSeqDuration(const QString& name) const { return Field(name, &EffectPluginDesc::seqDuration); }
    int GetAtlasCols(const QString& name) const { return Field(name, &EffectPluginDesc::atlasCols); }
    int GetAtlasRows(const QString& name) const { return Field(name, &EffectPluginDesc::atlasRows); }
    /// At least 1.
    int GetAtlasFrames(const QString& name) const;

    // The calls that take a device belong to that device's thread.

    /// The effect's pictures in manifest order, loaded on first use.
    std::vector<U7GpuHandle> GetPluginTextures(IU7RenderDevice* device, const QString& name);
    /// The pictures for "texture2" and "texture3" at a time inside the clip. `speed` 0..1 plays a sequence at half to
    /// twice its rate.
    void GetEffectDrawTextures(IU7RenderDevice* device, const QString& name, float seconds, float speed,
                               U7GpuHandle& first, U7GpuHandle& second);
    void ReleaseGpuResources(IU7RenderDevice* device);

private:
    void Scan(PluginTable<EffectPluginDesc>& table) const override;
    ProgramSource LoadSource(const EffectPluginDesc& desc, const QString& shader) const override;
    /// Where the files that a plug-in names are looked for, in order.
    QStringList AssetFolders(const QString& pluginFolder) const;
    /// The frame textures, followed by the border's.
    TextureCache::Textures EnsureTexturesLoaded(IU7RenderDevice& device, const EffectPluginDesc& desc);

    const QString m_programDir;
    TextureCache m_textures;
};
