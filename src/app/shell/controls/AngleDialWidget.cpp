/*
 * Turns the pointer's direction from the middle of the dial into whole degrees. Dragging reports
 * each new angle, and the release reports the final one, with `m_held` and `m_moved` tracking the
 * drag in between.
 */
#include "shell/controls/AngleDialWidget.h"

#include "kit/Theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

#include <utility>

AngleDialWidget::AngleDialWidget(QWidget* parent) : QWidget(parent)
{
    setFixedSize(28, 28);
    setCursor(Qt::PointingHandCursor);
    setToolTip(tr("角度"));
}

void AngleDialWidget::setAngle(int degrees)
{
    // Wraps by whole turns: 181 becomes -179, 270 becomes -90 and -270 becomes 90. Both 180 and
    // -180 stay as they are.
    m_angle = degrees > 180 ? (degrees - 181) % 360 - 179 : degrees < -180 ? 179 + (degrees + 181) % 360 : degrees;
    update();
}

void AngleDialWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_held = true;
        m_moved = false;
    }
    // The press counts as a move, so a plain click already sets the angle.
    mouseMoveEvent(event);
}

void AngleDialWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !std::exchange(m_held, false))
        return event->ignore();
    if (std::exchange(m_moved, false))
        Q_EMIT angleChosen(m_angle);
}

void AngleDialWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return event->ignore();
    const QPointF centre = QRectF(rect()).center();
    // Widget y grows downwards, hence the swapped difference: a pointer straight above the centre
    // gives 90.
    const int angle =
        qRound(qRadiansToDegrees(std::atan2(centre.y() - event->position().y(), event->position().x() - centre.x())));
    if (angle == m_angle)
        return;
    setAngle(angle);
    // Stays set until the release, even if the angle returns to where it began.
    m_moved = m_held;
    Q_EMIT angleChanged(angle);
}

void AngleDialWidget::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF dial = QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5);
    painter.setPen(QPen(Theme::kEdge, 1.5));
    painter.setBrush(Theme::kField);
    painter.drawEllipse(dial);

    painter.setPen(QPen(Theme::kInfo, 2, Qt::SolidLine, Qt::RoundCap));
    // `fromPolar` also counts anticlockwise from the right, so the angle needs no conversion.
    painter.drawLine(QLineF::fromPolar(0.38 * dial.width(), m_angle).translated(dial.center()));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::kInfo);
    painter.drawEllipse(dial.center(), 2.2, 2.2);
}
