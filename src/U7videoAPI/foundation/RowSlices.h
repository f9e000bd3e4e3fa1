#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

/// Shares one piece of work over the rows of a picture between a few threads of its own and the caller's, and returns
/// when every slice is done. Made, run and destroyed by one thread; its destruction asks its threads to stop and joins
/// them.
class RowSlices {
public:
    /// The work for the rows from `begin` up to `end`.
    using Work = std::function<void(int begin, int end)>;

    /// `helpers` threads besides the caller's; with none, everything runs on the caller's thread.
    explicit RowSlices(int helpers);
    ~RowSlices();
    RowSlices(const RowSlices&) = delete;
    RowSlices& operator=(const RowSlices&) = delete;

    /// As many helpers as suit the work of one frame on this machine, which also runs other stages meanwhile.
    static int HelpersForFrames();

    /// Calls `work` once for each slice of the rows 0 up to `rows`, all at the same time. Every slice begins at a
    /// multiple of `step` rows, so that rows taken in pairs stay together.
    void Run(int rows, int step, const Work& work);

private:
    void Help(int slice, const std::stop_token& stop);

    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    const Work* m_work = nullptr;
    int m_rows = 0;
    int m_step = 1;
    int m_slices = 1;
    std::uint64_t m_round = 0;
    int m_unfinished = 0;
    /// Last: the threads end before what they use.
    std::vector<std::jthread> m_helpers;
};
