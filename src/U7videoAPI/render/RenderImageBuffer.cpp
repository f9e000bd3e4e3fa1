/*
 * Passes rendered pictures from the thread that makes them to the driver that waits for them, as
 * pixels in memory or as textures on the GPU. Pixel answers go through a queue: a push fills a
 * frame and queues it, the driver waits, then pops. Two kept frames let storage circulate instead
 * of being allocated for each picture. GPU frames go through a plain texture queue or through a
 * ring of slots that are captured, consumed and released. One mutex guards the shared state, and
 * Init must set the size before either path is of use.
 */
#include "render/RenderImageBuffer.h"

#include "foundation/SceneLock.h"
#include "render/U7D3D11ComposeDevice.h"
#include "render/U7D3D11GpuFrameRing.h"

#include <algorithm>
#include <atomic>
#include <utility>

void RenderImageBuffer::Init(int width, int height)
{
    // Shared by every buffer, so each Init in the process gets a number of its own, starting at 1.
    static std::atomic<std::uint64_t> lastFilm = 0;
    const std::lock_guard lock(m_mutex);
    // The cast comes first so that the product is computed as size_t: 1920 x 1080 gives 8,294,400
    // bytes.
    m_frameBytes = static_cast<std::size_t>(width) * height * 4;
    m_film = ++lastFilm;
    handOverOnly = false;
    transparent = false;
    lowestWithin = {};
    slowWorkMeant = false;
    sceneTurns = 0;
    m_queue.clear();
    m_popped = {};
    m_spare = {};
    m_width = width;
    m_height = height;
    m_textures.clear();
    // m_gpuExport keeps its value here, but the ring is gone until SetGpuExport builds one for the
    // new size.
    if (const auto ring = std::exchange(m_ring, {}))
        ring->Uninitialize();
}

std::uint64_t RenderImageBuffer::Film() const
{
    const std::lock_guard lock(m_mutex);
    return m_film;
}

void RenderImageBuffer::PushImageData(const void* rgba)
{
    const auto* bytes = static_cast<const std::uint8_t*>(rgba);
    const auto copy = [bytes](std::span<std::uint8_t> frame) {
        if (bytes)
            std::copy_n(bytes, frame.size(), frame.begin());
        return bytes != nullptr;
    };
    PushImageData(copy, RowOrder::TopFirst);
}

void RenderImageBuffer::PushImageData(const std::function<bool(std::span<std::uint8_t>)>& fill, RowOrder rows,
                                      const std::optional<QRect>& within)
{
    Frame frame;
    {
        const std::lock_guard lock(m_mutex);
        // Reused storage still holds an older picture, so `fill` has to write every byte or return
        // false.
        frame = std::exchange(m_spare, {});
        frame.resize(m_frameBytes);
    }
    // The storage is the play thread's alone until it is queued, so the driver is not held up meanwhile.
    const bool filled = fill(frame);
    Queue({std::move(frame), filled ? Outcome::Frame : Outcome::Failed, rows, within});
}

void RenderImageBuffer::PushNothing()
{
    Queue({{}, Outcome::Nothing, RowOrder::TopFirst, std::nullopt});
}

void RenderImageBuffer::Queue(Answer answer)
{
    // The waiting driver may destroy this buffer as soon as it wakes, so the notification stays under the lock.
    const std::lock_guard lock(m_mutex);
    m_queue.push_back(std::move(answer));
    m_pushed.notify_one();
}

bool RenderImageBuffer::WaitForImageData(std::chrono::milliseconds timeout)
{
    if (!scene_waits::MayWait(scene_waits::kPlayThread, "RenderImageBuffer::WaitForImageData"))
        return false;
    std::unique_lock lock(m_mutex);
    // An answer queued before the call ends the wait at once, and so does a failed or empty one;
    // false means the time ran out.
    return m_pushed.wait_for(lock, timeout, [this] { return !m_queue.empty(); });
}

std::optional<RenderImageBuffer::Image> RenderImageBuffer::PopImageData()
{
    const std::lock_guard lock(m_mutex);
    if (m_queue.empty())
        return std::nullopt;
    Answer answer = std::move(m_queue.front());
    m_queue.pop_front();
    if (answer.outcome == Outcome::Nothing)
        return std::nullopt;
    // The pixels handed out last time become the spare that a later push overwrites. An Image's
    // pointer therefore holds only until the next pop that yields an Image, or until Init.
    m_spare = std::exchange(m_popped, std::move(answer.pixels));
    return Image{answer.outcome == Outcome::Frame ? m_popped.data() : nullptr, answer.rows, answer.within};
}

void RenderImageBuffer::SetGpuExport(bool on)
{
    constexpr int kRingSlots = 4;
    const std::lock_guard lock(m_mutex);
    m_gpuExport = on;
    if (const auto ring = std::exchange(m_ring, {}))
        ring->Uninitialize();
    ID3D11Device* device = U7D3D11GetComposeDevice();
    if (!on || m_width < 1 || m_height < 1 || !device)
        return;
    auto ring = std::make_shared<U7D3D11GpuFrameRing>();
    // The ring is published only once initialised; otherwise IsGpuExport can be true while
    // HasGpuRing is false.
    if (ring->Initialize(device, m_width, m_height, kRingSlots))
        m_ring = std::move(ring);
}

bool RenderImageBuffer::IsGpuExport() const
{
    const std::lock_guard lock(m_mutex);
    return m_gpuExport;
}

bool RenderImageBuffer::HasGpuRing() const
{
    const std::lock_guard lock(m_mutex);
    return m_ring && m_ring->IsInitialized();
}

void RenderImageBuffer::PushGpuTexture(const U7Time& time, void* texture)
{
    const std::lock_guard lock(m_mutex);
    m_textures.emplace_back(time, texture);
}

bool RenderImageBuffer::PopGpuTexture(void** texture)
{
    const std::lock_guard lock(m_mutex);
    if (m_textures.empty() || !texture)
        return false;
    *texture = m_textures.front().second;
    m_textures.pop_front();
    return true;
}

bool RenderImageBuffer::CaptureGpuFrame(void* texture)
{
    std::shared_ptr<U7D3D11GpuFrameRing> ring;
    {
        const std::lock_guard lock(m_mutex);
        // The copied pointer keeps the ring object alive outside the lock, so capturing doesn't
        // block the pixel path.
        ring = m_ring;
    }
    if (!ring)
        return false;
    if (texture && ring->Capture(static_cast<ID3D11Texture2D*>(texture)))
        return true;
    // A null texture counts as a lost frame too, just like a failed capture.
    ring->ReportLostFrame();
    return false;
}

bool RenderImageBuffer::ConsumeGpuFrame(void** texture, int* slot)
{
    std::shared_ptr<U7D3D11GpuFrameRing> ring;
    {
        const std::lock_guard lock(m_mutex);
        ring = m_ring;
    }
    return ring && ring->Consume(texture, slot);
}

void RenderImageBuffer::ReleaseGpuSlot(int slot)
{
    std::shared_ptr<U7D3D11GpuFrameRing> ring;
    {
        const std::lock_guard lock(m_mutex);
        ring = m_ring;
    }
    if (ring)
        ring->ReleaseSlot(slot);
}
