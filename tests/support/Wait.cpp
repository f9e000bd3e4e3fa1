#include "support/Wait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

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

} // namespace test
