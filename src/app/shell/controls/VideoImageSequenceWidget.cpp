/*
 * Paints a strip of thumbnails with a frame and a marker over it, and turns presses and drags on
 * it into frame numbers. setVideoFile opens a decoder and takes the frame count from it;
 * showEvent, which works only with that decoder open, chooses a step and has ShowMaterial start an
 * extractor. From then on timerEvent moves finished images into m_thumbnails and paintEvent lays
 * out what has come so far. Axis ties pixels to frames for the pointer and the marker, while Tiles
 * does so for the thumbnails.
 */
#include "shell/controls/VideoImageSequenceWidget.h"

#include "clipmodel/U7Material.h"
#include "clips/U7DecalImageExtractor.h"
#include "foundation/U7Time.h"
#include "media/U7VideoContext.h"
#include "media/U7VideoImageExtractor.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <utility>

namespace {

constexpr int kPollMs = 100;
constexpr int kStripLineWidth = 3;
constexpr int kStripRadius = 4;

/// Takes what the extractor has made, and releases it once it is done.
void Collect(auto& extractor, std::vector<QImage>& thumbnails)
{
    if (!extractor)
        return;
    // Asked before the images are taken: an image finished between the two calls is then collected
    // at the next poll. Asked afterwards, it could be lost with the extractor.
    const bool done = extractor->IsDone();
    extractor->AppendImages(thumbnails);
    if (done)
        extractor.reset();
}

} // namespace

VideoImageSequenceWidget::VideoImageSequenceWidget(QWidget* parent) : QWidget(parent) {}

VideoImageSequenceWidget::~VideoImageSequenceWidget() = default;

bool VideoImageSequenceWidget::setVideoFile(const QString& path)
{
    // All that belongs to the earlier file goes first, so an empty path or a failed open leaves no
    // thumbnails, marker or frames.
    m_decoder.reset();
    StopThumbnails();
    m_framedWhole = false;
    m_marker.reset();
    m_frameCount = 0;
    m_duration = 0;
    m_videoSize = QSize();
    m_path = path;
    update();
    if (path.isEmpty())
        return false;
    auto decoder = std::make_unique<U7VideoContext>();
    decoder->SetFormatConvertByOpenGL(false);
    if (!decoder->Initialize(path, 0, false))
        return false;
    // Kept only once it is open: GetFrame and showEvent take a decoder that is there for a
    // readable video.
    m_decoder = std::move(decoder);
    const VideoParam& param = m_decoder->GetVideoParam();
    m_duration = param.durationMs;
    m_videoSize = QSize(param.width, param.height);
    m_frameCount = std::max(U7Time(m_duration).getFrameNo(), 1);
    FrameWhole();
    m_marker = 0;
    return true;
}

QImage VideoImageSequenceWidget::GetFrame(int frame)
{
    if (!m_decoder)
        return {};
    m_decoder->Preview(U7Time::FromFrame(frame).toNormalTime());
    return m_decoder->CopyPlayFrame();
}

TimeScale VideoImageSequenceWidget::Axis() const
{
    return TimeScale::Frames(std::max(m_frameCount, 1), std::max(width(), 1));
}

void VideoImageSequenceWidget::updateTime(int frame)
{
    // Emits nothing, so an owner may call it in answer to timeChanged without a loop.
    SetMarker(static_cast<int>(Axis().XOfFrame(frame)));
}

void VideoImageSequenceWidget::SetMarker(std::optional<double> x)
{
    m_marker = x;
    update();
}

void VideoImageSequenceWidget::ShowMaterial(const U7Material& material, ResourceType kind, int step)
{
    StopThumbnails();
    // paintEvent divides by the step, so it is never 0: 5 frames over 8 cells would give 0 and
    // become 1.
    m_step = std::max(step, 1);
    const int height = std::max(this->height(), 1);
    if (kind == ResourceType::Video) {
        m_videoExtractor = std::make_unique<U7VideoImageExtractor>();
        m_videoExtractor->Extractor(material, height, m_step);
    } else if (kind == ResourceType::Decal) {
        m_stickerExtractor = std::make_unique<U7DecalImageExtractor>(material);
        m_stickerExtractor->Extractor(height);
    }
    m_poll.start(kPollMs, this);
}

