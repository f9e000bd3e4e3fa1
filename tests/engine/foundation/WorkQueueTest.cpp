/*
 * Exercises a queue that runs work on its own threads and hands results back through the event
 * loop of the thread a context object lives in. The tests cover order, results without a context,
 * the queue's end, waiting for idle and dropping work not yet started. The later ones use
 * ReplyWait, work that blocks in an event loop of its own, to check that an abort reaches the
 * running work and leaves what follows alone. Semaphores and atomics fix the moment at which each
 * test acts, so that it need not guess with sleeps.
 */
#include "foundation/WorkQueue.h"
#include "support/Wait.h"

#include <QEventLoop>
#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

TEST(WorkQueue, OneThreadRunsTheWorkInTheOrderGivenAndHandsEachResultBackToItsOwnThread)
{
    WorkQueue queue(1);
    QObject context;
    std::vector<int> results;
    std::vector<bool> onOwnThread;
    for (int index = 0; index < 5; ++index) {
        queue.Run(
            &context, [index] { return index; },
            [&](int result) {
                results.push_back(result);
                // The vectors need no lock: the callbacks run on this thread, while WaitUntil
                // below processes its events.
                onOwnThread.push_back(QThread::currentThread() == context.thread());
            });
    }
    // An exception ends only its own work.
    queue.Run([] { throw std::runtime_error("refused"); });
    // This sixth result shows that the only thread outlived the exception. Its callback leaves
    // onOwnThread alone, hence five entries there against six results.
    queue.Run(
        &context, [] { return 5; }, [&](int result) { results.push_back(result); });
    ASSERT_TRUE(test::WaitUntil([&] { return results.size() == 6; }));
    EXPECT_EQ(results, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(onOwnThread, std::vector<bool>(5, true));
}

TEST(WorkQueue, AResultWhoseContextIsGoneIsDropped)
{
    WorkQueue queue(1);
    auto context = std::make_unique<QObject>();
    bool delivered = false;
    queue.Run(
        context.get(), [] { return 1; }, [&](int) { delivered = true; });
    // The work has ended by now, but its result can reach the context only through this thread's
    // events, which run after the context is gone.
    queue.WaitForIdle();
    context.reset();
    test::RunEventsFor(std::chrono::milliseconds(50));
    EXPECT_FALSE(delivered);
}

TEST(WorkQueue, ItsEndWaitsForTheRunningWorkAndDropsTheRest)
{
    // The counters and the semaphore stand outside the block because running work still writes to
    // them while the queue is being destroyed.
    std::atomic<int> finished = 0;
    std::atomic<int> started = 0;
    QSemaphore running;
    {
        WorkQueue queue(2);
        for (int index = 0; index < 6; ++index) {
            queue.Run([&] {
                ++started;
                running.release();
                QThread::msleep(100);
                ++finished;
            });
        }
        // Two permits mean that both threads are inside their 100 ms sleep when the queue's end
        // begins, with the other four works still waiting.
        running.acquire(2);
    }
    EXPECT_EQ(started, 2);
    EXPECT_EQ(finished, 2);
}

TEST(WorkQueue, WaitingForIdleWaitsForAllTheWork)
{
    WorkQueue queue(3);
    std::atomic<int> finished = 0;
    for (int index = 0; index < 20; ++index) {
        queue.Run([&] {
            QThread::msleep(5);
            ++finished;
        });
    }
    queue.WaitForIdle();
    EXPECT_EQ(finished, 20);
}

TEST(WorkQueue, DroppedWorkNeverRuns)
{
    WorkQueue queue(1);
    QSemaphore started;
    QSemaphore hold;
    std::atomic<int> finished = 0;
    for (int index = 0; index < 5; ++index) {
        queue.Run([&] {
            started.release();
            hold.acquire();
            ++finished;
        });
    }
    // The first work now blocks on hold, so the other four are surely still waiting when they are
    // dropped.
    started.acquire();
    queue.DropWaiting();
    // Five permits, though one is enough: had the drop failed, the test would end with a count of
    // 5 instead of hanging.
    hold.release(5);
    queue.WaitForIdle();
    EXPECT_EQ(finished, 1);
}

} // namespace

namespace {

/// What work that waits for a reply does: a loop of its own, with a timer that gives up, started before the loop.
class ReplyWait {
public:
    enum End { Reply, TimedOut, Left };

    // Tells the two ends apart by the timer: if it fired, the limit ran out; if not, something
    // outside made the loop quit, as AbortRunningWaits does.
    End Run(std::chrono::milliseconds limit)
    {
        // Created here and not as a member, because a QTimer belongs to the thread that creates it
        // and must fire in the worker's loop.
        QTimer timeOut;
        timeOut.setSingleShot(true);
        QObject::connect(&timeOut, &QTimer::timeout, [this] { m_timedOut = true; });
        timeOut.start(limit);
        QEventLoop loop;
        QObject::connect(&timeOut, &QTimer::timeout, &loop, &QEventLoop::quit);
        // Released before the loop is entered, so an abort may arrive between the two lines and
        // must still end the wait.
        started.release();
        loop.exec();
        return m_timedOut ? TimedOut : Left;
    }

