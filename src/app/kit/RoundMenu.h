#pragma once

#include <QAction>
#include <QMenu>

using Action = QAction;

/// The application's popup menu.
class RoundMenu : public QMenu {
    Q_OBJECT

public:
    explicit RoundMenu(QWidget* parent = nullptr) : RoundMenu({}, parent) {}
    explicit RoundMenu(const QString& title, QWidget* parent = nullptr);

    /// Opens the menu and returns at once: what the entries do must outlive the caller.
    void exec(const QPoint& globalPoint) { popup(globalPoint); }
    /// The same for a menu made for one use, which is deleted after it has closed and its entry has run.
    void ExecAndDelete(const QPoint& globalPoint);
    /// Appends a submenu, which this menu owns.
    RoundMenu* AddSubMenu(const QString& title);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    /// The menu that this one is a submenu of, itself when it is none.
    RoundMenu* Root();
    /// An entry runs inside the handler, and may run an event loop of its own (a dialog, a progress): the menu that
    /// is to be deleted waits until the handler has returned.
    template <class Handle>
    void KeepWhile(Handle handle);

    int m_handling = 0;
    bool m_deletePending = false;
};
