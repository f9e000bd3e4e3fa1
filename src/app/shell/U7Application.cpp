#include "shell/U7Application.h"

#include "PlatformPaths.h"

#include <QAbstractSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace {

/// Qt names the QWindow of a widget after that widget.
constexpr QStringView kEditorWindowName = u"MainWindowWindow";

bool RunHook(const U7Application::MouseHook& hook, const QObject* receiver, const QEvent* event)
{
    // The event comes to the QWindow first, which must see it to know that the button is up again.
    if (!hook || !receiver->isWidgetType())
        return false;
    const U7Application::MouseHook running = hook;
    running(static_cast<const QMouseEvent*>(event)->globalPosition().toPoint().x());
    return true;
}

/// Every key of a window reaches its QWindow first, also while a field of it is being typed in. A field keeps its
/// Tab, which leaves it and so finishes the number or the name typed there.
bool TypingInAField()
{
    QWidget* focus = QApplication::focusWidget();
    return qobject_cast<QLineEdit*>(focus) || qobject_cast<QAbstractSpinBox*>(focus);
}

} // namespace

U7Application::U7Application(int& argc, char** argv) : QApplication(argc, argv)
{
    platform::ClaimApplicationName();
}

U7Application* U7Application::Instance()
{
    return qobject_cast<U7Application*>(instance());
}

bool U7Application::notify(QObject* receiver, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
        if (RunHook(m_mouseMove, receiver, event))
            return true;
        break;
    case QEvent::MouseButtonRelease:
        if (RunHook(m_mouseRelease, receiver, event))
            return true;
        break;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab && receiver->objectName() == kEditorWindowName &&
            !TypingInAField()) {
            Q_EMIT switchPanel();
            return true;
        }
        break;
    default: break;
    }
    return QApplication::notify(receiver, event);
}
