/*
 * Turns a drag into a red rectangle between the press and the latest pointer position, painted
 * over the picture.
 */
#include "editor/dialogs/ImageBBoxWidget.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

QPoint ImageBBoxWidget::OnPicture(const QPoint& point) const
{
    // In a widget 200 wide, x = 250 becomes 199. The inner max keeps the upper bound from falling
    // below 0, which clamp does not allow.
    return {std::clamp(point.x(), 0, std::max(width() - 1, 0)), std::clamp(point.y(), 0, std::max(height() - 1, 0))};
}

void ImageBBoxWidget::mousePressEvent(QMouseEvent* event)
{
    start = end = OnPicture(event->position().toPoint());
    update();
}

void ImageBBoxWidget::mouseMoveEvent(QMouseEvent* event)
{
    end = OnPicture(event->position().toPoint());
    update();
}

void ImageBBoxWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture);
    if (end == start)
        return;
    painter.setPen(QPen(QColor(255, 0, 0), 3));
    painter.drawRect(QRect(start, end));
}
