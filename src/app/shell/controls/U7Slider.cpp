/*
 * Draws the slider from one template, kLook, with either plain colours or a gradient in the
 * groove, and drops the left and right keys.
 */
#include "shell/controls/U7Slider.h"

#include "kit/Theme.h"

#include <QKeyEvent>

namespace {

/// %1 is the groove's background and %2 that of its part before the handle.
constexpr auto kLook = R"(
    QSlider { background: transparent; border: none; min-height: 14px; }
    QSlider::groove:horizontal { height: 2px; border-radius: 1px; background: %1; }
    QSlider::sub-page:horizontal { background: %2; }
    QSlider::sub-page:horizontal:disabled { background: transparent; }
    QSlider::handle:horizontal { width: 10px; margin: -4px 0; image: url(@icons/Circle.png); })";

} // namespace

U7Slider::U7Slider(QWidget* parent) : Slider(Qt::Horizontal, parent)
{
    // The template's handle margin of -4px adds 4 above and 4 below the 2px groove, so the handle
    // is 10px high, as it is wide.
    Theme::SetStyle(this, QString(kLook).arg("@groove", "@text"));
}

void U7Slider::SetGradientColor(const QColor& from, const QColor& to)
{
    const auto gradient = QString("qlineargradient(x1: 0, y1: 0, x2: 1, y2: 0, stop: 0 %1, stop: 1 %2)");
    // The part before the handle is transparent, or it would cover the gradient. name() gives
    // #rrggbb, so a colour's alpha is not used.
    Theme::SetStyle(this, QString(kLook).arg(gradient.arg(from.name(), to.name()), "transparent"));
}

void U7Slider::keyPressEvent(QKeyEvent* event)
{
    // The event stays accepted, so the two keys do not go on to the parent either.
    if (event->key() != Qt::Key_Left && event->key() != Qt::Key_Right)
        Slider::keyPressEvent(event);
}
