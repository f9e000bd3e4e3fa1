#pragma once

#include <QTest>
#include <QWidget>

/// Real key and mouse events for widgets on the test's display.
namespace test {

/// Shows a window and waits until it has the keyboard.
[[nodiscard]] inline bool ShowActive(QWidget& window)
{
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window, 30'000);
}

/// A drag with the left button between two points of the widget.
inline void DragBetween(QWidget* widget, const QPoint& from, const QPoint& to)
{
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    QTest::mouseMove(widget, to);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
}

} // namespace test
