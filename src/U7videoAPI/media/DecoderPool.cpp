/*
 * Keeps the open decoders in one list, ordered by last use with the oldest in front, under a
 * single mutex. New entries go to the back and used ones are moved there, so closing for lack of
 * room or for age needs to look only at the front. A background thread sleeps until the front
 * entry reaches the idle limit.
 */
#include "media/DecoderPool.h"

#include "media/U7VideoContextImpl.h"

#include <algorithm>

DecoderPool& DecoderPool::Shared()
{
    static DecoderPool pool(std::chrono::seconds(30));
    return pool;
}

// The thread starts last, as `m_closer` is declared after the members it uses, and for the same
// reason it is stopped and joined before they are destroyed.
DecoderPool::DecoderPool(Clock::duration idleLimit)
    : m_idleLimit(idleLimit), m_closer([this](const std::stop_token& stop) { CloseIdleDecoders(stop); })
{
}

void DecoderPool::Add(const Decoder& decoder, std::size_t limit)
{
    std::unique_lock lock(m_mutex);
    // The size is read again after each close, because CloseOldest lets go of the lock and others
    // may add meanwhile. `limit` must be at least 1. With 16 entries and a limit of 16, one is
    // closed and the new one makes 16 again.
    while (m_entries.size() >= limit)
        CloseOldest(lock);
    m_entries.push_back({decoder, Clock::now(), false, {}});
    m_added.notify_one();
}

void DecoderPool::Offer(const Decoder& decoder, const FileStamp& stamp)
{
    std::unique_lock lock(m_mutex);
    while (m_entries.size() >= kUsualLimit)
        CloseOldest(lock);
    m_entries.push_back({decoder, Clock::now(), true, stamp});
    m_added.notify_one();
}

DecoderPool::Decoder DecoderPool::Claim(const QString& path, const VideoParam& param)
{
    std::unique_lock lock(m_mutex);
    const auto entry = std::ranges::find_if(m_entries, [&](const Entry& candidate) {
        return candidate.offered && candidate.decoder->Path() == path && candidate.decoder->Param() == param;
    });
    if (entry == m_entries.end())
        return nullptr;
    // This copy keeps the decoder alive beyond the erase below, so that its destructor runs after
    // the unlock.
    Decoder decoder = entry->decoder;
    if (entry->stamp != FileStamp::Of(path)) {
        m_entries.erase(entry);
        // Closing joins the decoder's threads, which nobody else should have to wait for.
        lock.unlock();
        return nullptr;
    }
    entry->offered = false;
    entry->lastUse = Clock::now();
    // Moves the entry to the back and keeps the order of the rest: claiming A in A, B, C gives B,
    // C, A.
    std::rotate(entry, entry + 1, m_entries.end());
    return decoder;
}

void DecoderPool::CloseOffered()
{
    // Closed once the lock is let go, as in `CloseOldest`.
    std::vector<Decoder> closed;
    {
        const std::lock_guard lock(m_mutex);
        for (const Entry& entry : m_entries) {
            if (entry.offered)
                closed.push_back(entry.decoder);
        }
        std::erase_if(m_entries, [](const Entry& entry) { return entry.offered; });
    }
}

void DecoderPool::MarkUsed(const Decoder& decoder)
{
    const std::lock_guard lock(m_mutex);
    const auto entry = std::ranges::find(m_entries, decoder, &Entry::decoder);
    if (entry == m_entries.end())
        return;
    entry->lastUse = Clock::now();
    std::rotate(entry, entry + 1, m_entries.end());
}

void DecoderPool::Remove(const Decoder& decoder)
{
    const std::lock_guard lock(m_mutex);
    std::erase_if(m_entries, [&](const Entry& entry) { return entry.decoder == decoder; });
}

void DecoderPool::CloseUnusedSince(Clock::time_point time)
{
    std::unique_lock lock(m_mutex);
    while (!m_entries.empty() && m_entries.front().lastUse < time)
        CloseOldest(lock);
}

std::size_t DecoderPool::Size() const
{
    const std::lock_guard lock(m_mutex);
    return m_entries.size();
}

void DecoderPool::CloseIdleDecoders(const std::stop_token& stop)
{
    std::unique_lock lock(m_mutex);
    // The wait also returns true when a stop is requested while entries remain, hence the second
    // test.
    while (m_added.wait(lock, stop, [this] { return !m_entries.empty(); }) && !stop.stop_requested()) {
        const Clock::time_point due = m_entries.front().lastUse + m_idleLimit;
        if (Clock::now() >= due)
            CloseOldest(lock);
        else
            m_added.wait_until(lock, stop, due, [] { return false; });
    }
}

// Needs the lock held and the list not empty. The lock is held again on return, but iterators and
// sizes taken before the call are out of date.
void DecoderPool::CloseOldest(std::unique_lock<std::mutex>& lock)
{
    Decoder oldest = std::move(m_entries.front().decoder);
    m_entries.erase(m_entries.begin());
    // Closing joins the decoder's threads, which nobody else should have to wait for.
    lock.unlock();
    oldest.reset();
    lock.lock();
}
