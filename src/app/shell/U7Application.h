#pragma once

#include <QApplication>

#include <functional>

/// The application object. It lets a drag capture the mouse wherever it goes, and turns Tab in the editor's window
/// into a signal. GUI thread.
class U7Application : public QApplication {
    Q_OBJECT

public:
    /// Receives the pointer's x on the screen.
    using MouseHook = std::function<void(int)>;

    U7Application(int& argc, char** argv);
    static U7Application* Instance();

    /// While a hook is installed, no widget gets events of that kind. A hook may remove or replace itself.
    void installMouseMoveCB(MouseHook hook) { m_mouseMove = std::move(hook); }
    void installMouseReleaseCB(MouseHook hook) { m_mouseRelease = std::move(hook); }
    void uninstallMouseMoveCB() { m_mouseMove = nullptr; }
    void uninstallMouseReleaseCB() { m_mouseRelease = nullptr; }

    bool notify(QObject* receiver, QEvent* event) override;

Q_SIGNALS:
    /// Tab was pressed in the window named "MainWindow".
    void switchPanel();

private:
    MouseHook m_mouseMove;
    MouseHook m_mouseRelease;
};
