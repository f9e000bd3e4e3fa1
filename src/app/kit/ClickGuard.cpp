#include "kit/ClickGuard.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QObject>
#include <QVariant>

namespace {

constexpr char kLastClickProperty[] = "lastClickTick";

} // namespace

bool IsRepeatedClick(QObject* owner, int withinMs)
{
    // The steady clock, so that setting the computer's clock back cannot make every click look like a repeat.
    const qint64 now = QDeadlineTimer::current().deadline();
    const QVariant last = owner->property(kLastClickProperty);
    owner->setProperty(kLastClickProperty, now);
    if (!last.isValid() || now - last.toLongLong() >= withinMs)
        return false;
    qDebug() << "Button clicked too fast, ignoring...";
    return true;
}
