/*
 * Draws a themed panel that turns mouse releases into queued clicks and, on request, hover events
 * into signals.
 */
#include "shell/controls/ClickableWidget.h"

#include "kit/ClickGuard.h"
#include "kit/Theme.h"

#include <QEvent>

ClickableWidget::ClickableWidget(QWidget* parent, bool hover) : QWidget(parent), m_hover(hover)
{
    // Without this a QWidget subclass does not paint its style sheet's background.
    setAttribute(Qt::WA_StyledBackground);
    setAttribute(Qt::WA_Hover, hover);
    Theme::SetStyle(this,
                    "ClickableWidget { background: @warmCard; border: 1px solid @warmCardEdge; border-radius: 6px; }");
}

bool ClickableWidget::event(QEvent* event)
{
    if (m_hover && event->type() == QEvent::HoverEnter)
        Q_EMIT hoverEnter();
    else if (m_hover && event->type() == QEvent::HoverLeave)
        Q_EMIT hoverLeave();
    return QWidget::event(event);
}

void ClickableWidget::mouseReleaseEvent(QMouseEvent* /*event*/)
{
    // The queued signal runs from the event loop, and is dropped if the panel is deleted first.
    if (!IsRepeatedClick(this, kTapRepeatMs))
        QMetaObject::invokeMethod(this, &ClickableWidget::clicked, Qt::QueuedConnection);
}
