/*
 * Paints a notice in the middle of the widget: an illustration with a title and a hint below it.
 * Everything is drawn in `paintEvent` from the current size and font, with no child widgets and no
 * stored state, so a resize or a new language needs only a repaint.
 */
#include "properties/pages/MultiSelectEmptyPropertyWidget.h"

#include "kit/Theme.h"

#include <QPainter>

namespace {

// Serves to place the drawing only. The shapes have fixed coordinates, so another size here moves
// them without scaling them.
constexpr QSize kIllustration{120, 92};

/// A canvas with a few items on it, two of them selected, and a pointer.
void DrawIllustration(QPainter& painter)
{
    QPen dashed(QColor(255, 255, 255, 88), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // Qt counts dashes in pen widths: 3.2 at a width of 1.4 is about 4.5 pixels.
    dashed.setDashPattern({3.2, 2.6});
    painter.setPen(dashed);
    painter.drawRoundedRect(QRectF(16, 14, 74, 50), 3, 3);
    painter.drawRoundedRect(QRectF(78, 20, 26, 9), 2, 2);
    painter.drawRoundedRect(QRectF(32, 56, 28, 9), 2, 2);
    painter.setPen(QPen(QColor(255, 255, 255, 128), 1.4));
    painter.drawRoundedRect(QRectF(26, 22, 30, 9), 2, 2);
    painter.drawRoundedRect(QRectF(40, 36, 38, 9), 2, 2);
    const QPolygonF pointer(
        QList<QPointF>{{0, 0}, {0, 16}, {4.2, 12.6}, {6.8, 19.2}, {9.4, 18.2}, {6.6, 11.6}, {12.2, 11.6}});
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(210, 210, 210, 200));
    painter.drawPolygon(pointer.translated(86, 58));
}

} // namespace

void MultiSelectEmptyPropertyWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto drawLine = [&](const QString& text, int top, int pixels, QFont::Weight weight, const QColor& color) {
        QFont lineFont = font();
        lineFont.setPixelSize(pixels);
        lineFont.setWeight(weight);
        painter.setFont(lineFont);
        painter.setPen(color);
        painter.drawText(rect().adjusted(24, top, -24, 0), Qt::AlignHCenter | Qt::TextWordWrap, text);
    };
    // The lower edge of the illustration. At a height of 400 it is 216: the drawing starts at 124,
    // the title at 232 and the hint at 258.
    const int middle = height() / 2 + 16;
    drawLine(tr("已选中多类片段"), middle + 16, 14, QFont::DemiBold, Theme::kText);
    drawLine(tr("当前状态下不能进行调参操作"), middle + 42, Theme::kFontSize, QFont::Normal, Theme::kDimText);
    // Moves the origin for all later drawing, so the texts, placed in widget coordinates, must
    // come first.
    painter.translate((width() - kIllustration.width()) / 2, middle - kIllustration.height());
    DrawIllustration(painter);
}