void VideoImageSequenceWidget::ShowThumbnails(std::vector<QImage> thumbnails)
{
    // Also ends a running extractor and its polling, so that no image of an earlier material is
    // added to those handed in.
    StopThumbnails();
    m_step = 1;
    m_thumbnails = std::move(thumbnails);
    update();
}

void VideoImageSequenceWidget::StopThumbnails()
{
    m_videoExtractor.reset();
    m_stickerExtractor.reset();
    m_poll.stop();
    m_thumbnails.clear();
}

TimeScale VideoImageSequenceWidget::Tiles(int tileWidth) const
{
    return TimeScale::Frames(m_step, tileWidth);
}

void VideoImageSequenceWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_decoder)
        return;
    StopThumbnails();
    // As many thumbnails as the strip holds, and one more, evenly over the video.
    U7VideoContext sizing;
    sizing.SetFormatConvertByOpenGL(false);
    if (sizing.Initialize(m_path, std::max(height(), 1), false)) {
        const int thumbnailWidth = sizing.GetVideoParam().outputWidth;
        // A strip 600 wide with thumbnails 80 wide has 600 / 80 + 1 = 8 cells, so 900 frames give
        // a step of 112. A thumbnail width below 2 counts as 1, which keeps the division from
        // meeting 0.
        const int cells = width() / (thumbnailWidth >= 2 ? thumbnailWidth : 1) + 1;
        ShowMaterial(U7Material(ResourceType::Video, m_path, QString()), ResourceType::Video, m_frameCount / cells);
    }
    Q_EMIT timeChanged(0);
}

void VideoImageSequenceWidget::timerEvent(QTimerEvent* /*event*/)
{
    Collect(m_videoExtractor, m_thumbnails);
    Collect(m_stickerExtractor, m_thumbnails);
    if (!m_videoExtractor && !m_stickerExtractor)
        m_poll.stop();
    update();
}

void VideoImageSequenceWidget::FollowPointer(int x)
{
    // The marker keeps the pointer's own x, even outside the strip; only the frame is held in
    // range. With 300 frames, a drag past the right end gives 299.
    SetMarker(x);
    // A pointer beyond either end still means a frame of the video.
    const auto frame = std::clamp<std::int64_t>(Axis().FrameAt(x).frameNum(), 0, std::max(m_frameCount - 1, 0));
    Q_EMIT timeChanged(static_cast<int>(frame));
}

void VideoImageSequenceWidget::mousePressEvent(QMouseEvent* event)
{
    m_pressed = true;
    FollowPointer(event->position().toPoint().x());
}

void VideoImageSequenceWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressed)
        FollowPointer(event->position().toPoint().x());
}

void VideoImageSequenceWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (!std::exchange(m_pressed, false))
        return;
    FollowPointer(event->position().toPoint().x());
}

void VideoImageSequenceWidget::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    if (!m_thumbnails.empty()) {
        const TimeScale tiles = Tiles(std::max(m_thumbnails.front().width(), 1));
        for (auto x = static_cast<int>(std::max(tiles.OriginX(), 0.0)); x < width();) {
            const std::int64_t index = tiles.FrameAt(x).frameNum() / m_step;
            // Images still being made leave the rest of the strip bare until a later poll, unless
            // the last one is to be repeated.
            if (index >= std::ssize(m_thumbnails) && !m_repeatsLast)
                break;
            const QImage& thumbnail = m_thumbnails[std::clamp<std::int64_t>(index, 0, std::ssize(m_thumbnails) - 1)];
            painter.drawImage(QRect(x, 0, thumbnail.width(), height()), thumbnail);
            // At least one pixel on, since an image without width would keep the loop from ending.
            x += std::max(thumbnail.width(), 1);
        }
    }
    const std::optional<QRectF> window = m_framedWhole ? QRectF(rect()) : m_window;
    if (!window)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, kStripLineWidth));
    painter.drawRoundedRect(*window, kStripRadius, kStripRadius);
    if (m_marker) {
        painter.setPen(QPen(Qt::yellow, kStripLineWidth));
        painter.drawLine(QLineF(*m_marker, 0, *m_marker, height()));
    }
}
