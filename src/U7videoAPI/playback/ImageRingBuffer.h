#pragma once

#include "foundation/U7Time.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

/// Hands rendered still frames from the play thread to a consumer on another thread: a ring of
/// equally sized, time-stamped frames. The producer never blocks; a full ring drops its oldest.
/// A frame pointer handed out points into the ring and holds until a push reuses that slot.
class ImageRingBuffer {
public:
    ImageRingBuffer(std::size_t capacity, std::size_t frameSize);

    /// The bytes that `Push` reads from its frame.
    std::size_t FrameSize() const { return m_frameSize; }

    /// Copies the frame in. True when that overwrote the oldest one.
    bool Push(const U7Time& time, const std::uint8_t* frame);
    bool Pop(U7Time& time, const std::uint8_t*& frame);
    bool PeekOldest(U7Time& time) const;
    bool PeekNewest(U7Time& time) const;
    /// The oldest frame stored with that frame number.
    bool Find(const U7Time& time, const std::uint8_t*& frame) const;
    void Clear();

    bool IsEmpty() const;
    bool IsFull() const;
    std::size_t Size() const;
    /// False when the ring is still empty after the timeout.
    bool WaitForFrame(std::chrono::milliseconds timeout) const;

private:
    /// The slot of the n-th oldest frame.
    std::size_t Slot(std::size_t n) const { return (m_tail + n) % m_times.size(); }

    const std::size_t m_frameSize;
    std::vector<U7Time> m_times;
    std::vector<std::uint8_t> m_data;
    std::size_t m_tail = 0;
    std::size_t m_count = 0;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_pushed;
};
