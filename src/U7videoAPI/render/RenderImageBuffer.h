#pragma once

#include "foundation/U7Time.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

class U7TrackClip;

/// Carries rendered frames from the play thread to the export driver, which owns it. Frames are RGBA, top row first.
/// Each has storage of its own, so the next frame can be drawn while the last one is being encoded.
class RenderImageBuffer {
public:
    /// The frame to render next. The driver writes both before its queued request and the play thread reads them.
    U7Time time;
    std::vector<U7TrackClip*> clips;

    /// Sets the frame size and discards whatever is queued.
    void Init(int width, int height);

    /// Queues a copy of a frame. Null reports a frame that could not be rendered.
    void PushImageData(const void* rgba);
    /// Waits until a frame, or the report of a failed one, is queued; false when the time ran out.
    bool WaitForImageData(std::chrono::milliseconds timeout);
    /// The oldest frame, valid until the next PopImageData or Init. Null when none is queued or that frame failed.
    const std::uint8_t* PopImageData();

private:
    using Frame = std::vector<std::uint8_t>;

    std::mutex m_mutex;
    std::condition_variable m_pushed;
    std::size_t m_frameBytes = 0;
    std::deque<Frame> m_queue;
    Frame m_popped;
    Frame m_spare;
};
