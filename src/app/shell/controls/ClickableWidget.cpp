#include "shell/controls/ClickableWidget.h"

#include "kit/U7UIUtility.h"

#include <QEvent>

ClickableWidget::ClickableWidget(QWidget* parent, bool hover) : QWidget(parent), m_hover(hover)
{
    setAttribute(Qt::WA_StyledBackground);
    setAttribute(Qt::WA_Hover, hover);
    setStyleSheet("ClickableWidget { background: #231F1D; border: 1px solid #F5BE8C; border-radius: 6px; }");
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
    if (!U7UIUtility::IsRepeatedClick(this))
        QMetaObject::invokeMethod(this, &ClickableWidget::clicked, Qt::QueuedConnection);
}
