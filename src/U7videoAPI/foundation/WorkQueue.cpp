#include "foundation/WorkQueue.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QtDebug>

#include <algorithm>
#include <exception>
#include <utility>

namespace {
/// Whether the waits of the work that this thread runs for a queue were aborted.
thread_local const std::atomic<bool>* t_waitsAborted = nullptr;
} // namespace

WorkQueue::WorkQueue(int threads, QObject* parent)
    : QObject(parent), m_maxThreads(static_cast<std::size_t>(std::max(threads, 1)))
{
}

WorkQueue::~WorkQueue()
{
    std::deque<std::function<void()>> dropped;
    {
        const std::scoped_lock lock(m_mutex);
        m_ending = true;
        dropped.swap(m_waiting);
        // All at once, or one thread would start new work while another is being joined.
        for (std::jthread& thread : m_threads)
            thread.request_stop();
    }
    m_threads.clear();
}

void WorkQueue::Run(std::function<void()> work)
{
    // Joined after the lock: a thread that has left may still be letting go of what its work held.
    std::vector<std::jthread> left;
    const std::scoped_lock lock(m_mutex);
    if (m_ending)
        return;
    for (const std::thread::id id : std::exchange(m_left, {})) {
        const auto found = std::find_if(m_threads.begin(), m_threads.end(),
                                        [id](const auto& thread) { return thread.get_id() == id; });
        left.push_back(std::move(*found));
        m_threads.erase(found);
    }
    m_waiting.push_back(std::move(work));
    AddThreadIfNeeded();
    m_arrived.notify_one();
}

void WorkQueue::AddThreadIfNeeded()
{
    if (m_idleThreads < m_waiting.size() && m_threads.size() - m_left.size() < m_maxThreads)
        m_threads.emplace_back([this](const std::stop_token& stop) { Serve(stop); });
}

void WorkQueue::DropWaiting()
{
    // What the work holds is let go of after the lock.
    std::deque<std::function<void()>> dropped;
    {
        const std::scoped_lock lock(m_mutex);
        dropped.swap(m_waiting);
    }
    m_finished.notify_all();
}

void WorkQueue::WaitForIdle()
{
    std::unique_lock lock(m_mutex);
    m_finished.wait(lock, [this] { return m_waiting.empty() && m_running == 0; });
}

void WorkQueue::AbortRunningWaits()
{
    const std::scoped_lock lock(m_mutex);
    // Leaving its event loops is what a thread that is told to quit does; a thread object is listed only while its
    // thread runs work, so it is alive here.
    for (const Running& running : m_runningThreads) {
        running.aborted->store(true);
        running.thread->exit(-1);
    }
}

bool WorkQueue::RunningWaitsAborted()
{
    return t_waitsAborted && t_waitsAborted->load();
}

void WorkQueue::Serve(const std::stop_token& stop)
{
    QThread* const self = QThread::currentThread();
    // Work may wait for a reply in an event loop of its own and time it out with a timer started before that loop
    // runs, which needs the thread's event dispatcher from the start; making a loop makes the dispatcher.
    if (QCoreApplication::instance()) {
        const QEventLoop dispatcher;
    }
    std::unique_lock lock(m_mutex);
    while (true) {
        ++m_idleThreads;
        const bool arrived = m_arrived.wait(lock, stop, [this] { return !m_waiting.empty(); });
        --m_idleThreads;
        if (!arrived || stop.stop_requested())
            return;
        std::function<void()> work = std::move(m_waiting.front());
        m_waiting.pop_front();
        ++m_running;
        std::atomic<bool> aborted = false;
        m_runningThreads.push_back({self, &aborted});
        t_waitsAborted = &aborted;
        lock.unlock();
        try {
            work();
        } catch (const std::exception& error) {
            qWarning("WorkQueue: work ended by an exception: %s", error.what());
        } catch (...) {
            qWarning("WorkQueue: work ended by an exception");
        }
        work = nullptr;
        lock.lock();
        t_waitsAborted = nullptr;
        std::erase_if(m_runningThreads, [self](const Running& running) { return running.thread == self; });
        --m_running;
        m_finished.notify_all();
        // Qt keeps a thread that was told to quit quitting: each later event loop of it would end at once. Only a
        // fresh thread waits as usual, so this one leaves, and a fresh one takes the work that has come meanwhile.
        if (aborted) {
            m_left.push_back(std::this_thread::get_id());
            if (!m_ending && !stop.stop_requested())
                AddThreadIfNeeded();
            return;
        }
    }
}
