#include "shell/controls/ClickableLabel.h"

#include "kit/U7UIUtility.h"

#include <QMouseEvent>
#include <QPointer>

void ClickableLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        if (U7UIUtility::IsRepeatedClick(this))
            return;
        SetClicked();
        const QPointer<ClickableLabel> alive(this);
        Q_EMIT clicked(this);
        if (!alive || m_accept || !isVisible())
            return;
    }
    QLabel::mousePressEvent(event);
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_accept)
        QLabel::mouseReleaseEvent(event);
}

void ClickableLabel::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_accept)
        QLabel::mouseMoveEvent(event);
}
