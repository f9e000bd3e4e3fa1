/*
 * Blocks user input across the application while at least one hold exists. The first hold installs
 * an event filter and the busy cursor, further ones only raise a shared count, and the last to end
 * undoes both. The count and the filter have no lock.
 */
#include "foundation/UserInputHold.h"

#include <QEvent>
#include <QGuiApplication>
#include <QObject>

#include <memory>

namespace {

/// Drops the input events of every object of the application.
class InputFilter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        // Returning true ends delivery here; other types, such as paint and timer events, go on to
        // their objects.
        case QEvent::Drop: event->ignore(); return true;
        default: return false;
        }
    }
};

int s_holds = 0;
std::unique_ptr<InputFilter> s_filter;

/// A program without windows has nothing to hold.
QGuiApplication* Windows()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance());
}

} // namespace

UserInputHold::UserInputHold()
{
    QGuiApplication* const windows = Windows();
    // The application is tested first, so a hold without one leaves the count alone, as the
    // destructor does when there is no filter.
    if (!windows || s_holds++ > 0)
        return;
    s_filter = std::make_unique<InputFilter>();
    windows->installEventFilter(s_filter.get());
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
}

UserInputHold::~UserInputHold()
{
    if (!s_filter || --s_holds > 0)
        return;
    QGuiApplication::restoreOverrideCursor();
    // Qt takes a destroyed filter object off the application by itself.
    s_filter.reset();
}

bool UserInputHold::Active()
{
    return s_holds > 0;
}
