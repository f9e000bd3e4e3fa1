#include "foundation/DraftWorkHold.h"

#include <QCoreApplication>
#include <QPointer>

#include <deque>
#include <utility>

namespace {

struct HeldEdit {
    QPointer<QObject> context;
    std::function<void()> edit;
};

int s_holds = 0;
/// In the order they came. Until the last is taken, a new edit waits behind them, so that none overtakes another.
std::deque<HeldEdit> s_held;

/// Stops where an edit raises a hold of its own: the rest go on when that one ends.
void RunHeld()
{
    while (s_holds == 0 && !s_held.empty()) {
        HeldEdit held = std::move(s_held.front());
        s_held.pop_front();
        if (held.context)
            held.edit();
    }
}

} // namespace

DraftWorkHold::DraftWorkHold()
{
    ++s_holds;
}

DraftWorkHold::~DraftWorkHold()
{
    if (--s_holds > 0 || s_held.empty())
        return;
    // From the event loop rather than here: the hold ends inside the work that raised it, which has yet to tidy up.
    if (QCoreApplication* const application = QCoreApplication::instance())
        QMetaObject::invokeMethod(application, &RunHeld, Qt::QueuedConnection);
    else
        RunHeld();
}

bool DraftWorkHold::Active()
{
    return s_holds > 0;
}

void DraftWorkHold::WhenFree(QObject* context, std::function<void()> edit)
{
    if (!context || !edit)
        return;
    if (s_holds == 0 && s_held.empty())
        return edit();
    s_held.push_back({context, std::move(edit)});
}
