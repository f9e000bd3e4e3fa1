/*
 * Checks that a thread entering the wait is let through once no hold is left, or once its stop
 * token is triggered. Each test runs the wait on a real thread and watches an atomic flag set
 * right after it, with short sleeps giving a wrong pass time to show.
 */
#include "foundation/BackgroundWorkHold.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

using namespace std::chrono_literals;

namespace {

/// A worker that passes the hold once; whether it has.
class Worker {
public:
    Worker() : m_thread([this](const std::stop_token& stop) { Run(stop); }) {}

    bool Passed() const { return m_passed; }
    /// Whether it passes within a second.
    bool Passes() const
    {
        // Polls 100 times at 10 ms and returns early once the flag is set, so only a failure costs
        // the full second.
        for (int tick = 0; tick < 100 && !m_passed; ++tick)
            std::this_thread::sleep_for(10ms);
        return m_passed;
    }
    void Stop() { m_thread.request_stop(); }

private:
    void Run(const std::stop_token& stop)
    {
        BackgroundWorkHold::WaitWhileActive(stop);
        m_passed = true;
    }

    // Declared before the thread, so it is initialised before Run can write it and outlives the
    // join in the jthread's destructor.
    std::atomic<bool> m_passed = false;
    std::jthread m_thread;
};

} // namespace

TEST(BackgroundWorkHold, WorkWaitsUntilTheLastOfOverlappingHoldsEnds)
{
    std::optional<BackgroundWorkHold> first(std::in_place);
    std::optional<BackgroundWorkHold> second(std::in_place);
    Worker worker;
    std::this_thread::sleep_for(50ms);
    first.reset();
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(worker.Passed());
    EXPECT_TRUE(BackgroundWorkHold::Active());
    second.reset();
    EXPECT_FALSE(BackgroundWorkHold::Active());
    EXPECT_TRUE(worker.Passes());
}

TEST(BackgroundWorkHold, WorkGoesOnAtOnceWithoutAHoldAndWhenItIsStopped)
{
    EXPECT_TRUE(Worker().Passes());
    const BackgroundWorkHold hold;
    Worker stopped;
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(stopped.Passed());
    stopped.Stop();
    EXPECT_TRUE(stopped.Passes());
}
