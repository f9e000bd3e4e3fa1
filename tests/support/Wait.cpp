#include "support/Wait.h"

#include "CheckerOrder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace test {

namespace {

/// The nanoseconds that the thread of that scheduler file has been ready to run and waited for a processor, as its
/// second number; 0 where the kernel keeps no such statistics.
qint64 WaitedToRunNs(const QByteArray& schedulerFile)
{
    const int file = open(schedulerFile.constData(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return 0;
    std::array<char, 128> text{};
    const ssize_t length = read(file, text.data(), text.size() - 1);
    close(file);
    if (length <= 0)
        return 0;
    unsigned long long running = 0;
    unsigned long long waiting = 0;
    return std::sscanf(text.data(), "%llu %llu", &running, &waiting) == 2 ? qint64(waiting) : 0;
}

/// The scheduler's statistics of the calling thread.
const QByteArray& ThisThreadsSchedulerFile()
{
    thread_local const QByteArray file = QByteArray("/proc/self/task/") + QByteArray::number(gettid()) + "/schedstat";
    return file;
}

/// The nanoseconds that this thread has spent in the test's own waits, less what it waited for a processor in them,
/// and how deep it is in them now.
thread_local std::atomic<qint64> tOwnWaitsNs = 0;
thread_local int tOwnWaitDepth = 0;

} // namespace

TestsOwnWait::TestsOwnWait()
    : m_outermost(tOwnWaitDepth++ == 0), m_waitedAtStartNs(m_outermost ? WaitedToRunNs(ThisThreadsSchedulerFile()) : 0)
{
    m_since.start();
}

TestsOwnWait::~TestsOwnWait()
{
    --tOwnWaitDepth;
    if (m_outermost)
        tOwnWaitsNs += m_since.nsecsElapsed() - (WaitedToRunNs(ThisThreadsSchedulerFile()) - m_waitedAtStartNs);
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        if (QCoreApplication::instance()) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        const TestsOwnWait pause;
        QThread::msleep(2);
    }
    return true;
}

void RunEventsFor(std::chrono::milliseconds duration)
{
    (void)WaitUntil([] { return false; }, duration);
}

void OnWorker(const std::function<void()>& work, std::chrono::milliseconds limit)
{
    const std::unique_ptr<QThread> worker(QThread::create([&work] {
        work();
        platform::HandOver(&work);
    }));
    worker->setObjectName("TestWorker");
    worker->start();
    EXPECT_TRUE(WaitUntil([&] { return worker->isFinished(); }, limit)) << "The work on a worker did not end in time";
    worker->wait();
    // What the work left, its results among it, is this thread's from here.
    platform::TakeOver(&work);
    // What the work queued to this thread before it ended has arrived too.
    QCoreApplication::processEvents();
}

HeldUpTime::HeldUpTime()
    : m_schedulerFile(ThisThreadsSchedulerFile()),
      m_waitedAtStartNs(WaitedToRunNs(m_schedulerFile)),
      m_ownWaitsNs(&tOwnWaitsNs),
      m_ownWaitsAtStartNs(tOwnWaitsNs)
{
    m_since.start();
}

std::chrono::milliseconds HeldUpTime::Elapsed() const
{
    const qint64 waitedNs = WaitedToRunNs(m_schedulerFile) - m_waitedAtStartNs;
    const qint64 ownNs = *m_ownWaitsNs - m_ownWaitsAtStartNs;
    return std::chrono::milliseconds(std::max<qint64>(0, (m_since.nsecsElapsed() - waitedNs - ownNs) / 1'000'000));
}

std::chrono::milliseconds HeldUpTime::Restart()
{
    const std::chrono::milliseconds elapsed = Elapsed();
    m_since.restart();
    m_waitedAtStartNs = WaitedToRunNs(m_schedulerFile);
    m_ownWaitsAtStartNs = *m_ownWaitsNs;
    return elapsed;
}

Heartbeat::Heartbeat(std::chrono::milliseconds period) : m_loopLevel(QThread::currentThread()->loopLevel())
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.callOnTimeout([this] {
        m_longest = std::max(m_longest, m_sinceLast.Restart());
        ++m_beats;
        if (QThread::currentThread()->loopLevel() > m_loopLevel)
            ++m_nestedBeats;
    });
    m_timer.start(period);
    m_sinceLast.Restart();
}

std::chrono::milliseconds Heartbeat::LongestGap() const
{
    return std::max(m_longest, m_sinceLast.Elapsed());
}

std::chrono::milliseconds TimeOf(const std::function<void()>& act)
{
    const auto began = std::chrono::steady_clock::now();
    act();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
}

} // namespace test
