#include "playback/export/PipelineStage.h"

#include "foundation/SceneLock.h"

PipelineStage::PipelineStage(std::size_t capacity)
    : m_capacity(capacity), m_thread([this](const std::stop_token& stop) { Run(stop); })
{
}

bool PipelineStage::Post(Job job)
{
    const bool mayWait = scene_waits::MayWait(scene_waits::kExportThreads, "PipelineStage::Post");
    std::unique_lock lock(m_mutex);
    const auto room = [this] { return m_jobs.size() < m_capacity; };
    // A thread that holds a scene does not wait for room. Nor does its job go beyond the bound, which holds what is in
    // flight, and which callers count on to write again into what they handed over before: the job fails instead.
    if (!mayWait && !room())
        m_failed = true;
    if (mayWait)
        m_changed.wait(lock, room);
    if (m_failed)
        return false;
    m_jobs.push_back(std::move(job));
    m_changed.notify_all();
    return true;
}

bool PipelineStage::Drain()
{
    // A thread that holds a scene cannot wait for the jobs, so it cannot know them done.
    if (!scene_waits::MayWait(scene_waits::kExportThreads, "PipelineStage::Drain"))
        return false;
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_jobs.empty(); });
    return !m_failed;
}

void PipelineStage::Run(const std::stop_token& stop)
{
    std::unique_lock lock(m_mutex);
    while (m_changed.wait(lock, stop, [this] { return !m_jobs.empty(); }) && !stop.stop_requested()) {
        const Job job = std::move(m_jobs.front());
        lock.unlock();
        const bool done = job();
        lock.lock();
        m_jobs.pop_front();
        if (!done) {
            m_failed = true;
            m_jobs.clear();
        }
        m_changed.notify_all();
    }
}
