// The heartbeat counts a thread held up by a wait, not a thread that a busy machine leaves waiting for a processor.
#include "support/Wait.h"

#include <QEventLoop>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <sched.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace test;
using namespace std::chrono_literals;

namespace {

/// One processor that this process may run on.
int SomeProcessor()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof allowed, &allowed);
    for (int processor = 0; processor < CPU_SETSIZE; ++processor) {
        if (CPU_ISSET(processor, &allowed))
            return processor;
    }
    return 0;
}

void RunOnlyOn(int processor)
{
    cpu_set_t only;
    CPU_ZERO(&only);
    CPU_SET(processor, &only);
    sched_setaffinity(0, sizeof only, &only);
}

/// Threads that spin on one processor for as long as they live, at the scheduler's usual weight.
class BusyProcessor {
public:
    explicit BusyProcessor(int processor)
    {
        for (int index = 0; index < 8; ++index) {
            m_spinners.emplace_back([this, processor] {
                RunOnlyOn(processor);
                while (!m_stop)
                    ;
            });
        }
    }
    ~BusyProcessor()
    {
        m_stop = true;
        for (std::thread& spinner : m_spinners)
            spinner.join();
    }
    Q_DISABLE_COPY_MOVE(BusyProcessor)

private:
    std::atomic<bool> m_stop = false;
    std::vector<std::thread> m_spinners;
};

struct Beating {
    std::chrono::milliseconds longestGap{};
    /// As a plain clock between beats sees it, which counts the time the thread waited for a processor.
    std::chrono::milliseconds longestWallGap{};
};

/// A thread of its own runs its event loop for a second and a half with a heartbeat, sleeping `planted` inside it
/// once; where `starved`, it has the lowest weight on a processor that eight spinning threads share with it.
Beating Beat(bool starved, std::chrono::milliseconds planted)
{
    Beating result;
    const int processor = SomeProcessor();
    std::optional<BusyProcessor> busy;
    const std::unique_ptr<QThread> beating(QThread::create([&] {
        if (starved) {
            RunOnlyOn(processor);
            const sched_param none{};
            sched_setscheduler(0, SCHED_IDLE, &none);
        }
        const Heartbeat heartbeat;
        QElapsedTimer sinceLast;
        QTimer control;
        control.setTimerType(Qt::PreciseTimer);
        control.callOnTimeout([&] {
            result.longestWallGap = std::max(result.longestWallGap, std::chrono::milliseconds(sinceLast.restart()));
        });
        control.start(20ms);
        sinceLast.start();
        QEventLoop loop;
        QTimer::singleShot(700ms, [&] { QThread::msleep(planted.count()); });
        QTimer::singleShot(1500ms, &loop, &QEventLoop::quit);
        loop.exec();
        result.longestGap = heartbeat.LongestGap();
    }));
    beating->start();
    if (starved)
        busy.emplace(processor);
    beating->wait();
    return result;
}

TEST(Heartbeat, AThreadThatOnlyWaitsForAProcessorShowsNoGap)
{
    const Beating beating = Beat(true, 0ms);
    if (beating.longestWallGap < 300ms)
        GTEST_SKIP() << "the scheduler ran the thread of the lowest weight within " << beating.longestWallGap.count()
                     << " ms, so this machine cannot show a starved thread";
    EXPECT_LT(beating.longestGap, 150ms) << beating.longestGap.count() << " ms beside a wall-clock gap of "
                                         << beating.longestWallGap.count() << " ms";
}

TEST(Heartbeat, ASleepOnTheThreadShowsAsItsGapOnABusyMachineAndAnIdleOne)
{
    for (const bool starved : {false, true}) {
        const Beating beating = Beat(starved, 800ms);
        EXPECT_GE(beating.longestGap, 750ms) << (starved ? "starved" : "idle");
    }
}

TEST(Heartbeat, TheTestsOwnWaitIsNoGapOfTheThreads)
{
    const Heartbeat heartbeat;
    RunEventsFor(100ms);
    {
        // As a question to a stand-in service that a busy machine keeps from answering.
        const TestsOwnWait answer;
        QThread::msleep(800);
    }
    RunEventsFor(100ms);
    EXPECT_LT(heartbeat.LongestGap(), 300ms);
}

} // namespace
