#pragma once

#include "compositor/FrameComposer.h"
#include "support/Draft.h"
#include "support/Wait.h"

#include <chrono>
#include <thread>

namespace test {

/// While it lives, each clip that a frame draws, or each video frame that it uploads, takes `each` longer, under the
/// scene's hold.
class SlowComposition {
public:
    enum class What { Clips, Uploads };

    explicit SlowComposition(std::chrono::milliseconds each, What what = What::Clips)
    {
        Set(what == What::Clips ? each : std::chrono::milliseconds(0),
            what == What::Uploads ? each : std::chrono::milliseconds(0));
    }
    ~SlowComposition() { Set({}, {}); }
    SlowComposition(const SlowComposition&) = delete;
    SlowComposition& operator=(const SlowComposition&) = delete;

private:
    static void Set(std::chrono::milliseconds perClip, std::chrono::milliseconds perUpload)
    {
        FrameComposer::SetTestDelay(perClip);
        FrameComposer::SetTestUploadDelay(perUpload);
    }
};

/// The time since `began`, in whole milliseconds.
inline std::chrono::milliseconds Since(std::chrono::steady_clock::time_point began)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
}

/// Waits until another thread holds the draft's scene for longer than a gathering does: the play thread draws a clip.
/// False when none does within a few seconds.
inline bool DrawingAClip(const Draft& draft)
{
    const auto heldByAnother = [&] {
        if (!draft->Mutex().try_lock())
            return true;
        draft->Mutex().unlock();
        return false;
    };
    return WaitUntil([&] {
        if (!heldByAnother())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return heldByAnother();
    });
}

} // namespace test
