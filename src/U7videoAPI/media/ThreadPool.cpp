/*
 * Workers share one queue under a mutex and sleep until a job or a stop comes.
 */
#include "media/ThreadPool.h"

ThreadPool::ThreadPool(int workers)
{
    for (int index = 0; index < workers; ++index)
        m_workers.emplace_back([this](const std::stop_token& stop) { Work(stop); });
}

ThreadPool::~ThreadPool()
{
    // All at once, or one worker would start new jobs while another is being joined.
    for (std::jthread& worker : m_workers)
        worker.request_stop();
}

std::future<void> ThreadPool::submit(std::function<void()> job)
{
    const std::lock_guard lock(m_mutex);
    // Notifying before the job is queued loses nothing, as a woken worker cannot look until the
    // lock is free.
    m_submitted.notify_one();
    return m_jobs.emplace_back(std::move(job)).get_future();
}

void ThreadPool::Work(const std::stop_token& stop)
{
    std::unique_lock lock(m_mutex);
    while (m_submitted.wait(lock, stop, [this] { return !m_jobs.empty(); }) && !stop.stop_requested()) {
        std::packaged_task<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        // Jobs run unlocked, so others can submit and start jobs meanwhile.
        lock.unlock();
        job();
        lock.lock();
    }
}
