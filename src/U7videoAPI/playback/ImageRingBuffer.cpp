/*
 * Keeps the frames in one block of memory, with their times in a parallel list under the same slot
 * numbers. The position of the oldest frame and the count describe the whole state; both change
 * only under the mutex, and slots are reckoned from them. Pushing copies the pixels in, while
 * popping and finding hand out pointers into the block. The mutex is not recursive, so code that
 * holds it must not call the size queries, which lock it themselves.
 */
#include "playback/ImageRingBuffer.h"

#include "foundation/SceneLock.h"

#include <cstring>

ImageRingBuffer::ImageRingBuffer(std::size_t capacity, std::size_t frameSize)
    : m_frameSize(frameSize), m_times(capacity), m_data(capacity * frameSize)
{
}

bool ImageRingBuffer::Push(const U7Time& time, const std::uint8_t* frame)
{
    // The block is empty when the capacity or the frame size is 0. Returning here also keeps the
    // slot calculation from dividing by a capacity of 0.
    if (!frame || m_data.empty())
        return false;
    const std::lock_guard lock(m_mutex);
    // The slot is taken before the tail moves. In a full ring of 3 with the tail at 1, it is (1 +
    // 3) % 3 = 1, the oldest frame's own slot, and the tail then moves on to 2.
    const std::size_t slot = Slot(m_count);
    const bool overwrites = m_count == m_times.size();
    if (overwrites)
        m_tail = Slot(1);
    else
        ++m_count;
    m_times[slot] = time;
    // Copied under the lock, so that no reader finds the new time beside the old pixels.
    std::memcpy(&m_data[slot * m_frameSize], frame, m_frameSize);
    m_pushed.notify_all();
    return overwrites;
}

bool ImageRingBuffer::Pop(U7Time& time, const std::uint8_t*& frame)
{
    const std::lock_guard lock(m_mutex);
    if (m_count == 0)
        return false;
    time = m_times[m_tail];
    // The pixels are not copied, and the slot counts as free from here on. After a pop from a full
    // ring, the very next push writes to it.
    frame = &m_data[m_tail * m_frameSize];
    m_tail = Slot(1);
    --m_count;
    return true;
}

bool ImageRingBuffer::PeekOldest(U7Time& time) const
{
    const std::lock_guard lock(m_mutex);
    if (m_count > 0)
        time = m_times[m_tail];
    return m_count > 0;
}

bool ImageRingBuffer::PeekNewest(U7Time& time) const
{
    const std::lock_guard lock(m_mutex);
    if (m_count > 0)
        time = m_times[Slot(m_count - 1)];
    return m_count > 0;
}

bool ImageRingBuffer::Find(const U7Time& time, const std::uint8_t*& frame) const
{
    const std::lock_guard lock(m_mutex);
    // Searches from the oldest frame on, so the older of two equal times is found. The frame stays
    // in the ring.
    for (std::size_t n = 0; n < m_count; ++n) {
        if (m_times[Slot(n)] == time) {
            frame = &m_data[Slot(n) * m_frameSize];
            return true;
        }
    }
    return false;
}

void ImageRingBuffer::Clear()
{
    const std::lock_guard lock(m_mutex);
    // The pixels stay where they are; only the bookkeeping is reset, and the next push starts at
    // slot 0.
    m_tail = m_count = 0;
}

bool ImageRingBuffer::IsEmpty() const
{
    return Size() == 0;
}

bool ImageRingBuffer::IsFull() const
{
    // The capacity is fixed at construction and can be read without the lock.
    return Size() == m_times.size();
}

std::size_t ImageRingBuffer::Size() const
{
    const std::lock_guard lock(m_mutex);
    return m_count;
}

bool ImageRingBuffer::WaitForFrame(std::chrono::milliseconds timeout) const
{
    // Where this thread may not wait, the answer is false at once, even if the ring holds a frame.
    if (!scene_waits::MayWait(scene_waits::kPlayThread, "ImageRingBuffer::WaitForFrame"))
        return false;
    std::unique_lock lock(m_mutex);
    // The condition is tested before the wait and after each wake-up, so a frame already there
    // returns at once and a spurious wake-up does not count as one.
    return m_pushed.wait_for(lock, timeout, [this] { return m_count > 0; });
}
