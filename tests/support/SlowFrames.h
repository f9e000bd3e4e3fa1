#pragma once

#include "foundation/SceneLock.h"
#include "playback/U7PlayWorker.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace test {

/// While it lives, every frame that the play thread composes (playback, previews, stills) takes `each`, as a frame of
/// a heavy draft on a slow machine does, or until the object dies, whichever comes first.
class SlowFrames {
public:
    explicit SlowFrames(std::chrono::milliseconds each = std::chrono::seconds(10)) : m_state(std::make_shared<State>())
    {
        U7PlayWorker::SetComposingStandIn([state = m_state, each] {
            const bool underTheLock = SceneLock::AnyHeldByThisThread();
            std::unique_lock lock(state->mutex);
            ++state->begun;
            state->underTheLock |= underTheLock;
            state->changed.notify_all();
            state->changed.wait_for(lock, each, [&] { return state->over; });
        });
    }
    ~SlowFrames()
    {
        U7PlayWorker::SetComposingStandIn({});
        const std::scoped_lock lock(m_state->mutex);
        m_state->over = true;
        m_state->changed.notify_all();
    }
    SlowFrames(const SlowFrames&) = delete;
    SlowFrames& operator=(const SlowFrames&) = delete;

    /// Waits until a frame has begun to be composed since the object was made; false when none has within `longest`.
    bool Begun(std::chrono::milliseconds longest = std::chrono::seconds(10)) const
    {
        std::unique_lock lock(m_state->mutex);
        return m_state->changed.wait_for(lock, longest, [&] { return m_state->begun > 0; });
    }

    /// Whether a frame was composed while its thread held a scene's lock, which an edit then waits for.
    bool ComposedUnderTheSceneLock() const
    {
        const std::scoped_lock lock(m_state->mutex);
        return m_state->underTheLock;
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        int begun = 0;
        bool underTheLock = false;
        bool over = false;
    };
    std::shared_ptr<State> m_state;
};

} // namespace test
