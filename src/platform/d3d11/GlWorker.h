#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {
class GlContext;
}

namespace d3d11_detail {

/// A thread of its own with one OpenGL 4.5 context current on it, that runs what other threads hand it, one call at a
/// time. A Direct3D device owns one: OpenGL's vertex arrays and framebuffers belong to one context, and a context is
/// current on one thread, while a device is made, used and freed on several. The thread outlives the worker: it waits
/// for the next worker of the process, since a fresh thread makes the driver's first shader and first large textures
/// cost several milliseconds more.
class GlWorker {
public:
    /// Null when no OpenGL 4.5 context can be made.
    static std::unique_ptr<GlWorker> Start();
    /// Runs `onExit` on the thread, deletes the context there and waits until it is gone.
    ~GlWorker();
    GlWorker(const GlWorker&) = delete;
    GlWorker& operator=(const GlWorker&) = delete;

    /// Runs `work` on the thread and returns when it and all that was posted before it are done; on the thread
    /// itself, at once.
    void Run(const std::function<void()>& work);
    /// Hands `work` to the thread to run after what was handed to it before, and returns. Waits only while many
    /// calls are still waiting to run.
    void Post(std::function<void()> work);
    bool OnThread() const { return std::this_thread::get_id() == m_threadId; }
    /// What the worker runs before it lets the context go: the owner deletes its OpenGL objects there.
    void SetExitWork(std::function<void()> onExit) { m_onExit = std::move(onExit); }

private:
    GlWorker() = default;
    void Loop(std::promise<bool>& started);
    void Serve(std::promise<bool>& started);
    void WaitUntilEnded();
    std::uint64_t Queue(std::unique_lock<std::mutex>& lock, std::function<void()> work);

    static constexpr std::size_t kMostWaiting = 256;

    std::thread::id m_threadId;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<std::function<void()>> m_queue;
    std::uint64_t m_finished = 0;
    std::uint64_t m_queued = 0;
    bool m_stop = false;
    bool m_ended = false;
    std::function<void()> m_onExit;
    std::unique_ptr<platform::GlContext> m_context;
};

} // namespace d3d11_detail
