#pragma once

#include "editor/MainWindow.h"
#include "support/AppSession.h"

#include <QImage>

#include <functional>

class PreviewWidget;

namespace test {

/// An AppSession with the editor's window, which is not on show yet.
class AppWindow : public AppSession {
public:
    using AppSession::AppSession;

    MainWindow window;
};

/// The editor's real window, on show and active, with a new and empty draft.
class AppEditor : public AppWindow, public Draft {
public:
    explicit AppEditor(Language language = Language::Chinese);

    PreviewWidget* Canvas() const;
    /// The monitor's picture as the screen shows it, without the bars around it.
    QImage Monitor() const;
    /// Waits until the monitor shows that frame of a numbered video or picture, upright.
    [[nodiscard]] bool MonitorShows(int number) const;
    /// The whole window as the screen shows it; a widget's grab lacks the monitor.
    QImage Screenshot() const;
    /// To whichever widget has the keyboard.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {});
    /// Runs the entry of the window's menu that has that object name.
    void ChooseFromMenu(const QString& name);
    /// Presses Ctrl+E and confirms the dialog, at 480P, after `fill` has had its turn. Returns when the export has
    /// ended.
    void Export(const QString& file, const std::function<void(QWidget& dialog)>& fill = {});
};

/// The same for any editor's window on show, such as the one that a start window owns.
QImage MonitorOf(const MainWindow& window);
QImage ScreenshotOf(const QWidget& window);
void ChooseFromMenu(MainWindow& window, const QString& name);
/// Ctrl+E goes to `window`, the editor's window or a widget in it.
void Export(QWidget& window, const QString& file, const std::function<void(QWidget& dialog)>& fill = {});

/// Runs `act` on the next modal dialog of that class, from within that dialog's event loop.
void WhenDialogOpens(const char* className, const std::function<void(QWidget& dialog)>& act);

/// With the left button, through each of the points.
void DragThrough(QWidget* widget, const QList<QPoint>& points, Qt::KeyboardModifiers modifiers = {});

} // namespace test
