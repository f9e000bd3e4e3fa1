#include "editor/dialogs/EraseBBoxDialog.h"

#include "foundation/U7Time.h"
#include "kit/Buttons.h"
#include "kit/Labels.h"
#include "kit/Prompts.h"
#include "media/U7VideoContext.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr QSize kDialogSize{720, 654};
constexpr QRect kLabelGeometry{226, 14, 268, 22};
constexpr QRect kImageGeometry{39, 52, 631, 441};
constexpr QRect kSequenceGeometry{24, 520, 671, 46};
constexpr QRect kCancelGeometry{522, 611, 82, 26};
constexpr QRect kSelectGeometry{614, 611, 82, 26};
/// A box smaller than this, in picture pixels, is not one.
constexpr int kMinBoxSide = 2;
constexpr int kMaxThumbnails = 2048;
constexpr int kStripLineWidth = 3;
constexpr int kStripRadius = 4;

/// The box with both corners included.
QRect BoxOf(const QPoint& start, const QPoint& end)
{
    return QRect(QPoint(std::min(start.x(), end.x()), std::min(start.y(), end.y())),
                 QPoint(std::max(start.x(), end.x()), std::max(start.y(), end.y())));
}

} // namespace

VideoImageSequenceWidget::VideoImageSequenceWidget(QWidget* parent) : QWidget(parent) {}

VideoImageSequenceWidget::~VideoImageSequenceWidget() = default;

bool VideoImageSequenceWidget::setVideoFile(const QString& path)
{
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
        const int cells = width() / (thumbnailWidth >= 2 ? thumbnailWidth : 1) + 1;
        const int step = std::max(m_frameCount / cells, 1);
        const std::int64_t end = U7Time(m_duration).toNormalTime();
        U7Time time;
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
    const int cell = m_thumbnails.front().width();
    for (std::size_t index = 0; index < m_thumbnails.size(); ++index)
        painter.drawImage(QRect(static_cast<int>(index) * cell, 0, cell, height()), m_thumbnails[index]);
    painter.setPen(QPen(Qt::white, kStripLineWidth));
    painter.drawRoundedRect(rect(), kStripRadius, kStripRadius);
    painter.setPen(QPen(Qt::yellow, kStripLineWidth));
    painter.drawLine(m_cursor, 0, m_cursor, height());
}

QPoint ImageBBoxWidget::OnPicture(const QPoint& point) const
{
    return {std::clamp(point.x(), 0, std::max(width() - 1, 0)), std::clamp(point.y(), 0, std::max(height() - 1, 0))};
}

void ImageBBoxWidget::mousePressEvent(QMouseEvent* event)
{
    start = end = OnPicture(event->position().toPoint());
    update();
}

void ImageBBoxWidget::mouseMoveEvent(QMouseEvent* event)
{
    end = OnPicture(event->position().toPoint());
    update();
}

void ImageBBoxWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture);
    if (end == start)
        return;
    painter.setPen(QPen(QColor(255, 0, 0), 3));
    painter.drawRect(QRect(start, end));
}

EraseBBoxDialog::EraseBBoxDialog(QWidget* parent)
    : DialogBase(parent, Theme::kPanel),
      m_sequence(new VideoImageSequenceWidget(this)),
      m_image(new ImageBBoxWidget(this)),
      m_label(MakeLabel(tr("选择擦除框"), this, "@softText", 16)),
      m_select(new PrimaryPushButton(tr("确认"), this))
{
    setFixedSize(kDialogSize);
    setFocusPolicy(Qt::StrongFocus);
    m_label->setObjectName("label");
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setGeometry(kLabelGeometry);
    m_image->setObjectName("widget_image");
    m_image->setGeometry(kImageGeometry);
    m_sequence->setObjectName("widget_sequence");
    m_sequence->setGeometry(kSequenceGeometry);
    auto* cancel = new PushButton(tr("取消"), this);
    cancel->setObjectName("button_cancel");
    cancel->setGeometry(kCancelGeometry);
    m_select->setObjectName("button_select");
    m_select->setGeometry(kSelectGeometry);
    connect(m_sequence, &VideoImageSequenceWidget::timeChanged, this, &EraseBBoxDialog::changeImage);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_select, &QPushButton::clicked, this, &EraseBBoxDialog::Confirm);
}

