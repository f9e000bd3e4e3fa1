/*
 * Handles left-button presses and drags itself, and leaves the other buttons to QSlider. A press
 * records the grip and marks the slider as down; each move then turns the pointer into a handle
 * offset and the offset into a value, using the style's own geometry, so that the value and the
 * drawing agree.
 */
#include "kit/Slider.h"

#include "kit/Theme.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>
#include <cmath>

Slider::Slider(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent)
{
    // The handle is a circle 12px across: the 4px groove plus 4px of negative margin on both
    // sides, with a radius of 6px.
    Theme::SetStyle(this, R"(
        QSlider { background: transparent; border: none; }
        QSlider::groove:horizontal { height: 4px; border-radius: 2px; background: @raised; }
        QSlider::groove:vertical { width: 4px; border-radius: 2px; background: @raised; }
        QSlider::sub-page:horizontal, QSlider::add-page:vertical { border-radius: 2px; background: @accent; }
        QSlider::handle { background: @text; border-radius: 6px; }
        QSlider::handle:horizontal { width: 12px; margin: -4px 0; }
        QSlider::handle:vertical { height: 12px; margin: 0 -4px; })");
    // Changes made while the slider is up, such as from code or the keyboard, don't count as
    // moves.
    connect(this, &QSlider::valueChanged, this, [this] { m_moved = m_moved || isSliderDown(); });
}

void Slider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QSlider::mousePressEvent(event);
    event->accept();
    m_moved = false;
    const QRect handle = HandleRect();
    const bool onHandle = handle.contains(event->position().toPoint());
    // Pressed at 53 on a handle whose middle is at 50, the grip is 3, so a drag to 63 puts the
    // middle at 60.
    m_grab = onHandle ? Along(event->position()) - Along(QRectF(handle).center()) : 0;
    // Must come before MoveTo, or the jump would precede sliderPressed and go uncounted in
    // m_moved.
    setSliderDown(true);
    if (!onHandle)
        MoveTo(event->position());
}

void Slider::mouseMoveEvent(QMouseEvent* event)
{
    if (isSliderDown() && (event->buttons() & Qt::LeftButton))
        MoveTo(event->position());
    else
        QSlider::mouseMoveEvent(event);
}

void Slider::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && isSliderDown())
        setSliderDown(false);
    else
        QSlider::mouseReleaseEvent(event);
}

QRect Slider::HandleRect() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}

Slider::Groove Slider::GrooveAt(const QPointF& point) const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    const bool horizontal = orientation() == Qt::Horizontal;
    const int length = horizontal ? handle.width() : handle.height();
    const int start = horizontal ? groove.left() : groove.top();
    // A groove of 112 with a handle of 12 leaves a span of 100, and a middle at 56 gives offset
    // 50. The span can't go below 0, which std::clamp needs of its upper bound.
    const int span = std::max((horizontal ? groove.width() : groove.height()) - length, 0);
    const int offset = static_cast<int>(std::lround(Along(point) - start - length / 2.0));
    return {std::clamp(offset, 0, span), std::max(span, 1), option.upsideDown};
}

double Slider::Along(const QPointF& point) const
{
    return orientation() == Qt::Horizontal ? point.x() : point.y();
}

void Slider::MoveTo(const QPointF& point)
{
    const QPointF middle = orientation() == Qt::Horizontal ? point - QPointF(m_grab, 0) : point - QPointF(0, m_grab);
    const Groove at = GrooveAt(middle);
    // A value finer than a pixel stays while the handle would be drawn where it is: a hand that is not quite still
    // on the handle changes nothing.
    if (at.offset == QStyle::sliderPositionFromValue(minimum(), maximum(), sliderPosition(), at.span, at.upsideDown))
        return;
    // With 0 to 1000 over a span of 100, offset 50 gives 500; a value of 503 is drawn there too
    // and was kept above.
    setValue(QStyle::sliderValueFromPosition(minimum(), maximum(), at.offset, at.span, at.upsideDown));
}
