#pragma once

#include <QAction>
#include <QApplication>
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

namespace test {

/// Runs an entry of the menu that is open, or of one of its submenus, as a click on it does.
inline void ChooseFromOpenMenu(const QString& text)
{
    QWidget* menu = QApplication::activePopupWidget();
    ASSERT_TRUE(menu);
    const QList<QAction*> entries = menu->findChildren<QAction*>();
    const auto entry = std::ranges::find(entries, text, &QAction::text);
    ASSERT_NE(entry, entries.end()) << text.toStdString();
    menu->hide();
    (*entry)->trigger();
}

} // namespace test
