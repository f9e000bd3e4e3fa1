#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

/// One stage of a pipeline: a thread that runs jobs in order. A full queue holds up whoever feeds it, which bounds the
/// memory in flight. After the first job that fails, the rest are dropped. Destruction drops what has not begun.
class PipelineStage {
public:
    using Job = std::function<bool()>;

    explicit PipelineStage(std::size_t capacity);

    /// False when an earlier job has failed. On a thread that holds a scene's lock it does not wait for room: a job
    /// that finds none fails there and then, as the jobs after it would.
    bool Post(Job job);
    /// Waits until every job has run; false when one has failed, and at once on a thread that holds a scene's lock.
    bool Drain();

private:
    void Run(const std::stop_token& stop);

    const std::size_t m_capacity;
    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    /// The job that is running stays at the front.
    std::deque<Job> m_jobs;
    bool m_failed = false;
    std::jthread m_thread;
};
