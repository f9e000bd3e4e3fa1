#include "foundation/RowSlices.h"

#include <algorithm>

namespace {

/// More threads than this gain little on a frame, whose rows take about a millisecond on one, and the encoder and
/// the drawing want the other cores.
constexpr int kMostThreadsForAFrame = 4;

/// The rows of one slice of `slices`, each beginning at a multiple of `step`.
std::pair<int, int> SliceOf(int slice, int slices, int rows, int step)
{
    const int units = (rows + step - 1) / step;
    const auto start = [&](int index) { return std::min(rows, units * index / slices * step); };
    return {start(slice), start(slice + 1)};
}

} // namespace

RowSlices::RowSlices(int helpers)
{
    m_helpers.reserve(static_cast<std::size_t>(std::max(helpers, 0)));
    for (int helper = 0; helper < helpers; ++helper)
        m_helpers.emplace_back([this, slice = helper + 1](const std::stop_token& stop) { Help(slice, stop); });
}

// Each helper is asked to stop and joined; a stop wakes it where it waits.
RowSlices::~RowSlices() = default;

int RowSlices::HelpersForFrames()
{
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores, 1, kMostThreadsForAFrame) - 1;
}

void RowSlices::Run(int rows, int step, const Work& work)
{
    if (rows <= 0)
        return;
    const int slices = static_cast<int>(m_helpers.size()) + 1;
    if (slices == 1) {
        work(0, rows);
        return;
    }
    {
        const std::scoped_lock lock(m_mutex);
        m_work = &work;
        m_rows = rows;
        m_step = std::max(step, 1);
        m_slices = slices;
        m_unfinished = slices - 1;
        ++m_round;
    }
    m_changed.notify_all();
    if (const auto [begin, end] = SliceOf(0, slices, rows, std::max(step, 1)); begin < end)
        work(begin, end);
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_unfinished == 0; });
    m_work = nullptr;
}

void RowSlices::Help(int slice, const std::stop_token& stop)
{
    std::uint64_t done = 0;
    std::unique_lock lock(m_mutex);
    while (m_changed.wait(lock, stop, [&] { return m_round != done; })) {
        done = m_round;
        const Work& work = *m_work;
        const auto [begin, end] = SliceOf(slice, m_slices, m_rows, m_step);
        lock.unlock();
        if (begin < end)
            work(begin, end);
        lock.lock();
        if (--m_unfinished == 0)
            m_changed.notify_all();
    }
}