    QSemaphore started;

private:
    bool m_timedOut = false;
};

TEST(WorkQueue, WorkThatWaitsInAnEventLoopHasItsTimerAndCanBeToldToLeave)
{
    WorkQueue queue(1);
    ReplyWait quick;
    // -1 lies outside the values of End and means that the work has not ended yet.
    std::atomic<int> quickEnd = -1;
    queue.Run([&] { quickEnd = quick.Run(std::chrono::milliseconds(50)); });
    ASSERT_TRUE(test::WaitUntil([&] { return quickEnd != -1; }));
    EXPECT_EQ(quickEnd, ReplyWait::TimedOut);

    ReplyWait hung;
    std::atomic<int> hungEnd = -1;
    // Both flags start with the wrong answer, so the checks pass only if the work has really
    // written them.
    std::atomic<bool> toldBefore = true;
    std::atomic<bool> toldAfter = false;
    queue.Run([&] {
        toldBefore = WorkQueue::RunningWaitsAborted();
        const int end = hung.Run(std::chrono::minutes(10));
        toldAfter = WorkQueue::RunningWaitsAborted();
        // Written last: once the test sees it, both flags are in place.
        hungEnd = end;
    });
    hung.started.acquire();
    queue.AbortRunningWaits();
    ASSERT_TRUE(test::WaitUntil([&] { return hungEnd != -1; }));
    EXPECT_EQ(hungEnd, ReplyWait::Left);
    // Waits without a loop of their own are told too, and only those of the work that was running.
    EXPECT_FALSE(toldBefore);
    EXPECT_TRUE(toldAfter);
    std::atomic<int> next = -1;
    // The same single thread runs this, so a mark left over from the aborted work would show here
    // as 1.
    queue.Run([&] { next = WorkQueue::RunningWaitsAborted() ? 1 : 0; });
    ASSERT_TRUE(test::WaitUntil([&] { return next != -1; }));
    EXPECT_EQ(next, 0);
    EXPECT_FALSE(WorkQueue::RunningWaitsAborted());
}

// An aborted wait leaves its thread quitting; the work given after it, while that work still runs or once it has
// ended, waits in its own loop to its own limit.
TEST(WorkQueue, WorkGivenAfterAnAbortWaitsInItsLoopAsUsual)
{
    WorkQueue queue(1);
    ReplyWait hung;
    QSemaphore letGo;
    std::atomic<int> hungEnd = -1;
    // Stays running after its wait has been aborted, until letGo is released, so that the next
    // work is queued behind an aborted one that has not ended.
    queue.Run([&] {
        hungEnd = hung.Run(std::chrono::minutes(10));
        letGo.acquire();
    });
    hung.started.acquire();
    queue.AbortRunningWaits();
    ASSERT_TRUE(test::WaitUntil([&] { return hungEnd != -1; }));

    ReplyWait during;
    std::atomic<int> duringEnd = -1;
    queue.Run([&] { duringEnd = during.Run(std::chrono::milliseconds(200)); });
    letGo.release();
    ASSERT_TRUE(test::WaitUntil([&] { return duringEnd != -1; }));
    EXPECT_EQ(duringEnd, ReplyWait::TimedOut);
    // By now the earlier works have left their loops, which covers the case of work given once the
    // aborted one is over.
    ReplyWait after;
    std::atomic<int> afterEnd = -1;
    queue.Run([&] { afterEnd = after.Run(std::chrono::milliseconds(200)); });
    ASSERT_TRUE(test::WaitUntil([&] { return afterEnd != -1; }));
    EXPECT_EQ(afterEnd, ReplyWait::TimedOut);
}

// A caller that goes on (an export's cancel) counts on its waiting work to run and end; an owner that goes drops it
// first, so that none of it starts meanwhile, unaborted.
TEST(WorkQueue, WorkWaitingBehindAnAbortedOneRunsUnlessDroppedFirst)
{
    for (const bool drop : {false, true}) {
        WorkQueue queue(1);
        ReplyWait hung;
        queue.Run([&] { hung.Run(std::chrono::minutes(10)); });
        std::atomic<bool> ran = false;
        queue.Run([&] { ran = true; });
        hung.started.acquire();
        if (drop)
            queue.DropWaiting();
        queue.AbortRunningWaits();
        // Needed before the round ends: ran and hung are declared after the queue and so destroyed
        // before it.
        queue.WaitForIdle();
        test::RunEventsFor(std::chrono::milliseconds(50));
        EXPECT_EQ(ran, !drop) << (drop ? "dropped first" : "aborted only");
    }
}

} // namespace
