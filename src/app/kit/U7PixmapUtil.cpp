/*
 * Draws a picture onto a new pixmap of a wanted size, as a rounded texture, on a black plate or
 * under an outline. The variants differ in how they scale and place the picture; Painted prepares
 * the canvas and painter for them and runs their drawing.
 */
#include "kit/U7PixmapUtil.h"

#include <QPainter>

namespace U7PixmapUtil {
namespace {

// The drawing runs before this returns, so callers may capture by reference. An empty size gives a
// null pixmap and the drawing is not called.
QPixmap Painted(const QSize& size, const QColor& background, const std::function<void(QPainter&)>& paint)
{
    if (size.isEmpty())
        return {};
    QPixmap result(size);
    result.fill(background);
    QPainter painter(&result);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    paint(painter);
    // The painter has to let go of the pixmap before it is handed out.
    painter.end();
    return result;
}

QSize FittedToHeight(const QPixmap& picture, int height)
{
    // A null picture has height 0, so it must not reach the division. The product is taken in 64
    // bits; 1920 x 1080 at height 90 gives 160 x 90.
    return {picture.isNull() ? 0 : static_cast<int>(qint64{picture.width()} * height / picture.height()), height};
}

QPixmap Stretched(const QPixmap& picture, const QSize& size)
{
    QPixmap stretched = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Scaling keeps the source's pixel ratio. At 2 the result would be drawn at half the size that
    // the callers have computed with.
    stretched.setDevicePixelRatio(1);
    return stretched;
}

} // namespace

QPixmap CreateRoundedPixmap(const QPixmap& picture, const QSize& size, int radius, Qt::GlobalColor background)
{
    return Painted(picture.isNull() ? QSize() : size, background, [&](QPainter& painter) {
        // The texture starts at the canvas origin and has the size of the rectangle, so it covers
        // it once without repeating, and the rounded shape cuts its corners.
        painter.setBrush(Stretched(picture, size));
        painter.drawRoundedRect(QRect({}, size), radius, radius);
    });
}

QPixmap CreateRoundedPixmapWithRatio(const QPixmap& picture, const QSize& size, int radius, Qt::GlobalColor background)
{
    return CreateRoundedPixmap(picture, FittedToHeight(picture, size.height()), radius, background);
}

QPixmap CreateRoundedPixmapScaleWithRatio(const QPixmap& picture, const QSize& size, int radius)
{
    return Painted(size, Qt::transparent, [&](QPainter& painter) {
        painter.setBrush(Qt::black);
        painter.drawRoundedRect(QRect({}, size), radius, radius);
        // The offset turns negative for a picture wider than the plate, which crops both sides
        // alike: a fitted width of 200 on a plate of 100 starts at -50.
        if (const QSize fitted = FittedToHeight(picture, size.height()); !fitted.isEmpty())
            painter.drawPixmap((size.width() - fitted.width()) / 2, 0, Stretched(picture, fitted));
    });
}

QPixmap CreateRoundedPixmapFitInside(const QPixmap& picture, const QSize& size, int radius)
{
    return Painted(size, Qt::transparent, [&](QPainter& painter) {
        painter.setBrush(Qt::black);
        painter.drawRoundedRect(QRect({}, size), radius, radius);
        if (picture.isNull())
            return;
        if (const QSize fitted = picture.size().scaled(size, Qt::KeepAspectRatio); !fitted.isEmpty()) {
            painter.drawPixmap((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2,
                               Stretched(picture, fitted));
        }
    });
}

QPixmap CreateRoundedPixmapNoScale(const QPixmap& picture, const QSize& size)
{
    return Painted(size, Qt::transparent, [&](QPainter& painter) {
        // A picture larger than the tile gets negative offsets and shows its middle.
        painter.drawPixmap((size.width() - picture.width()) / 2, (size.height() - picture.height()) / 2, picture);
        // No brush has been set, so the rectangle adds only its outline, drawn last to lie over
        // the picture.
        painter.setPen(Qt::blue);
        painter.drawRoundedRect(QRect({}, size), 6, 6);
    });
}

} // namespace U7PixmapUtil
