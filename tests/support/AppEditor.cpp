/*
 * Drives a real editor window with key and mouse events and reads the result back from the
 * screen's pixels. Several AppEditor methods forward to free functions of the same name, which
 * work on other windows too. The constructor returns only when the window is revealed and active,
 * as the later input and grabs rely on it. Dialogs are handled by a timer set up beforehand,
 * because a modal dialog keeps the call that opened it from returning.
 */
#include "support/AppEditor.h"

#include "compositor/U7VideoOutputBase.h"
#include "editor/MonitorWidget.h"
#include "editor/PreviewWidget.h"
#include "session/U7ProjectManager.h"
#include "support/Media.h"
#include "support/Sandbox.h"
#include "support/Wait.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace test {
namespace {

QImage GrabScreen(const QWidget* widget, const QRect& part)
{
    // Window 0 is the whole screen, so whatever covers the widget is in the picture too.
    const QPoint corner = widget->mapToGlobal(part.topLeft());
    return widget->screen()->grabWindow(0, corner.x(), corner.y(), part.width(), part.height()).toImage();
}

bool IsNear(QRgb a, QRgb b)
{
    // The differences of the three channels are summed: 20, 20 and 10 make 50, which is near; 20
    // on each makes 60, which is not.
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) < 60;
}

} // namespace

AppEditor::AppEditor(Language language) : AppWindow(language), Draft(EngineRuns())
{
    U7ProjectManager::MarkNewUserOnboardingFinished();
    // The spy listens before the window is shown, so a signal sent during that call is not missed.
    const QSignalSpy revealed(&window, &EditorWindow::windowRevealed);
    window.showWhenPreviewReady();
    if (!WaitUntil([&] { return !revealed.isEmpty() && window.isActiveWindow(); }))
        qFatal("The editor's window did not come up");
}

PreviewWidget* AppEditor::Canvas() const
{
    return window.monitorWidget()->previewWidget();
}

QImage AppEditor::Monitor() const
{
    return MonitorOf(window);
}

QImage MonitorOf(const MainWindow& window)
{
    return GrabScreen(window.monitorWidget()->previewWidget(), U7Cutter::Instance().GetOutput()->GetOutputRect());
}

bool AppEditor::MonitorShows(int number) const
{
    // The number alone does not prove the picture is upright, so two opposite corners are compared
    // as well. In a picture of 480 by 320 the points are (60, 80) and (420, 280).
    return WaitUntil([&] {
        const QImage picture = Monitor();
        return !picture.isNull() && NumberOf(picture) == number &&
               IsNear(picture.pixel(picture.width() / 8, picture.height() / 4), kTopLeft) &&
               IsNear(picture.pixel(picture.width() * 7 / 8, picture.height() * 7 / 8), kBottomRight);
    });
}

QImage AppEditor::Screenshot() const
{
    return ScreenshotOf(window);
}

QImage ScreenshotOf(const QWidget& window)
{
    return GrabScreen(&window, window.rect());
}

void AppEditor::Press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : &window, key, modifiers);
    QCoreApplication::processEvents();
}

void AppEditor::ChooseFromMenu(const QString& name)
{
    // Qualified because the member of the same name hides the free function.
    test::ChooseFromMenu(window, name);
}

void ChooseFromMenu(MainWindow& window, const QString& name)
{
    QTest::mouseClick(window.findChild<QPushButton*>("pushButton_Menu"), Qt::LeftButton);
    QWidget* menu = QApplication::activePopupWidget();
    QAction* entry = menu ? menu->findChild<QAction*>(name) : nullptr;
    if (!entry)
        qFatal("The menu has no %s", qPrintable(name));
    // An open popup holds the mouse and keyboard, so it goes before the entry runs.
    menu->hide();
    entry->trigger();
}

void AppEditor::Export(const QString& file, const std::function<void(QWidget& dialog)>& fill)
{
    QWidget* focus = QApplication::focusWidget();
    test::Export(focus ? *focus : static_cast<QWidget&>(window), file, fill);
}

void Export(QWidget& window, const QString& file, const std::function<void(QWidget& dialog)>& fill)
{
    // The lambda refers to this call's arguments, so the dialog must open and close before Export
    // returns, within the key click or the event processing after it.
    WhenDialogOpens("ExportPropertyDialog", [&](QWidget& dialog) {
        // For "/tmp/a.b.mp4" the fields get "a.b", "/tmp" and "mp4".
        const QFileInfo target(file);
        dialog.findChild<QLineEdit*>("lineEdit")->setText(target.completeBaseName());
        dialog.findChild<QLineEdit*>("lineEdit_2")->setText(target.path());
        dialog.findChild<QComboBox*>("comboBox_format")->setCurrentText(target.suffix());
        dialog.findChild<QComboBox*>("comboBox_resolution")->setCurrentText("480P");
        // Runs after the defaults are set, so it can override them.
        if (fill)
            fill(dialog);
        QTest::mouseClick(dialog.findChild<QPushButton*>("pushButton_export"), Qt::LeftButton);
        // A dialog still open after the export click is cancelled, so that its event loop ends.
        if (dialog.isVisible())
            QTest::mouseClick(dialog.findChild<QPushButton*>("pushButton_cancel"), Qt::LeftButton);
    });
    QTest::keyClick(&window, Qt::Key_E, Qt::ControlModifier);
    QCoreApplication::processEvents();
}

void WhenDialogOpens(const char* className, const std::function<void(QWidget& dialog)>& act)
{
    auto* poll = new QTimer(qApp);
    // The lambda copies the pointer, not the text, so `className` must outlive the timer; a
    // literal does.
    QObject::connect(poll, &QTimer::timeout, poll, [=] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || !dialog->inherits(className))
            return;
        // Stopped before `act`, which may run events itself: another timeout would call it a
        // second time on the same dialog.
        poll->stop();
        act(*dialog);
        poll->deleteLater();
    });
    poll->start(5);
    // If the dialog never came, this keeps the timer from acting on a later test's dialog. After a
    // normal run the QPointer is null and the delete does nothing.
    WhenThisTestEnds([poll = QPointer<QTimer>(poll)] { delete poll; });
}

void DragThrough(QWidget* widget, const QList<QPoint>& points, Qt::KeyboardModifiers modifiers)
{
    // `points` must not be empty; a single point makes a plain click.
    QTest::mousePress(widget, Qt::LeftButton, modifiers, points.first());
    for (const QPoint& point : points.mid(1)) {
        // A move names no button as its cause but reports the left one as held, which is how a
        // widget tells a drag from hovering.
        QMouseEvent move(QEvent::MouseMove, point, widget->mapToGlobal(point), Qt::NoButton, Qt::LeftButton, modifiers);
        QCoreApplication::sendEvent(widget, &move);
    }
    QTest::mouseRelease(widget, Qt::LeftButton, modifiers, points.last());
    QCoreApplication::processEvents();
}

} // namespace test
