/*
 * Keeps a short queue of decoded results between a worker thread and its owner. Run fills the
 * queue while decoding ahead is wanted and there is room; Next takes the oldest result or, with
 * nothing queued or coming, decodes on the spot. The mutex guards the queue, its byte count and
 * the flags but is released during a decode, when m_decoding keeps the other thread away from the
 * decoder.
 */
#include "media/AheadDecoder.h"

#include <utility>

namespace {

std::size_t BytesOf(const DecodedFrame& frame)
{
    std::size_t bytes = 0;
    if (frame.pixels) {
        for (const AVBufferRef* buffer : frame.pixels->buf)
            bytes += buffer ? buffer->size : 0;
    }
    return bytes;
}

} // namespace

AheadDecoder::AheadDecoder(Decode decode) : m_decode(std::move(decode)) {}

AheadDecoder::~AheadDecoder()
{
    if (!m_thread.joinable())
        return;
    m_thread.request_stop();
    m_thread.join();
}

void AheadDecoder::Start()
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_wanted)
            return;
        m_wanted = true;
    }
    m_changed.notify_all();
    if (!m_thread.joinable())
        m_thread = std::jthread([this](const std::stop_token& stop) { Run(stop); });
}

void AheadDecoder::Pause()
{
    std::unique_lock lock(m_mutex);
    m_wanted = false;
    // Ends with the decode in progress, which always returns.
    m_changed.wait(lock, [this] { return !m_decoding; });
}

void AheadDecoder::Flush()
{
    Pause();
    // The thread cannot begin another decode between Pause and this lock, because m_wanted is
    // already false.
    const std::lock_guard lock(m_mutex);
    m_results.clear();
    m_bytes = 0;
    m_ended = false;
}

AheadDecoder::Result AheadDecoder::Next()
{
    std::unique_lock lock(m_mutex);
    // While the thread decodes ahead, the next result is the one it is working on, or about to begin.
    m_changed.wait(lock, [this] { return !m_results.empty() || (!IsDecodingAhead() && !m_decoding); });
    if (!m_results.empty()) {
        Result result = std::move(m_results.front());
        m_results.pop_front();
        m_bytes -= BytesOf(result.frame);
        lock.unlock();
        m_changed.notify_all();
        return result;
    }
    m_decoding = true;
    lock.unlock();
    Result result = m_decode();
    lock.lock();
    m_decoding = false;
    lock.unlock();
    m_changed.notify_all();
    return result;
}

bool AheadDecoder::IsRunning() const
{
    const std::lock_guard lock(m_mutex);
    return IsDecodingAhead();
}

bool AheadDecoder::HasRoom() const
{
    // Checked before a decode whose size is not yet known, so the last frame may exceed the bound:
    // 40 MiB queued still admits one of 20.
    return m_results.size() < kMostFrames && m_bytes < kMostBytes;
}

void AheadDecoder::Run(const std::stop_token& stop)
{
    std::unique_lock lock(m_mutex);
    while (m_changed.wait(lock, stop, [this] { return IsDecodingAhead() && !m_decoding && HasRoom(); })) {
        m_decoding = true;
        lock.unlock();
        Result result = m_decode();
        lock.lock();
        m_decoding = false;
        // The size and the last flag must be read before the result is moved into the queue.
        m_bytes += BytesOf(result.frame);
        m_ended = result.last;
        m_results.push_back(std::move(result));
        m_changed.notify_all();
    }
}
