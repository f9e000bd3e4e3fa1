/*
 * Turns a left press into one signal, then hands the press to QLabel only if the label still
 * exists, is visible and does not keep its events.
 */
#include "shell/controls/ClickableLabel.h"

#include "kit/ClickGuard.h"

#include <QMouseEvent>
#include <QPointer>

void ClickableLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        if (IsRepeatedClick(this, kTapRepeatMs))
            return;
        SetClicked();
        // A slot may delete the label, so this is tested before m_accept is read.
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
