/*
 * Keeps loaded textures by render device and name, and runs a loader only when that device has no
 * live entry for the name. Retired textures wait in a second list until a call passes their
 * device, which is needed to destroy them. One mutex guards everything and stays held during the
 * loader, so a loader must not call back into the same cache.
 */
#include "plugins/kit/TextureCache.h"

#include "render/IU7RenderDevice.h"

#include <QImage>

TextureCache::Textures TextureCache::Get(IU7RenderDevice& device, const QString& name,
                                         const std::function<Textures()>& load)
{
    const std::lock_guard lock(m_mutex);
    OnDevice& held = m_devices[&device];
    held.DestroyRetired(device);
    const auto [position, isNew] = held.live.try_emplace(name);
    if (isNew)
        position->second = load();
    return position->second;
}

void TextureCache::Release(IU7RenderDevice& device)
{
    const std::lock_guard lock(m_mutex);
    if (auto held = m_devices.extract(&device)) {
        // Moves the live handles into the retired list, so that the next line destroys both.
        held.mapped().RetireLive();
        held.mapped().DestroyRetired(device);
    }
}

void TextureCache::Retire()
{
    const std::lock_guard lock(m_mutex);
    for (auto& [device, held] : m_devices)
        held.RetireLive();
}

void TextureCache::OnDevice::RetireLive()
{
    for (const auto& [name, textures] : live)
        retired.insert(retired.end(), textures.begin(), textures.end());
    live.clear();
}

void TextureCache::OnDevice::DestroyRetired(IU7RenderDevice& device)
{
    for (U7GpuHandle& texture : retired)
        device.DestroyTexture(texture);
    retired.clear();
}

U7GpuHandle CreateImageTexture(IU7RenderDevice& device, const QImage& image)
{
    if (image.isNull())
        return {};
    // Four bytes a pixel already meet QImage's 32-bit row alignment, so the rows are packed
    // without padding: 3 pixels take 12 bytes.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    return device.CreateTexture2D({rgba.width(), rgba.height()}, rgba.constBits());
}
