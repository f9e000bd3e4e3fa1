#pragma once

#include "render/U7GpuTypes.h"

#include <QSize>

class IU7RenderDevice;
class QImage;

// Owners of GPU objects. They start empty, and must be destroyed on the thread that draws, before their device.

class GpuTexture {
public:
    GpuTexture() = default;
    /// Stays empty for a null image. The image's top row becomes row 0.
    GpuTexture(IU7RenderDevice& device, const QImage& image, bool clampToEdge = true);
    GpuTexture(GpuTexture&& other) noexcept { swap(other); }
    GpuTexture& operator=(GpuTexture&& other) noexcept;
    ~GpuTexture();

    /// Replaces size and contents, creating the texture when there is none.
    bool Update(IU7RenderDevice& device, const U7PlaneDesc& desc, const void* pixels);
    bool UpdateRgba(IU7RenderDevice& device, QSize size, const void* rgba);

    U7GpuHandle Handle() const { return m_handle; }
    explicit operator bool() const { return static_cast<bool>(m_handle); }

private:
    void swap(GpuTexture& other) noexcept;

    IU7RenderDevice* m_device = nullptr;
    U7GpuHandle m_handle;
};

/// A colour target with the texture that samples it, clamped at the edges. Swapping two is free.
class GpuTarget {
public:
    GpuTarget() = default;
    GpuTarget(GpuTarget&& other) noexcept { swap(other); }
    GpuTarget& operator=(GpuTarget&& other) noexcept;
    ~GpuTarget();

    /// Gives the target that size; its contents are undefined unless it had it already. Empty after a failure.
    bool Ensure(IU7RenderDevice& device, QSize size);
    /// Directs the following draws to the whole of the target, which must not be empty.
    void Bind() const;
    void BindAndClear(const U7ClearValue& color = {}) const;

    U7GpuHandle Target() const { return m_target; }
    U7GpuHandle Texture() const { return m_texture; }
    QSize Size() const { return m_size; }
    explicit operator bool() const { return static_cast<bool>(m_target); }

    void swap(GpuTarget& other) noexcept;

private:
    IU7RenderDevice* m_device = nullptr;
    U7GpuHandle m_target;
    U7GpuHandle m_texture;
    QSize m_size;
};
