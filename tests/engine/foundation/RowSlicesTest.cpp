/*
 * Checks how RowSlices shares rows out among its helpers and the calling thread. Both tests record
 * what the callback sees under a mutex and read it unlocked after Run, so they rely on Run
 * returning only once its slices are done.
 */
#include "foundation/RowSlices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

struct Slicing {
    int helpers;
    int rows;
    int step;
};

class EverySlicing : public testing::TestWithParam<Slicing> {};

// Includes no helpers, a last step cut short (7 rows by 2), and fewer steps than threads: 2 rows
// by 2 give one step for four threads.
INSTANTIATE_TEST_SUITE_P(RowSlices, EverySlicing,
                         testing::Values(Slicing{0, 7, 1}, Slicing{3, 1080, 2}, Slicing{3, 6, 2}, Slicing{3, 2, 2},
                                         Slicing{5, 7, 2}, Slicing{2, 1, 4}));

TEST_P(EverySlicing, EachRowIsWorkedOnceInEveryRoundAndASliceBeginsAtAStep)
{
    const auto [helpers, rows, step] = GetParam();
    RowSlices slices(helpers);
    // Reusing one object shows whether a round leaves anything behind that upsets the next.
    for (int round = 0; round < 50; ++round) {
        std::mutex mutex;
        std::vector<int> times(static_cast<std::size_t>(rows));
        std::vector<int> begins;
        slices.Run(rows, step, [&](int begin, int end) {
            const std::scoped_lock lock(mutex);
            begins.push_back(begin);
            for (int row = begin; row < end; ++row)
                ++times[static_cast<std::size_t>(row)];
        });
        ASSERT_EQ(std::ranges::count(times, 1), rows) << "round " << round;
        EXPECT_TRUE(std::ranges::all_of(begins, [&](int begin) { return begin % step == 0; }));
    }
}

TEST(RowSlices, TheSlicesRunOnTheHelpersAtTheSameTime)
{
    RowSlices slices(3);
    std::mutex mutex;
    std::set<std::thread::id> threads;
    int waiting = 0;
    std::condition_variable allThere;
    // Eight rows by 2 make four steps, one for each of three helpers and the caller. Waiting
    // releases the mutex so the others can enter, and the time limit turns a missing slice into a
    // failure instead of a hang.
    slices.Run(8, 2, [&](int, int) {
        std::unique_lock lock(mutex);
        threads.insert(std::this_thread::get_id());
        ++waiting;
        allThere.notify_all();
        // Only slices that run side by side all get here.
        EXPECT_TRUE(allThere.wait_for(lock, std::chrono::seconds(10), [&] { return waiting == 4; }));
    });
    EXPECT_EQ(threads.size(), 4U);
    EXPECT_TRUE(threads.contains(std::this_thread::get_id()));
}

} // namespace
