#include "ai/image/widgets/ImageStackWidget.h"

#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace {

constexpr double kEdgeDegrees = 5;
/// Fewer pictures keep the spacing of this many and fill only the left of the fan.
constexpr int kFullFan = 8;
constexpr double kCornerRadius = 8;

double Radians(double degrees)
{
    return degrees * std::numbers::pi / 180;
}

} // namespace

ImageStackWidget::ImageStackWidget(QWidget* parent, int width, int height)
    : QWidget(parent), m_baseWidth(width), m_baseHeight(height)
{
    setFixedSize(width, height);
    setMouseTracking(true);
}

QPixmap ImageStackWidget::Load(const QString& path) const
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    // Twice the thumbnail, for dense screens.
    const QSize bound(m_baseWidth, m_baseHeight * 2);
    if (full.isValid() && (full.width() > bound.width() || full.height() > bound.height()))
        reader.setScaledSize(full.scaled(bound, Qt::KeepAspectRatioByExpanding));
    return QPixmap::fromImage(reader.read());
}

void ImageStackWidget::addImage(const QString& path)
{
    m_paths.append(path);
    m_pixmaps.append(Load(path));
    update();
}

void ImageStackWidget::addImages(const QList<QString>& paths)
{
    for (const QString& path : paths) {
        m_paths.append(path);
        m_pixmaps.append(Load(path));
    }
    update();
}

void ImageStackWidget::clearImages()
{
    m_paths.clear();
    m_pixmaps.clear();
    update();
}

void ImageStackWidget::paintEvent(QPaintEvent* /*event*/)
{
    if (m_pixmaps.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const int thumbWidth = static_cast<int>(m_baseWidth * 0.4);
    const int thumbHeight = static_cast<int>(m_baseHeight * 0.8);
    const double w = width();
    const double h = height();
    // The fan turns around a point well below the widget.
    const double pivotY = h + 3.0 * m_baseHeight;
    const double radius = pivotY - h / 2;
    const double halfOpening = std::atan2(w / 2, radius) * 180 / std::numbers::pi;
    const double start = -halfOpening + kEdgeDegrees;
    const int count = static_cast<int>(m_pixmaps.size());
    const double step = count < 2 ? 0 : (halfOpening - kEdgeDegrees - start) / (std::max(count, kFullFan) - 1);
    for (int index = 0; index < count; ++index) {
        const QPixmap& pixmap = m_pixmaps[index];
        if (pixmap.isNull())
            continue;
        const double angle = start + index * step;
        const QPointF centre(std::sin(Radians(angle)) * radius + w / 2, pivotY - std::cos(Radians(angle)) * radius);
        QPixmap thumb;
        if (pixmap.width() < pixmap.height()) {
            thumb = pixmap.scaled(thumbWidth, thumbHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        } else {
            const int scaledWidth =
                static_cast<int>(std::lround(static_cast<double>(thumbHeight) / pixmap.height() * pixmap.width()));
            const QPixmap scaled =
                pixmap.scaled(scaledWidth, thumbHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            thumb = scaled.copy(std::max((scaled.width() - thumbWidth) / 2, 0), 0, std::min(thumbWidth, scaled.width()),
                                thumbHeight);
        }
        painter.save();
        painter.translate(centre);
        painter.rotate(angle);
        const QRectF box(-thumb.width() / 2.0, -thumb.height() / 2.0, thumb.width(), thumb.height());
        QPainterPath clip;
        clip.addRoundedRect(box, kCornerRadius, kCornerRadius);
        painter.setClipPath(clip);
        painter.drawPixmap(box.topLeft(), thumb);
        painter.restore();
    }
}
