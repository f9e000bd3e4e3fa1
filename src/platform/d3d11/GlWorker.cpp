#include "GlWorker.h"

#include "PlatformGlContext.h"

#include <GL/glew.h>

namespace d3d11_detail {
namespace {

/// Threads whose worker has ended, kept for the next: each runs one worker's loop at a time. They are few (a process
/// has a device or two at once) and stay until the process ends.
class Threads {
public:
    static void Run(std::function<void()> loop)
    {
        static auto* threads = new Threads;
        threads->Hand(std::move(loop));
    }

private:
    void Hand(std::function<void()> loop)
    {
        std::lock_guard lock(m_mutex);
        m_loops.push_back(std::move(loop));
        if (m_waiting >= m_loops.size()) {
            m_wake.notify_one();
            return;
        }
        // A new thread counts as waiting from here, so that it is not made twice for one loop.
        ++m_waiting;
        std::thread([this] { Serve(); }).detach();
    }

    void Serve()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return !m_loops.empty(); });
            --m_waiting;
            std::function<void()> loop = std::move(m_loops.front());
            m_loops.pop_front();
            lock.unlock();
            loop();
            loop = nullptr;
            lock.lock();
            ++m_waiting;
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_loops;
    std::size_t m_waiting = 0;
};

bool HasVersion45()
{
    GLint major = 0;
    GLint minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    return major > 4 || (major == 4 && minor >= 5);
}

} // namespace

std::unique_ptr<GlWorker> GlWorker::Start()
{
    std::unique_ptr<GlWorker> worker(new GlWorker);
    std::promise<bool> started;
    auto result = started.get_future();
    Threads::Run([raw = worker.get(), &started] { raw->Loop(started); });
    if (result.get())
        return worker;
    worker->WaitUntilEnded();
    return nullptr;
}

GlWorker::~GlWorker()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    WaitUntilEnded();
}

void GlWorker::WaitUntilEnded()
{
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [this] { return m_ended; });
}

void GlWorker::Loop(std::promise<bool>& started)
{
    m_threadId = std::this_thread::get_id();
    Serve(started);
    m_context.reset();
    std::lock_guard lock(m_mutex);
    m_ended = true;
    m_done.notify_all();
}

void GlWorker::Serve(std::promise<bool>& started)
{
    m_context = platform::GlContext::Create(nullptr);
    const bool ready = m_context && m_context->MakeCurrent() &&
                       platform::LoadGlEntryPoints([] { return glClipControl && glCreateTextures; }) &&
                       glGetString(GL_VERSION) && HasVersion45();
    if (!ready) {
        started.set_value(false);
        return;
    }
    // Row 0 of every texture and target is the top, as on Windows; the one flip of the y axis happens here.
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    started.set_value(true);

    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        if (m_queue.empty())
            break;
        std::function<void()> work = std::move(m_queue.front());
        m_queue.pop_front();
        lock.unlock();
        work();
        // What the work holds goes before anyone hears that it is done.
        work = nullptr;
        lock.lock();
        ++m_finished;
        m_done.notify_all();
    }
    lock.unlock();
    if (m_onExit)
        m_onExit();
}

void GlWorker::Run(const std::function<void()>& work)
{
    if (OnThread()) {
        work();
        return;
    }
    std::unique_lock lock(m_mutex);
    const std::uint64_t ticket = Queue(lock, [&work] { work(); });
    m_done.wait(lock, [&] { return m_finished >= ticket; });
}

void GlWorker::Post(std::function<void()> work)
{
    if (OnThread()) {
        work();
        return;
    }
    std::unique_lock lock(m_mutex);
    Queue(lock, std::move(work));
}

std::uint64_t GlWorker::Queue(std::unique_lock<std::mutex>& lock, std::function<void()> work)
{
    m_done.wait(lock, [this] { return m_queue.size() < kMostWaiting; });
    m_queue.push_back(std::move(work));
    m_wake.notify_one();
    return ++m_queued;
}

} // namespace d3d11_detail
