/*
 * Draws a disc of hue and saturation and turns mouse positions on it into values. Press, drag and
 * release all go through Follow(), which stores the value and emits edited, with commit set only
 * on release. paintEvent() converts the other way to place the handle, and both measure from
 * Disc(), so picture and mouse agree.
 */
#include "properties/video/adjust/ColorWheel.h"

#include <QConicalGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>
#include <numbers>

namespace {

constexpr int kFullTurn = 360;
constexpr int kFullSaturation = 100;
constexpr double kHandleRadius = 5;

} // namespace

ColorWheel::ColorWheel(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::CrossCursor);
}

void ColorWheel::SetValue(int hue, int saturation)
{
    // The remainder keeps the sign in C++, so a turn is added first: -30 becomes 330, while 30
    // becomes 390 and then 30 again.
    m_hue = ((hue % kFullTurn) + kFullTurn) % kFullTurn;
    m_saturation = std::clamp(saturation, 0, kFullSaturation);
    m_mixed = false;
    update();
}

void ColorWheel::SetMixed()
{
    m_mixed = true;
    update();
}

QRectF ColorWheel::Disc() const
{
    // A widget 100 wide gets a disc of 88. The 6 left on each side hold the handle's radius of 5
    // and half of its pen of 2.
    const double side = std::min(width(), height()) - 2 * kHandleRadius - 2;
    return {(width() - side) / 2, (height() - side) / 2, side, side};
}

void ColorWheel::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF disc = Disc();
    // Qt's conical gradient runs counter-clockwise from the right, as the hue does.
    QConicalGradient hues(disc.center(), 0);
    // The seventh stop wraps round to hue 0, which closes the ring without a seam.
    for (int step = 0; step <= 6; ++step)
        hues.setColorAt(step / 6.0, QColor::fromHsv((step * 60) % kFullTurn, 255, 255));
    painter.setPen(Qt::NoPen);
    painter.setBrush(hues);
    painter.drawEllipse(disc);
    QRadialGradient grey(disc.center(), disc.width() / 2);
    grey.setColorAt(0, QColor(128, 128, 128));
    grey.setColorAt(1, QColor(128, 128, 128, 0));
    painter.setBrush(grey);
    painter.drawEllipse(disc);

    const double angle = m_hue * std::numbers::pi / 180;
    const double reach = m_mixed ? 0 : m_saturation / double(kFullSaturation) * disc.width() / 2;
    // Screen y grows downwards, hence the minus: on a disc of 88, hue 90 at saturation 50 lies 22
    // above the centre.
    const QPointF handle = disc.center() + QPointF(std::cos(angle) * reach, -std::sin(angle) * reach);
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(m_mixed ? QBrush(Qt::NoBrush) : QBrush(QColor::fromHsv(m_hue, m_saturation * 255 / 100, 255)));
    painter.drawEllipse(handle, kHandleRadius, kHandleRadius);
}

void ColorWheel::Follow(const QPointF& position, bool commit)
{
    const QRectF disc = Disc();
    const QPointF offset = position - disc.center();
    const double radius = disc.width() / 2;
    const double distance = std::hypot(offset.x(), offset.y());
    // The angle comes out between -180 and 180; the next line turns -90 into 270.
    int hue = static_cast<int>(std::lround(std::atan2(-offset.y(), offset.x()) * 180 / std::numbers::pi));
    hue = (hue + kFullTurn) % kFullTurn;
    const int saturation =
        radius > 0 ? static_cast<int>(std::lround(std::min(distance / radius, 1.0) * kFullSaturation)) : 0;
    // The centre has no direction, so its hue is set to 0. Beyond the rim the saturation stays at
    // 100, and a drag may go on there.
    SetValue(saturation == 0 ? 0 : hue, saturation);
    Q_EMIT edited(m_hue, m_saturation, commit);
}

void ColorWheel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    Follow(event->position(), false);
}

void ColorWheel::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging)
        Follow(event->position(), false);
}

void ColorWheel::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging || event->button() != Qt::LeftButton)
        return;
    m_dragging = false;
    Follow(event->position(), true);
}
