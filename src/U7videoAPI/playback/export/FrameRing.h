#pragma once

#include "foundation/ffmpeg/Handles.h"

#include <vector>

/// Hands out the same few frames in turn, since mapping fresh memory for each costs as much as converting it.
/// Its size must exceed the number of frames that are in use at once. One thread at a time.
class FrameRing {
public:
    explicit FrameRing(std::size_t size) : m_frames(size) {}

    /// A writable frame, which `make` creates on the first round; null on failure.
    AVFrame* Next(const auto& make)
    {
        u7video::av::FramePtr& frame = m_frames[m_next++ % m_frames.size()];
        // An encoder may still hold the frame's buffers.
        if (!frame || !av_frame_is_writable(frame.get()))
            frame = make();
        return frame.get();
    }

private:
    std::vector<u7video::av::FramePtr> m_frames;
    std::size_t m_next = 0;
};
