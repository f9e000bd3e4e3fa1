#include "kit/RoundMenu.h"

#include "kit/Theme.h"

RoundMenu::RoundMenu(const QString& title, QWidget* parent) : QMenu(title, parent)
{
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(Theme::MenuStyle());
}

void RoundMenu::ExecAndDelete(const QPoint& globalPoint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    popup(globalPoint);
}

RoundMenu* RoundMenu::AddSubMenu(const QString& title)
{
    auto* menu = new RoundMenu(title, this);
    addMenu(menu);
    return menu;
}
