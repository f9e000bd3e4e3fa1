#include "compositor/U7ContainerRenderResource.h"

#include "render/IU7RenderDevice.h"

bool U7ContainerRenderResource::Initialize(QSize size)
{
    if (size != Size()) {
        m_work.clear();
        m_asideTarget = {};
        if (m_aside == Aside::Kept)
            m_aside = Aside::Lost;
        ClearFrame({0, 0, 0, 1});
    }
    return m_frame.Ensure(m_device, size);
}

const GpuTarget& U7ContainerRenderResource::Frame()
{
    if (m_pendingClear && m_frame)
        m_frame.BindAndClear(*m_pendingClear);
    return FrameToCover();
}

const GpuTarget& U7ContainerRenderResource::FrameToCover()
{
    m_pendingClear.reset();
    return m_frame;
}

const GpuTarget& U7ContainerRenderResource::Work(Slot slot, QSize size)
{
    GpuTarget& target = m_work[slot];
    target.Ensure(m_device, size);
    return target;
}

void U7ContainerRenderResource::Adopt(Slot slot)
{
    if (GpuTarget& target = m_work[slot]) {
        m_frame.swap(target);
        m_pendingClear.reset();
    }
}

void U7ContainerRenderResource::SaveFrame(Slot slot)
{
    m_savedClear = m_pendingClear;
    if (!m_pendingClear)
        m_device.CopyColorTexture(m_frame.Texture(), Work(slot).Texture());
}

void U7ContainerRenderResource::RestoreFrame(Slot slot)
{
    if (m_savedClear)
        ClearFrame(*m_savedClear);
    else
        Adopt(slot);
}

void U7ContainerRenderResource::SetFrameAside()
{
    Frame();
    if (!m_asideTarget.Ensure(m_device, Size())) {
        m_aside = Aside::Lost;
        return;
    }
    m_frame.swap(m_asideTarget);
    m_aside = Aside::Kept;
    // The frame target now holds an older picture.
    ClearFrame({0, 0, 0, 1});
}

void U7ContainerRenderResource::TakeFrameAside()
{
    if (m_aside == Aside::Kept) {
        m_frame.swap(m_asideTarget);
        m_pendingClear.reset();
    }
    m_aside = Aside::None;
}
