/*
 * Pairs each GPU handle with the device that made it, so that the destructor can give it back.
 * Moves, and the reset in GpuTarget's Ensure, run through a temporary and swap: the temporary
 * leaves with the old handle and its destructor frees it.
 */
#include "render/GpuResources.h"

#include "render/IU7RenderDevice.h"

#include <QImage>

#include <utility>

GpuTexture::GpuTexture(IU7RenderDevice& device, const QImage& image, bool clampToEdge) : m_device(&device)
{
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    // An image that wraps someone else's memory can have gaps between its rows.
    const QImage packed = rgba.bytesPerLine() == rgba.width() * 4 ? rgba : rgba.copy();
    m_handle = device.CreateTexture2D({packed.width(), packed.height(), 1, clampToEdge}, packed.constBits());
}

GpuTexture& GpuTexture::operator=(GpuTexture&& other) noexcept
{
    // The temporary empties `other` first, so an object assigned to itself gets its own handle
    // back from the swap.
    GpuTexture(std::move(other)).swap(*this);
    return *this;
}

GpuTexture::~GpuTexture()
{
    if (m_handle)
        m_device->DestroyTexture(m_handle);
}

bool GpuTexture::Update(IU7RenderDevice& device, const U7PlaneDesc& desc, const void* pixels)
{
    // The name is made once and reused by later calls, so Handle() stays the same while size and
    // contents change. A failed upload keeps it.
    if (!m_handle) {
        m_device = &device;
        m_handle = device.CreateTextureName();
    }
    return device.UpdatePlaneTexture(m_handle, desc, pixels);
}

bool GpuTexture::UpdateRgba(IU7RenderDevice& device, QSize size, const void* rgba)
{
    return Update(device, {size.width(), size.height(), 4, 1, size.width() * 4}, rgba);
}

void GpuTexture::swap(GpuTexture& other) noexcept
{
    std::swap(m_device, other.m_device);
    std::swap(m_handle, other.m_handle);
}

GpuTarget& GpuTarget::operator=(GpuTarget&& other) noexcept
{
    GpuTarget(std::move(other)).swap(*this);
    return *this;
}

GpuTarget::~GpuTarget()
{
    if (m_target)
        m_device->DestroyColorRenderTarget(m_target, m_texture);
}

bool GpuTarget::Ensure(IU7RenderDevice& device, QSize size)
{
    // An equal size keeps the old pixels. Any other size frees the target before the new one is
    // created, so a failure does not leave the old one in place.
    if (m_target && m_size == size)
        return true;
    *this = {};
    if (!device.CreateColorRenderTarget({size.width(), size.height()}, false, m_target, m_texture))
        return false;
    m_device = &device;
    m_size = size;
    return true;
}

void GpuTarget::Bind() const
{
    m_device->BindRenderTarget(m_target);
    m_device->SetViewport({0, 0, m_size.width(), m_size.height()});
}

void GpuTarget::BindAndClear(const U7ClearValue& color) const
{
    Bind();
    m_device->Clear(U7ClearMask::Color, color);
}

void GpuTarget::swap(GpuTarget& other) noexcept
{
    std::swap(m_device, other.m_device);
    std::swap(m_target, other.m_target);
    std::swap(m_texture, other.m_texture);
    std::swap(m_size, other.m_size);
}
