#include "kit/Slider.h"

#include "kit/Theme.h"

#include <QMouseEvent>

Slider::Slider(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent)
{
    Theme::SetStyle(this, R"(
        QSlider { background: transparent; border: none; }
        QSlider::groove:horizontal { height: 4px; border-radius: 2px; background: @raised; }
        QSlider::groove:vertical { width: 4px; border-radius: 2px; background: @raised; }
        QSlider::sub-page:horizontal, QSlider::add-page:vertical { border-radius: 2px; background: @accent; }
        QSlider::handle { background: @text; border-radius: 6px; }
        QSlider::handle:horizontal { width: 12px; margin: -4px 0; }
        QSlider::handle:vertical { height: 12px; margin: 0 -4px; })");
}

void Slider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QSlider::mousePressEvent(event);
    setSliderDown(true);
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

void Slider::MoveTo(const QPointF& point)
{
    const double ratio = orientation() == Qt::Horizontal ? point.x() / width() : 1 - point.y() / height();
    setValue(static_cast<int>(minimum() + (static_cast<double>(maximum()) - minimum()) * std::clamp(ratio, 0.0, 1.0)));
}
