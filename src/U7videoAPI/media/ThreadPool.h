#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

/// Runs jobs first in, first out on a fixed number of threads. Destroying it waits for the running jobs and drops
/// the queued ones.
class ThreadPool {
public:
    explicit ThreadPool(int workers);
    ~ThreadPool();

    /// An exception ends only its job, and is kept in the future.
    std::future<void> submit(std::function<void()> job);

private:
    void Work(const std::stop_token& stop);

    std::mutex m_mutex;
    std::condition_variable_any m_submitted;
    std::deque<std::packaged_task<void()>> m_jobs;
    std::vector<std::jthread> m_workers;
};
