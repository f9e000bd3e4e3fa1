/*
 * Popup menus with rounded, see-through corners, where a one-use menu deletes itself after
 * closing. The handler count and the pending flag live on the topmost menu, since an entry may be
 * run from a submenu.
 */
#include "kit/RoundMenu.h"

#include "kit/Theme.h"

#include <QPointer>

#include <utility>

RoundMenu::RoundMenu(const QString& title, QWidget* parent) : QMenu(title, parent)
{
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(Theme::MenuStyle());
}

void RoundMenu::ExecAndDelete(const QPoint& globalPoint)
{
    // The menu hides before the chosen entry runs, so inside a handler the deletion is only noted;
    // KeepWhile carries it out.
    connect(this, &QMenu::aboutToHide, this, [this] {
        if (m_handling > 0)
            m_deletePending = true;
        else
            deleteLater();
    });
    popup(globalPoint);
}

RoundMenu* RoundMenu::Root()
{
    RoundMenu* menu = this;
    while (auto* parent = qobject_cast<RoundMenu*>(menu->parentWidget()))
        menu = parent;
    return menu;
}

template <class Handle>
void RoundMenu::KeepWhile(Handle handle)
{
    // The entry may destroy the menu, so afterwards only this guarded pointer is used.
    const QPointer<RoundMenu> root = Root();
    ++root->m_handling;
    handle();
    if (root && --root->m_handling == 0 && std::exchange(root->m_deletePending, false))
        root->deleteLater();
}

void RoundMenu::mouseReleaseEvent(QMouseEvent* event)
{
    KeepWhile([&] { QMenu::mouseReleaseEvent(event); });
}

void RoundMenu::keyPressEvent(QKeyEvent* event)
{
    KeepWhile([&] { QMenu::keyPressEvent(event); });
}

RoundMenu* RoundMenu::AddSubMenu(const QString& title)
{
    auto* menu = new RoundMenu(title, this);
    addMenu(menu);
    return menu;
}
