#pragma once

#include "clips/FrameDecodes.h"
#include "playback/U7PlayThread.h"
#include "support/Wait.h"

#include <chrono>
#include <thread>

namespace test {

/// While it lives, every frame that the play thread draws (playback, previews, stills) takes `each` longer, as a frame
/// of a heavy draft on a slow machine does; the time is spent where a frame decodes its media.
class SlowFrames {
public:
    explicit SlowFrames(std::chrono::milliseconds each = std::chrono::seconds(10)) { FrameDecodes::SetTestDelay(each); }
    ~SlowFrames() { FrameDecodes::SetTestDelay({}); }
    SlowFrames(const SlowFrames&) = delete;
    SlowFrames& operator=(const SlowFrames&) = delete;

    /// Waits until the thread has begun a frame; false when it has not within a few seconds.
    static bool Begun(const U7PlayThread& thread)
    {
        if (!WaitUntil([&] { return thread.IsUserMediaBusy(); }))
            return false;
        // It tells no one where in the frame it is: a moment later it is well into the slow part.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return thread.IsUserMediaBusy();
    }
};

} // namespace test
