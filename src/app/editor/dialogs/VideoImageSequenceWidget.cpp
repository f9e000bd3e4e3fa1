/*
 * Draws a filmstrip of a video and turns pointer positions into frame numbers. setVideoFile opens
 * the decoder that GetFrame keeps using, while showEvent fills the strip through a second decoder
 * that lives only for that call, so the file has to be set before the widget is shown. Mouse
 * events go through FollowPointer, which moves the cursor and emits timeChanged; updateTime moves
 * the cursor without emitting.
 */
#include "editor/dialogs/VideoImageSequenceWidget.h"

#include "foundation/U7Time.h"
#include "media/U7VideoContext.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <utility>

namespace {

constexpr int kMaxThumbnails = 2048;
constexpr int kStripLineWidth = 3;
constexpr int kStripRadius = 4;

} // namespace

VideoImageSequenceWidget::VideoImageSequenceWidget(QWidget* parent) : QWidget(parent) {}

VideoImageSequenceWidget::~VideoImageSequenceWidget() = default;

bool VideoImageSequenceWidget::setVideoFile(const QString& path)
{
    // Everything about the former video goes first, so an empty path or a failed open leaves zero
    // counts and an invalid size. The path stays set after a failed open, which is why showEvent
    // tests the decoder too.
    m_decoder.reset();
    m_thumbnails.clear();
    m_frameCount = 0;
    m_duration = 0;
    m_videoSize = QSize();
    m_path = path;
    if (path.isEmpty())
        return false;
    auto decoder = std::make_unique<U7VideoContext>();
    decoder->SetFormatConvertByOpenGL(false);
    if (!decoder->Initialize(path, 0, false))
        return false;
    m_decoder = std::move(decoder);
    const VideoParam& param = m_decoder->GetVideoParam();
    m_duration = param.durationMs;
    m_videoSize = QSize(param.width, param.height);
    m_frameCount = std::max(U7Time(m_duration).getFrameNo(), 1);
    return true;
}

QImage VideoImageSequenceWidget::GetFrame(int frame)
{
    if (!m_decoder)
        return {};
    m_decoder->Preview(U7Time::FromFrame(frame).toNormalTime());
    return m_decoder->CopyPlayFrame();
}

void VideoImageSequenceWidget::updateTime(int frame)
{
    const float frames = m_frameCount < 2 ? 1.0f : static_cast<float>(m_frameCount);
    // In a widget 600 wide, frame 150 of 300 puts the cursor at x = 300.
    m_cursor = static_cast<int>(static_cast<float>(width()) * (static_cast<float>(frame) / frames));
    update();
}

void VideoImageSequenceWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_thumbnails.clear();
    if (m_path.isEmpty() || !m_decoder)
        return;
    U7VideoContext small;
    small.SetFormatConvertByOpenGL(false);
    if (small.Initialize(m_path, std::max(height(), 1), false)) {
        const int thumbnailWidth = small.GetVideoParam().outputWidth;
        // One cell more than fits whole, so the strip reaches the right edge: 600 wide with
        // thumbnails of 100 gives 7 cells, and 300 frames then give a step of 42.
        const int cells = width() / (thumbnailWidth >= 2 ? thumbnailWidth : 1) + 1;
        const int step = std::max(m_frameCount / cells, 1);
        const std::int64_t end = U7Time(m_duration).toNormalTime();
        U7Time time;
        // The cap counts attempts, not stored images, so the loop also ends when no frame decodes.
        for (int count = 0; time.toNormalTime() <= end && count < kMaxThumbnails; ++count, time.advance(step)) {
            small.Preview(time.toNormalTime());
            if (QImage frame = small.CopyPlayFrame(); !frame.isNull())
                m_thumbnails.push_back(std::move(frame));
        }
    }
    Q_EMIT timeChanged(0);
}

void VideoImageSequenceWidget::FollowPointer(int x)
{
    m_cursor = x;
    const float widgetWidth = width() < 2 ? 1.0f : static_cast<float>(width());
    const float frames = m_frameCount < 2 ? 1.0f : static_cast<float>(m_frameCount);
    // With 300 frames on 600 pixels, x = 300 gives frame 150, and x = 600 gives 300, which the
    // clamp below turns into 299.
    const int frame = static_cast<int>(static_cast<float>(x) / widgetWidth * frames);
    // A pointer beyond either end still means a frame of the video.
    Q_EMIT timeChanged(std::clamp(frame, 0, std::max(m_frameCount - 1, 0)));
    update();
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
    // Ends the drag and ignores a release whose press did not land here.
    if (!std::exchange(m_pressed, false))
        return;
    FollowPointer(event->position().toPoint().x());
}

void VideoImageSequenceWidget::paintEvent(QPaintEvent*)
{
    if (m_thumbnails.empty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The first thumbnail sets the width of every cell, and each image is stretched to the
    // widget's height.
    const int cell = m_thumbnails.front().width();
    for (std::size_t index = 0; index < m_thumbnails.size(); ++index)
        painter.drawImage(QRect(static_cast<int>(index) * cell, 0, cell, height()), m_thumbnails[index]);
    painter.setPen(QPen(Qt::white, kStripLineWidth));
    painter.drawRoundedRect(rect(), kStripRadius, kStripRadius);
    painter.setPen(QPen(Qt::yellow, kStripLineWidth));
    painter.drawLine(m_cursor, 0, m_cursor, height());
}
