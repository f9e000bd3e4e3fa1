/*
 * Runs polls against a loop of real timers, with shortened limits, to check when a poll gives up.
 * Each test starts jobs whose ask callback counts calls and whose expiry callback records the
 * time, then lets events run and compares that time with the limit. The limits live in shared
 * static settings, so the fixture sets them before each test body.
 */
#include "kit/CloudJob.h"

#include "support/Wait.h"

#include <QObject>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>

using namespace std::chrono_literals;
using namespace test;

namespace {

using Clock = std::chrono::steady_clock;

/// The limits of a test's length, restored afterwards; the polls ask every 50 ms.
class CloudPollLimits : public testing::Test {
protected:
    // The long limit leaves room for the checks made between the two: the short job ends near 400
    // ms, and 400 ms plus 200 ms of further events reach about 1000 ms, well under 2000 ms.
    static constexpr auto kShort = 400ms;
    static constexpr auto kLong = 2000ms;

    void SetUp() override
    {
        CloudJobTimes::Set(CloudJobTimes::EffectPoll, 50ms);
        CloudJobTimes::Set(CloudJobTimes::PollLimit, kShort);
        CloudJobTimes::Set(CloudJobTimes::LongPollLimit, kLong);
    }
    void TearDown() override { CloudJobTimes::Reset(); }

    /// A job whose service answers "still running" for ever.
    struct Job {
        Job(QObject* owner, CloudJobTimes::Wait limit) : poll(owner, limit) {}
        void Start(std::function<void()> onAsk = {})
        {
            // Both callbacks capture this, so a started job must stay where it is in memory.
            poll.Start(
                CloudJobTimes::EffectPoll,
                [this, onAsk] {
                    ++asks;
                    if (onAsk)
                        onAsk();
                    // False keeps the poll going, so here only the limit ends it.
                    return false;
                },
                [this] { expiredAt = Clock::now(); });
        }
        CloudPoll poll;
        int asks = 0;
        std::optional<Clock::time_point> expiredAt;
    };

    QObject owner;
};

TEST_F(CloudPollLimits, AJobOnTheLongRowGoesOnPastTheShortLimitAndStillEndsAtItsOwn)
{
    Job shortJob(&owner, CloudJobTimes::PollLimit);
    Job longJob(&owner, CloudJobTimes::LongPollLimit);
    // Taken before either start, so the measured spans cannot come out shorter than the polls'
    // own.
    const auto start = Clock::now();
    shortJob.Start();
    longJob.Start();

    ASSERT_TRUE(WaitUntil([&] { return shortJob.expiredAt.has_value(); }, 10s));
    EXPECT_GE(*shortJob.expiredAt - start, kShort);
    EXPECT_FALSE(shortJob.poll.Running());
    // Well past the short limit, the long job is still asked about.
    RunEventsFor(kShort);
    EXPECT_TRUE(longJob.poll.Running());
    EXPECT_FALSE(longJob.expiredAt);
    const int asks = longJob.asks;
    RunEventsFor(200ms);
    EXPECT_GT(longJob.asks, asks);

    ASSERT_TRUE(WaitUntil([&] { return longJob.expiredAt.has_value(); }, 20s));
    EXPECT_GE(*longJob.expiredAt - start, kLong);
    EXPECT_FALSE(longJob.poll.Running());
    // Given up means nothing more is asked.
    const int final = longJob.asks;
    RunEventsFor(200ms);
    EXPECT_EQ(longJob.asks, final);
}

TEST_F(CloudPollLimits, ProgressStartsTheLimitAgainAndAJobThatStopsProgressingStillEnds)
{
    Job job(&owner, CloudJobTimes::PollLimit);
    const auto start = Clock::now();
    const auto progressing = 3 * kShort;
    Clock::time_point lastProgress = start;
    job.Start([&] {
        if (Clock::now() - start < progressing) {
            // Noted before the limit restarts, which keeps the final lower bound valid.
            lastProgress = Clock::now();
            job.poll.Progressed();
        }
    });

    // Three limits pass here, 1200 ms; without the restarts the job would expire near 400 ms.
    RunEventsFor(progressing);
    EXPECT_TRUE(job.poll.Running());
    EXPECT_FALSE(job.expiredAt);
    ASSERT_TRUE(WaitUntil([&] { return job.expiredAt.has_value(); }, 10s));
    EXPECT_GE(*job.expiredAt - lastProgress, kShort);
}

} // namespace
