/*
 * Paints an image inside a rounded outline and, over it, an optional shade, border and progress
 * bar. The setters only store their value and ask for a repaint; the work is done in `paintEvent`.
 * Scaling is costly, so `Prepared` keeps the scaled picture until the size in device pixels
 * changes or `SetImage` empties it.
 */
#include "shell/controls/ImageWidget.h"

#include "PlatformOpen.h"

#include "kit/Theme.h"
#include "kit/U7PixmapUtil.h"

#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

QImage ImageWidget::LoadImageWithAutoTransform(const QString& path)
{
    const auto file = platform::OpenForReading(path);
    // The reader works through the opened file, so `file` has to live as long as it does.
    QImageReader reader(file.get());
    // The orientation stored in a photo is applied, and the format is told by the content, so a
    // wrong file extension does no harm.
    reader.setAutoTransform(true);
    reader.setDecideFormatFromContent(true);
    return path.isEmpty() ? QImage() : reader.read();
}

void ImageWidget::SetImage(const QImage& image)
{
    m_image = image;
    // An empty pixmap never has the size that `Prepared` asks for, which is at least 1 by 1, so
    // the next paint scales anew.
    m_prepared = {};
    update();
}

void ImageWidget::SetDirectMode()
{
    m_direct = true;
    // Setting the same image again drops the picture that was scaled in the former mode. Direct
    // mode takes precedence over whole mode in `Prepared`.
    SetImage(m_image);
}

void ImageWidget::SetWholeMode()
{
    m_whole = true;
    SetImage(m_image);
}

void ImageWidget::SetBorderRadius(int radius)
{
    m_radius = radius;
    update();
}

void ImageWidget::SetImageBorderRadius(int topLeft, int topRight, int bottomLeft, int bottomRight)
{
    // Once these are set, `Outline` uses them in place of the common radius, even if all are 0.
    m_cornerRadii = {std::max(topLeft, 0), std::max(topRight, 0), std::max(bottomLeft, 0), std::max(bottomRight, 0)};
    update();
}

void ImageWidget::SetBorder(int width, const QString& color)
{
    m_borderWidth = width;
    m_borderColor = QColor(color);
    update();
}

void ImageWidget::SetSelectStatus(bool shaded)
{
    m_shaded = shaded;
    update();
}

void ImageWidget::SetProgress(int percent)
{
    // The limits keep the filled part of the bar within its track.
    m_progress = std::clamp(percent, 0, 100);
    update();
}

void ImageWidget::SetProgressVisible(bool visible)
{
    m_progressVisible = visible;
    update();
}

void ImageWidget::mouseReleaseEvent(QMouseEvent* /*event*/)
{
    Q_EMIT clicked();
}

QPainterPath ImageWidget::Outline() const
{
    const QRectF box = rect();
    QPainterPath path;
    if (!m_cornerRadii) {
        path.addRoundedRect(box, m_radius, m_radius);
        return path;
    }
    const auto [topLeft, topRight, bottomLeft, bottomRight] = *m_cornerRadii;
    // Draws the edge up to where the rounding starts, then a curve with the corner as control
    // point. For a corner at (100, 0) with radius 10 the line ends at (90, 0) and the curve at
    // (100, 10).
    const auto turn = [&](QPointF corner, QPointF in, QPointF out) {
        path.lineTo(corner + in);
        path.quadTo(corner, corner + out);
    };
    path.moveTo(box.topLeft() + QPointF(topLeft, 0));
    turn(box.topRight(), QPointF(-topRight, 0), QPointF(0, topRight));
    turn(box.bottomRight(), QPointF(0, -bottomRight), QPointF(-bottomRight, 0));
    turn(box.bottomLeft(), QPointF(bottomLeft, 0), QPointF(0, -bottomLeft));
    turn(box.topLeft(), QPointF(0, topLeft), QPointF(topLeft, 0));
    return path;
}

const QPixmap& ImageWidget::Prepared()
{
    // A widget of 130 by 130 at a ratio of 1.5 needs 195 by 195 pixels. A move to a screen with
    // another ratio therefore also renews the picture.
    const QSize pixels = (size() * devicePixelRatioF()).expandedTo({1, 1});
    if (m_prepared.size() != pixels) {
        const QPixmap picture = QPixmap::fromImage(m_image);
        if (m_direct)
            m_prepared = picture.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        else if (m_whole)
            m_prepared = U7PixmapUtil::CreateRoundedPixmapFitInside(picture, pixels, 0);
        else
            m_prepared = U7PixmapUtil::CreateRoundedPixmapScaleWithRatio(picture, pixels, 0);
        // With the ratio set, the pixmap covers the widget's logical size when it is used as a
        // brush.
        m_prepared.setDevicePixelRatio(devicePixelRatioF());
    }
    return m_prepared;
}

void ImageWidget::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // The image is a brush that fills this path, which rounds its corners smoothly. The shade and
    // the border use the same path and so match its shape.
    const QPainterPath outline = Outline();
    if (!m_image.isNull())
        painter.fillPath(outline, Prepared());
    if (m_shaded)
        painter.fillPath(outline, Theme::kShade);
    if (m_borderWidth > 0)
        painter.strokePath(outline, QPen(m_borderColor, m_borderWidth));
    if (m_progressVisible)
        PaintProgress(painter);
}

void ImageWidget::PaintProgress(QPainter& painter) const
{
    constexpr int kBarHeight = 6;
    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    const QString text = QString::number(m_progress) + '%';
    // At a width of 200 the span is 180. A text 30 wide gives a track from x 10 that is 142 wide,
    // and the text starts at 160, 8 past its end.
    const int span = width() * 9 / 10;
    const int textLeft = span - painter.fontMetrics().horizontalAdvance(text);
    const QRect track((width() - span) / 2, (height() - kBarHeight) / 2, textLeft - 8, kBarHeight);
    painter.setPen(QColor(88, 255, 99));
    painter.drawText(textLeft + track.left(), track.top() + painter.fontMetrics().ascent() / 2, text);
    // A narrow widget shows the percentage alone.
    if (track.width() <= 30)
        return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(88, 255, 99, 51));
    painter.drawRoundedRect(track, 3, 3);
    painter.setBrush(QColor(0, 225, 0, 200));
    painter.drawRoundedRect(QRect(track.topLeft(), QSize(track.width() * m_progress / 100, kBarHeight)), 3, 3);
}
