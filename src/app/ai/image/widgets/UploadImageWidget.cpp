/*
 * Paints the upload tile; the drawing sits in a free function, so that another widget can have the
 * same box with its own caption.
 */
#include "ai/image/widgets/UploadImageWidget.h"

#include "kit/Theme.h"

#include <QPainter>
#include <QPixmap>

namespace {

constexpr QSize kTileSize{90, 120};
constexpr int kRadius = 6;
constexpr int kIconSide = 32;

/// Loaded once: the tile repaints on every hover.
const QPixmap& UploadIcon()
{
    // Made at the first paint, as a QPixmap needs the running application. A picture that fails to
    // load is kept as null, and the box is then drawn without an icon.
    static const QPixmap icon = [] {
        const QPixmap picture(":/icon/resources/icon/pictureAgent/UploadImage.png");
        return picture.isNull() ? picture
                                : picture.scaled(kIconSide, kIconSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }();
    return icon;
}

} // namespace

UploadImageWidget::UploadImageWidget(QWidget* parent) : ClickableWidget(parent)
{
    setFixedSize(kTileSize);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_TranslucentBackground);
}

// To be called from the paint event of `box`, as a QPainter may open on a widget only there.
void PaintUploadBox(QWidget& box, const QString& caption, int captionTop)
{
    QPainter painter(&box);
    const QRect rect = box.rect();
    const int width = rect.width();
    const int height = rect.height();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::kField);
    painter.drawRoundedRect(rect, kRadius, kRadius);

    QPen outline(Theme::kCardEdge, 1, Qt::DotLine);
    painter.setPen(outline);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect.adjusted(1, 1, -1, -1), kRadius, kRadius);

    // In the 90x120 tile the icon, at most 32 high, starts at 60 - 30 = 30 and ends by 62; the
    // caption band, with `captionTop` 12, runs from 72 to 92.
    if (const QPixmap& icon = UploadIcon(); !icon.isNull())
        painter.drawPixmap((width - icon.width()) / 2, height / 2 - 30, icon);

    QFont font = painter.font();
    font.setPixelSize(12);
    painter.setFont(font);
    painter.setPen(Theme::kSoftText);
    painter.drawText(QRect(0, height / 2 + captionTop, width, 20), Qt::AlignCenter, caption);
}

void UploadImageWidget::paintEvent(QPaintEvent* /*event*/)
{
    PaintUploadBox(*this, tr("上传图片"), 12);
}
