#include "editor/dialogs/ImageSequenceWidget.h"

#include "kit/Theme.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

void ImageSequenceWidget::setImages(const std::vector<QImage>& images)
{
    m_thumbnails.clear();
    for (const QImage& image : images)
        m_thumbnails.push_back(image.scaled(width() / static_cast<int>(images.size()), height()));
    update();
}

TimeScale ImageSequenceWidget::Axis() const
{
    return TimeScale::Frames(m_frameCount, std::max(width(), 1));
}

void ImageSequenceWidget::updateTime(int frame)
{
    m_cursor = m_frameCount > 0 ? static_cast<int>(Axis().XOfFrame(frame)) : 0;
    update();
}

void ImageSequenceWidget::mouseMoveEvent(QMouseEvent* event)
{
    m_cursor = std::clamp(event->position().toPoint().x(), 0, width());
    update();
    Q_EMIT timeChanged(m_frameCount > 0 ? Axis().FrameAt(m_cursor).getFrameNo() : 0);
}

void ImageSequenceWidget::paintEvent(QPaintEvent* /*event*/)
{
    if (m_thumbnails.empty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    int x = 0;
    for (const QImage& thumbnail : m_thumbnails) {
        painter.drawImage(x, 0, thumbnail);
        x += thumbnail.width();
    }
    painter.setPen(QPen(Theme::kText, 3));
    painter.drawRoundedRect(rect(), Theme::kControlRadius, Theme::kControlRadius);
    painter.setPen(QPen(Qt::yellow, 3));
    painter.drawLine(m_cursor, 0, m_cursor, height());
}
