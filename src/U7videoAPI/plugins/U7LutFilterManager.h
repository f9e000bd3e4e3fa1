#pragma once

#include "plugins/kit/PluginRegistry.h"
#include "plugins/kit/PluginSingleton.h"
#include "plugins/kit/TextureCache.h"

#include <cstdint>

enum class LutFilterMode : std::int32_t {
    Cube3D = 0,    ///< one ".cube" table
    Strip2D = 1,   ///< one lookup picture
    SkinBg = 2,    ///< one lookup picture for skin and one for the rest
    DualStrip = 3, ///< drawn like SkinBg
};

struct LutFilterDesc : PluginDesc {
    QString lutPath;
    QString stripLutPath;
    QString lutBgPath;
    QString lutSkinPath;
    QString maskPath;
    QString coverPath;
    LutFilterMode mode = LutFilterMode::Cube3D;
    float defaultIntensity = 1.0f;
    float blurRadius = 0.0f; ///< output pixels
    bool skinOnly = false;
    bool hasMask = false;
};

/// A filter's textures on one device. Those that its mode does not use are empty, and the mask may be.
struct LutFilterTextures {
    U7GpuHandle lut3dTexture;
    U7GpuHandle stripTexture;
    U7GpuHandle bgTexture;
    U7GpuHandle skinTexture;
    U7GpuHandle maskTexture;
};

/// The registry of colour grades, read from "lut_filter". See the base class for lists and names.
class U7LutFilterManager final : public PluginRegistry<LutFilterDesc>, public PluginSingleton<U7LutFilterManager> {
public:
    explicit U7LutFilterManager(const QString& programDir);

    bool HasLut() const { return !IsEmpty(); }
    std::shared_ptr<const LutFilterDesc> GetDesc(const QString& name) const { return GetPlugin(name); }
    /// Empty when the picture does not exist.
    QString GetCover(const QString& name) const;
    float GetDefaultIntensity(const QString& name) const { return Field(name, &LutFilterDesc::defaultIntensity); }
    LutFilterMode GetFilterMode(const QString& name) const { return Field(name, &LutFilterDesc::mode); }
    /// Makes the next query read the folder again. The textures are destroyed later, on their devices' threads.
    void ClearPlugins();

    // The calls that take a device belong to that device's thread.

    /// Creates the textures on first use. All are empty when one that the mode needs cannot be made.
    LutFilterTextures GetGpuTextures(IU7RenderDevice* device, const QString& name);
    /// Whether GetGpuTextures has what the filter's mode needs.
    bool EnsureGpuTextures(IU7RenderDevice* device, const QString& name);
    U7GpuHandle GetOrCreateLutTexture(IU7RenderDevice* device, const QString& name);
    void ReleaseGpuResources(IU7RenderDevice* device);

private:
    void Scan(PluginTable<LutFilterDesc>& table) const override;
    QString EnglishCategoryName(const QString& category) const override;

    TextureCache m_textures;
};
