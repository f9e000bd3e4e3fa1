/*
 * Draws a picture turned by an angle that a timer advances between show and hide.
 */
#include "kit/Spinner.h"

#include "kit/Theme.h"

#include <QPainter>

namespace {

constexpr int kStepMs = 50;
// 36 steps of 50 ms make a full turn in 1.8 seconds.
constexpr int kStepDegrees = 10;

} // namespace

Spinner::Spinner(QWidget* parent, int size) : QWidget(parent), m_picture(Theme::Icon("Downloading2x.png"))
{
    setFixedSize(size, size);
}

void Spinner::showEvent(QShowEvent* /*event*/)
{
    m_timer.start(kStepMs, this);
}

void Spinner::hideEvent(QHideEvent* /*event*/)
{
    m_timer.stop();
}

void Spinner::timerEvent(QTimerEvent* /*event*/)
{
    m_angle = (m_angle + kStepDegrees) % 360;
    update();
}

void Spinner::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // QRectF gives the true middle, 12 for a size of 24, where QRect would round to 11 and make
    // the picture wobble.
    const QPointF centre = QRectF(rect()).center();
    painter.translate(centre);
    painter.rotate(m_angle);
    painter.translate(-centre);
    painter.drawPixmap(rect(), m_picture);
}
