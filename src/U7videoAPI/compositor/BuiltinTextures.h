#pragma once

#include "render/GpuResources.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>

enum class FilterType : std::int32_t;
enum class MaskType : std::int32_t;

/// The engine's own pictures as textures, each loaded at its first use. There are only a few dozen, so all are kept.
/// A picture that does not exist is the empty handle.
class BuiltinTextures {
public:
    explicit BuiltinTextures(IU7RenderDevice& device) : m_device(device) {}

    U7GpuHandle GetLutTextureHandle(FilterType type);
    /// The shape as a distance field.
    U7GpuHandle GetMaskTextureHandle(MaskType type);
    U7GpuHandle GetBackgroundFillPatternTexture(const QString& patternId);
    U7GpuHandle GetRotateTexture();
    /// The caption of a clip whose media is missing, white on transparent.
    U7GpuHandle GetMaterialLostTextTexture(int pixelSize);
    /// The size in pixels of that caption's texture.
    static QSize MaterialLostTextSize(int pixelSize);

private:
    U7GpuHandle Load(const QString& resourcePath);
    U7GpuHandle Cached(const QString& key, const std::function<QImage()>& make);

    IU7RenderDevice& m_device;
    std::map<QString, GpuTexture> m_textures;
};
