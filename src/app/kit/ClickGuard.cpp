#include "kit/ClickGuard.h"

#include "foundation/TimeAlgor.h"

#include <QDebug>
#include <QObject>
#include <QVariant>

namespace {

constexpr char kLastClickProperty[] = "lastClickTick";
constexpr qint64 kClickGuardMs = 500;

} // namespace

bool IsRepeatedClick(QObject* owner)
{
    const qint64 now = TimeAlgor::getMilliseconds();
    const qint64 last = owner->property(kLastClickProperty).toLongLong();
    owner->setProperty(kLastClickProperty, now);
    if (now - last >= kClickGuardMs)
        return false;
    qDebug() << "Button clicked too fast, ignoring...";
    return true;
}
