/*
 * Passes frames from a capturing thread to a consuming one through a fixed set of GPU textures
 * that are named by index. An index leaves the free queue in Capture, which fills its texture,
 * goes through the ready queue to Consume, and comes back by ReleaseSlot. One mutex guards the
 * queues and the state, and one condition variable serves both waits. Work on the device context
 * runs under a second, shared mutex, and the two are not held at the same time.
 */
#include "render/U7D3D11GpuFrameRing.h"

#include "render/U7D3D11ComposeDevice.h"

U7D3D11GpuFrameRing::~U7D3D11GpuFrameRing()
{
    Uninitialize();
}

bool U7D3D11GpuFrameRing::Initialize(ID3D11Device* device, int width, int height, int slotCount)
{
    if (!device || width < 1 || height < 1 || slotCount < 1)
        return false;
    Uninitialize();
    // The textures gather in a local vector and reach m_slots only once all of them exist, so a
    // failure partway leaves the ring empty and shut down.
    std::vector<ComPtr<ID3D11Texture2D>> slots(static_cast<std::size_t>(slotCount));
    const D3D11_TEXTURE2D_DESC desc{UINT(width),
                                    UINT(height),
                                    1,
                                    1,
                                    DXGI_FORMAT_R8G8B8A8_UNORM,
                                    {1, 0},
                                    D3D11_USAGE_DEFAULT,
                                    D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET,
                                    0,
                                    0};
    for (ComPtr<ID3D11Texture2D>& slot : slots) {
        const std::lock_guard context(U7D3D11ComposeContextMutex());
        if (FAILED(device->CreateTexture2D(&desc, nullptr, &slot)))
            return false;
    }
    const std::lock_guard lock(m_mutex);
    m_device = device;
    m_slots = std::move(slots);
    m_free.clear();
    m_ready.clear();
    for (int index = 0; index < slotCount; ++index)
        m_free.push_back(index);
    m_width = width;
    m_height = height;
    m_initialized = true;
    return true;
}

int U7D3D11GpuFrameRing::AcquireFreeSlot()
{
    std::unique_lock lock(m_mutex);
    // With three slots and three frames not yet released, a fourth capture blocks here until
    // ReleaseSlot or Uninitialize wakes it.
    m_changed.wait(lock, [this] { return !m_initialized || !m_free.empty(); });
    if (!m_initialized)
        return -1;
    const int index = m_free.front();
    m_free.pop_front();
    return index;
}

bool U7D3D11GpuFrameRing::Capture(ID3D11Texture2D* source)
{
    if (!source || !IsInitialized())
        return false;
    const int index = AcquireFreeSlot();
    if (index < 0)
        return false;
    // This reference keeps the texture alive through the copy even if Uninitialize empties m_slots
    // meanwhile, so m_mutex need not be held while copying.
    ComPtr<ID3D11Texture2D> slot;
    ID3D11Device* device = nullptr;
    {
        const std::lock_guard lock(m_mutex);
        if (m_initialized && index < int(m_slots.size()))
            slot = m_slots[std::size_t(index)];
        device = m_device;
    }
    ComPtr<ID3D11DeviceContext> context;
    if (device)
        device->GetImmediateContext(&context);
    if (!slot || !context) {
        ReleaseSlot(index);
        return false;
    }
    {
        const std::lock_guard lock(U7D3D11ComposeContextMutex());
        // CopyResource does no scaling or conversion: the source must have the ring's width and
        // height and a format of the same group.
        context->CopyResource(slot.Get(), source);
    }
    PublishSlot(index);
    return true;
}

void U7D3D11GpuFrameRing::ReportLostFrame()
{
    const std::lock_guard lock(m_mutex);
    if (!m_initialized)
        return;
    // The marker uses up no slot, so reporting a loss does not wait, and it keeps the lost frame's
    // place in the order.
    m_ready.push_back(kLostFrame);
    m_changed.notify_all();
}

bool U7D3D11GpuFrameRing::Consume(void** texture, int* slotIndex)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_initialized || !m_ready.empty(); });
    if (!m_initialized)
        return false;
    const int index = m_ready.front();
    m_ready.pop_front();
    // The marker is -1 and has to be caught before the index reaches m_slots. It is already off
    // the queue, so the next call goes on to the following frame.
    if (index == kLostFrame)
        return false;
    if (texture)
        *texture = m_slots[std::size_t(index)].Get();
    if (slotIndex)
        *slotIndex = index;
    return true;
}

void U7D3D11GpuFrameRing::ReleaseSlot(int slotIndex)
{
    const std::lock_guard lock(m_mutex);
    if (!m_initialized || slotIndex < 0 || slotIndex >= int(m_slots.size()))
        return;
    m_free.push_back(slotIndex);
    // Capturing and consuming threads wait on the same variable. Waking just one could pick a
    // thread whose condition is still false and leave the other asleep.
    m_changed.notify_all();
}

void U7D3D11GpuFrameRing::PublishSlot(int slotIndex)
{
    const std::lock_guard lock(m_mutex);
    if (!m_initialized || slotIndex < 0 || slotIndex >= int(m_slots.size()))
        return;
    m_ready.push_back(slotIndex);
    m_changed.notify_all();
}

bool U7D3D11GpuFrameRing::IsInitialized() const
{
    const std::lock_guard lock(m_mutex);
    return m_initialized;
}

void U7D3D11GpuFrameRing::Uninitialize()
{
    std::vector<ComPtr<ID3D11Texture2D>> slots;
    {
        const std::lock_guard lock(m_mutex);
        m_free.clear();
        m_ready.clear();
        // The textures are moved out here and released below, after m_mutex is free and under the
        // context mutex.
        slots.swap(m_slots);
        m_width = m_height = 0;
        m_initialized = false;
        m_device = nullptr;
    }
    m_changed.notify_all();
    const std::lock_guard context(U7D3D11ComposeContextMutex());
    slots.clear();
}
