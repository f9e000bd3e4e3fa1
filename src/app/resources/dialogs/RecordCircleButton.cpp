/*
 * Paints the button by hand from its checked state: a ring first, then a dot or a rounded square
 * inside it. Being checkable, it changes its look on a click without further code.
 */
#include "resources/dialogs/RecordCircleButton.h"

#include <QPainter>

namespace {

struct Look {
    QColor ring;
    QColor fill;
};

constexpr Look kRecording{{220, 90, 90}, {200, 70, 70}};
constexpr Look kIdle{{210, 82, 82}, {214, 88, 88}};
constexpr int kRingWidth = 3;
constexpr int kRingInset = 2;
constexpr int kDotInset = 16;
constexpr int kSquareSide = 26;
constexpr int kSquareRadius = 4;

} // namespace

RecordCircleButton::RecordCircleButton(QWidget* parent) : QPushButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
}

void RecordCircleButton::paintEvent(QPaintEvent* /*event*/)
{
    const Look& look = isChecked() ? kRecording : kIdle;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    painter.setPen(QPen(look.ring, kRingWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    // The pen straddles the outline: 1.5 of its 3 pixels lie outside, so an inset of 2 keeps the
    // ring within the widget.
    painter.drawEllipse(rect().adjusted(kRingInset, kRingInset, -kRingInset, -kRingInset));

    painter.setPen(Qt::NoPen);
    painter.setBrush(look.fill);
    // The square has a fixed side while the dot grows with the button: at 60 pixels the dot is 28
    // wide.
    if (isChecked()) {
        const QRect square((width() - kSquareSide) / 2, (height() - kSquareSide) / 2, kSquareSide, kSquareSide);
        painter.drawRoundedRect(square, kSquareRadius, kSquareRadius);
    } else {
        painter.drawEllipse(rect().adjusted(kDotInset, kDotInset, -kDotInset, -kDotInset));
    }
}
