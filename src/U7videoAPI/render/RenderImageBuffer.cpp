#include "render/RenderImageBuffer.h"

#include <utility>

void RenderImageBuffer::Init(int width, int height)
{
    const std::lock_guard lock(m_mutex);
    m_frameBytes = static_cast<std::size_t>(width) * height * 4;
    m_queue.clear();
    m_popped = {};
    m_spare = {};
}

void RenderImageBuffer::PushImageData(const void* rgba)
{
    // The waiting driver may destroy this buffer as soon as it wakes, so the notification stays under the lock.
    const std::lock_guard lock(m_mutex);
    Frame& frame = m_queue.emplace_back(std::exchange(m_spare, {}));
    const auto* bytes = static_cast<const std::uint8_t*>(rgba);
    frame.assign(bytes, bytes + (bytes ? m_frameBytes : 0));
    m_pushed.notify_one();
}

bool RenderImageBuffer::WaitForImageData(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    return m_pushed.wait_for(lock, timeout, [this] { return !m_queue.empty(); });
}

const std::uint8_t* RenderImageBuffer::PopImageData()
{
    const std::lock_guard lock(m_mutex);
    if (m_queue.empty())
        return nullptr;
    m_spare = std::exchange(m_popped, std::move(m_queue.front()));
    m_queue.pop_front();
    return m_popped.empty() ? nullptr : m_popped.data();
}
