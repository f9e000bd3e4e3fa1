#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace test {

/// The scene's lock held by a thread of its own, as the play thread holds it for as long as it draws a frame: from
/// the constructor's return until the object dies, or at the most for `longest`, after which whatever waited for it
/// goes on, and `Held` says so.
class SceneHeld {
public:
    template <typename Lock>
    explicit SceneHeld(Lock& scene, std::chrono::milliseconds longest = std::chrono::seconds(5))
        : m_thread([this, &scene, longest] {
              const std::scoped_lock held(scene);
              std::unique_lock lock(m_mutex);
              m_state = State::Held;
              m_changed.notify_all();
              m_changed.wait_for(lock, longest, [this] { return m_state == State::Released; });
              m_state = State::Released;
          })
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_state != State::Starting; });
    }
    ~SceneHeld()
    {
        {
            const std::scoped_lock lock(m_mutex);
            m_state = State::Released;
            m_changed.notify_all();
        }
        m_thread.join();
    }
    SceneHeld(const SceneHeld&) = delete;
    SceneHeld& operator=(const SceneHeld&) = delete;

    /// False once the longest hold has run out.
    bool Held() const
    {
        const std::scoped_lock lock(m_mutex);
        return m_state == State::Held;
    }

private:
    enum class State { Starting, Held, Released };

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    State m_state = State::Starting;
    std::thread m_thread;
};

} // namespace test