bool EraseBBoxDialog::SetVideoFile(const QString& path)
{
    return m_sequence->setVideoFile(path);
}

void EraseBBoxDialog::SetTitle(const QString& title)
{
    m_label->setText(title);
}

void EraseBBoxDialog::SetButtonText(const QString& text)
{
    m_select->setText(text);
}

std::int64_t EraseBBoxDialog::GetVideoDuration() const
{
    return m_sequence->Duration();
}

QSize EraseBBoxDialog::GetImageSize(bool inVideo) const
{
    const QSize size = m_image->size();
    if (!inVideo)
        return size;
    return {static_cast<int>(std::lround(size.width() * m_scale)),
            static_cast<int>(std::lround(size.height() * m_scale))};
}

QRect EraseBBoxDialog::GetEraseRect(bool inVideo) const
{
    const QRect box = BoxOf(m_image->start, m_image->end);
    if (!inVideo || box.width() <= 1 || box.height() <= 1)
        return box;
    const auto scaled = [this](int length) { return static_cast<int>(static_cast<float>(length) * m_scale); };
    const QRect inPixels(scaled(box.x()), scaled(box.y()), scaled(box.width()), scaled(box.height()));
    // The picture's edge may round to a pixel beyond the video's.
    const QSize video = m_sequence->VideoSize();
    return video.isValid() ? inPixels & QRect(QPoint(), video) : inPixels;
}

void EraseBBoxDialog::showEvent(QShowEvent* event)
{
    DialogBase::showEvent(event);
    if (!std::exchange(m_firstShow, false))
        return;
    const QSize video = m_sequence->VideoSize();
    QRect fitted = m_image->geometry();
    if (video.width() > 0 && video.height() > 0) {
        // The largest rectangle of the video's shape in the area, centred.
        if (static_cast<float>(fitted.width()) / static_cast<float>(fitted.height()) >
            static_cast<float>(video.width()) / static_cast<float>(video.height())) {
            const int width = fitted.height() * video.width() / video.height();
            fitted.adjust((fitted.width() - width) / 2, 0, 0, 0);
            fitted.setWidth(width);
        } else {
            const int height = fitted.width() * video.height() / video.width();
            fitted.adjust(0, (fitted.height() - height) / 2, 0, 0);
            fitted.setHeight(height);
        }
        m_image->setGeometry(fitted);
        m_scale = static_cast<float>(video.width()) / static_cast<float>(fitted.width());
    }
    const auto shown = [this](const QPoint& point) {
        return QPoint(static_cast<int>(std::lround(point.x() / static_cast<double>(m_scale))),
                      static_cast<int>(std::lround(point.y() / static_cast<double>(m_scale))));
    };
    const QRect inPicture(QPoint(), m_image->size());
    const auto onPicture = [&inPicture](const QPoint& point) {
        return QPoint(std::clamp(point.x(), 0, inPicture.right()), std::clamp(point.y(), 0, inPicture.bottom()));
    };
    m_image->start = onPicture(shown(m_presetArea.topLeft()));
    m_image->end = onPicture(shown(m_presetArea.bottomRight()));
    changeImage(0);
}

void EraseBBoxDialog::changeImage(int index)
{
    m_frameIndex = std::clamp(index, 0, std::max(m_sequence->FrameCount() - 1, 0));
    const QImage frame = m_sequence->GetFrame(m_frameIndex);
    if (frame.isNull())
        return;
    m_image->picture =
        QPixmap::fromImage(frame.scaled(m_image->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    m_image->update();
}

void EraseBBoxDialog::frameChanged(bool forward)
{
    const int next = m_frameIndex + (forward ? 1 : -1);
    if (next < 0 || next >= m_sequence->FrameCount())
        return;
    changeImage(next);
    m_sequence->updateTime(m_frameIndex);
}

void EraseBBoxDialog::keyPressEvent(QKeyEvent* event)
{
    // Every other key, Esc too, does nothing here and goes nowhere else.
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)
        frameChanged(event->key() == Qt::Key_Right);
}

void EraseBBoxDialog::Confirm()
{
    const QRect box = BoxOf(m_image->start, m_image->end);
    if (box.width() >= kMinBoxSide && box.height() >= kMinBoxSide)
        accept();
    else
        Prompts::Warning(this, tr("提示"), tr("请先在视频显示画面用鼠标拖动裁剪框"));
}
