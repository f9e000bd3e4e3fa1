/*
 * Plays a local video in an endless loop and paints its frames inside a rounded, optionally
 * bordered box. The player delivers frames to a sink, whose handler keeps the latest one as an
 * image and asks for a repaint. Playback follows visibility, so a file set while the widget is
 * hidden starts at the next show.
 */
#include "ai/fission/LoopingVideoPreviewWidget.h"

#include "kit/MediaPlayer.h"
#include "media/VideoFramePicture.h"

#include <QFileInfo>
#include <QMediaPlayer>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

LoopingVideoPreviewWidget::LoopingVideoPreviewWidget(QWidget* parent)
    : QWidget(parent), m_player(MakeMediaPlayer(this)), m_sink(new QVideoSink(this))
{
    setObjectName("loopingVideoPreview");
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(200, 360);
    m_player->setVideoOutput(m_sink);
    m_player->setLoops(QMediaPlayer::Infinite);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        // An invalid frame, or one that gives no image, is skipped, so the last good picture
        // stays.
        if (!frame.isValid())
            return;
        QImage image = PictureOf(frame);
        if (image.isNull())
            return;
        m_frame = std::move(image);
        update();
    });
}

void LoopingVideoPreviewWidget::setVideoFile(const QString& path)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    m_path = path;
    SetLocalSource(*m_player, path);
    if (isVisible())
        m_player->play();
}

void LoopingVideoPreviewWidget::SetBorder(int width, const QString& colour)
{
    m_borderWidth = width;
    m_borderColour = colour;
    update();
}

void LoopingVideoPreviewWidget::SetBorderRadius(int radius)
{
    m_radius = radius;
    update();
}

void LoopingVideoPreviewWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_path.isEmpty() && m_player->playbackState() != QMediaPlayer::PlayingState)
        m_player->play();
}

// Pausing instead of stopping keeps the position, so the next show resumes where the video left
// off.
void LoopingVideoPreviewWidget::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_player->playbackState() == QMediaPlayer::PlayingState)
        m_player->pause();
}

void LoopingVideoPreviewWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Half a pixel in, so a one-pixel border centred on the path fills whole pixels.
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath rounded;
    rounded.addRoundedRect(area, m_radius, m_radius);
    painter.fillPath(rounded, QColor(0x1A, 0x1A, 0x1A));
    if (!m_frame.isNull()) {
        // The whole picture, centred, keeping its proportions.
        const QSize fitted = m_frame.size().scaled(size(), Qt::KeepAspectRatio);
        // A 1920x1080 frame in a 200x360 widget becomes 200x112 and starts at y = (360 - 112) / 2
        // = 124.
        const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        painter.save();
        painter.setClipPath(rounded);
        painter.drawImage(target, m_frame);
        // The clip must end here, or it would cut off the outer half of the border.
        painter.restore();
    }
    if (m_borderWidth > 0 && !m_borderColour.isEmpty()) {
        painter.setPen(QPen(QColor(m_borderColour), m_borderWidth));
        painter.drawPath(rounded);
    }
}
