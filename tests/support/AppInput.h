#pragma once

#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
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

/// The middle of a slider's handle as its style draws it.
inline QPoint HandleMiddle(const QSlider& slider)
{
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.orientation = slider.orientation();
    option.minimum = slider.minimum();
    option.maximum = slider.maximum();
    option.sliderPosition = slider.sliderPosition();
    option.sliderValue = slider.value();
    option.singleStep = slider.singleStep();
    option.pageStep = slider.pageStep();
    option.upsideDown =
        slider.orientation() == Qt::Horizontal ? slider.invertedAppearance() : !slider.invertedAppearance();
    option.direction = Qt::LeftToRight;
    if (slider.orientation() == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    const QRect handle = slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider);
    return QRectF(handle).center().toPoint();
}

} // namespace test
