/*
 * Shows frames of a local video and lets the user draw a box on them, then converts that box from
 * picture pixels to video pixels. The file has to be set before the first show, because that show
 * fits the picture area to the video's shape and derives the scale used by the later conversions.
 * The strip and the arrow keys both change frames through changeImage, while the box lives in the
 * image widget and stays put from frame to frame. RegisterEraseBoxPrompt wraps the whole sequence,
 * from opening the file to reading the box, into one question with one answer.
 */
#include "editor/dialogs/EraseBBoxDialog.h"

#include "editor/dialogs/ImageBBoxWidget.h"
#include "kit/Buttons.h"
#include "kit/Labels.h"
#include "kit/Prompts.h"
#include "shell/EraseBoxPrompt.h"
#include "shell/controls/VideoImageSequenceWidget.h"

#include <QKeyEvent>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr QSize kDialogSize{720, 654};
constexpr QRect kLabelGeometry{226, 14, 268, 22};
constexpr QRect kImageGeometry{39, 52, 631, 441};
constexpr QRect kSequenceGeometry{24, 520, 671, 46};
constexpr QRect kCancelGeometry{522, 611, 82, 26};
constexpr QRect kSelectGeometry{614, 611, 82, 26};
/// A box smaller than this, in picture pixels, is not one.
constexpr int kMinBoxSide = 2;

/// The box with both corners included.
QRect BoxOf(const QPoint& start, const QPoint& end)
{
    // A drag may run in any direction: from (3, 5) to (1, 2) gives the top left (1, 2) and the
    // size 3 x 4. Equal corners give 1 x 1, which counts as no box.
    return QRect(QPoint(std::min(start.x(), end.x()), std::min(start.y(), end.y())),
                 QPoint(std::max(start.x(), end.x()), std::max(start.y(), end.y())));
}

} // namespace

EraseBBoxDialog::EraseBBoxDialog(QWidget* parent)
    : DialogBase(parent, Theme::kPanel),
      m_sequence(new VideoImageSequenceWidget(this)),
      m_image(new ImageBBoxWidget(this)),
      m_label(MakeLabel(tr("选择擦除框"), this, "@softText", 16)),
      m_select(new PrimaryPushButton(tr("确认"), this))
{
    setFixedSize(kDialogSize);
    setFocusPolicy(Qt::StrongFocus);
    setWindowTitle(tr("Form"));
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

// The video size here is the picture's size scaled back, not the size the file reports. A 1920 x
// 1080 video is shown at 631 x 354 and comes back as 1920 x 1077, in the same scale as the box
// from GetEraseRect.
QSize EraseBBoxDialog::GetImageSize(bool inVideo) const
{
    const QSize size = m_image->size();
    if (!inVideo)
        return size;
    return {static_cast<int>(std::lround(size.width() * m_scale)),
            static_cast<int>(std::lround(size.height() * m_scale))};
}

// Position and size are scaled separately and cut down to whole pixels. At a scale of 1920 / 631 a
// box at (100, 50) of 200 x 100 becomes (304, 152) of 608 x 304. A box one pixel wide or high, as
// without a drag, is returned unscaled.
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
    // Runs once: the fit starts from the geometry that it changes itself, and a second pass would
    // also replace the user's box with the preset one.
    if (!std::exchange(m_firstShow, false))
        return;
    const QSize video = m_sequence->VideoSize();
    QRect fitted = m_image->geometry();
    if (video.width() > 0 && video.height() > 0) {
        // The largest rectangle of the video's shape in the area, centred.
        if (static_cast<float>(fitted.width()) / static_cast<float>(fitted.height()) >
            static_cast<float>(video.width()) / static_cast<float>(video.height())) {
            // The area is wider than the video, so the height stays and the width shrinks. For
            // 1080 x 1920 in 631 x 441 the width is 248, and the left edge moves in by 191. adjust
            // moves that edge first, then setWidth places the right one.
            const int width = fitted.height() * video.width() / video.height();
            fitted.adjust((fitted.width() - width) / 2, 0, 0, 0);
            fitted.setWidth(width);
        } else {
            // Here the width stays: 1920 x 1080 gets a height of 354, and the top edge moves down
            // by 43.
            const int height = fitted.width() * video.height() / video.width();
            fitted.adjust(0, (fitted.height() - height) / 2, 0, 0);
            fitted.setHeight(height);
        }
        m_image->setGeometry(fitted);
        // Both branches keep the video's proportions up to rounding, so one factor taken from the
        // widths serves both axes. Without a known video size it stays 1.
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
    // With no preset area the corners are (0, 0) and (-1, -1); clamping puts both at (0, 0), so
    // the dialog starts without a box.
    m_image->start = onPicture(shown(m_presetArea.topLeft()));
    m_image->end = onPicture(shown(m_presetArea.bottomRight()));
    // Comes after the fit, since changeImage scales the frame to the widget's current size.
    changeImage(0);
}

void EraseBBoxDialog::changeImage(int index)
{
    // The inner maximum keeps the upper bound from falling below 0 when there are no frames, as
    // std::clamp requires. If the frame can't be read, the picture shown before stays.
    m_frameIndex = std::clamp(index, 0, std::max(m_sequence->FrameCount() - 1, 0));
    const QImage frame = m_sequence->GetFrame(m_frameIndex);
    if (frame.isNull())
        return;
    m_image->picture =
        QPixmap::fromImage(frame.scaled(m_image->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    m_image->update();
}

// A step past either end is dropped. The strip did not cause this change, so it is told the new
// index here.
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

// The box is measured in picture pixels, as drawn. A plain click gives 1 x 1, so it brings the
// warning and leaves the dialog open.
void EraseBBoxDialog::Confirm()
{
    const QRect box = BoxOf(m_image->start, m_image->end);
    if (box.width() >= kMinBoxSide && box.height() >= kMinBoxSide)
        accept();
    else
        Prompts::Warning(this, tr("提示"), tr("请先在视频显示画面用鼠标拖动裁剪框"));
}

void RegisterEraseBoxPrompt()
{
    EraseBoxPrompt::SetAsker(
        [](QWidget* parent, const QString& video, std::int64_t maxDurationMs, const EraseBoxPrompt::Texts& texts) {
            using Outcome = EraseBoxPrompt::Answer::Outcome;
            EraseBBoxDialog dialog(parent);
            dialog.setWindowModality(Qt::WindowModal);
            if (!texts.title.isEmpty())
                dialog.SetTitle(texts.title);
            if (!texts.button.isEmpty())
                dialog.SetButtonText(texts.button);
            if (!dialog.SetVideoFile(video))
                return EraseBoxPrompt::Answer{.outcome = Outcome::Unreadable};
            const std::int64_t duration = dialog.GetVideoDuration();
            // Tested before exec, so a video that is too long is turned down without the dialog
            // appearing. A limit of 0 or less means none.
            if (maxDurationMs > 0 && duration > maxDurationMs)
                return EraseBoxPrompt::Answer{.outcome = Outcome::TooLong, .durationMs = duration};
            if (dialog.exec() != QDialog::Accepted)
                return EraseBoxPrompt::Answer{.outcome = Outcome::Cancelled, .durationMs = duration};
            // Box and frame are both asked for in video pixels, so the receiver can relate one to
            // the other.
            return EraseBoxPrompt::Answer{.outcome = Outcome::Chosen,
                                          .box = dialog.GetEraseRect(true),
                                          .frame = dialog.GetImageSize(true),
                                          .durationMs = duration};
        });
}
