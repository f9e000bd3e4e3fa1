#include "support/Wait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace test {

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
    const std::unique_ptr<QThread> worker(QThread::create(work));
    worker->setObjectName("TestWorker");
    worker->start();
    EXPECT_TRUE(WaitUntil([&] { return worker->isFinished(); }, limit)) << "The work on a worker did not end in time";
    worker->wait();
    // What the work queued to this thread before it ended has arrived too.
    QCoreApplication::processEvents();
}

Heartbeat::Heartbeat(std::chrono::milliseconds period) : m_loopLevel(QThread::currentThread()->loopLevel())
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.callOnTimeout([this] {
        m_longestMs = std::max(m_longestMs, m_sinceLast.restart());
        ++m_beats;
        if (QThread::currentThread()->loopLevel() > m_loopLevel)
            ++m_nestedBeats;
    });
    m_timer.start(period);
    m_sinceLast.start();
}

std::chrono::milliseconds Heartbeat::LongestGap() const
{
    return std::chrono::milliseconds(std::max(m_longestMs, m_sinceLast.elapsed()));
}

} // namespace test
