/*
 * Turns wheel movement on either axis into scrolling along the area's one direction, and hides the
 * other direction's bar.
 */
#include "kit/SingleDirectionScrollArea.h"

#include <QScrollBar>
#include <QWheelEvent>

SingleDirectionScrollArea::SingleDirectionScrollArea(QWidget* parent, Qt::Orientation direction)
    : QScrollArea(parent), m_direction(direction)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setStyleSheet("SingleDirectionScrollArea { background: transparent; border: none; }");
    viewport()->setAutoFillBackground(false);
    if (direction == Qt::Vertical)
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    else
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void SingleDirectionScrollArea::setWidget(QWidget* widget)
{
    QScrollArea::setWidget(widget);
    widget->setAutoFillBackground(false);
}

void SingleDirectionScrollArea::wheelEvent(QWheelEvent* event)
{
    const int turn = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    const bool vertical = m_direction == Qt::Vertical;
    // Without modifiers, Ctrl or Shift can't turn a step into a page.
    QWheelEvent along(event->position(), event->globalPosition(), {}, vertical ? QPoint(0, turn) : QPoint(turn, 0),
                      event->buttons(), Qt::NoModifier, event->phase(), event->inverted());
    // Calling event() directly keeps a wheel event that the bar ignores from climbing back to this
    // area; copying the acceptance lets an outer area scroll once this one is at its end.
    static_cast<QObject*>(vertical ? verticalScrollBar() : horizontalScrollBar())->event(&along);
    event->setAccepted(along.isAccepted());
}
