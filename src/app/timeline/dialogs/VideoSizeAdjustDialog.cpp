/*
 * Builds a dialog in which a still frame is cropped and turned, and applies the outcome to a clip.
 * The picture widget holds the crop: the ratio list and the rotation slider push their values into
 * it, and GetAdjustConfig reads the result back from it. setClip has to succeed before the dialog
 * runs, since it opens the material and gives the controls their state. CropClip keeps that order
 * and then runs a command on the clip.
 */
#include "timeline/dialogs/VideoSizeAdjustDialog.h"

#include "clipmodel/U7TrackClip.h"
#include "editing/commands/U7CropClipCommand.h"
#include "kit/Buttons.h"
#include "kit/Labels.h"
#include "kit/Prompts.h"
#include "kit/U7UIUtility.h"
#include "shell/controls/AdjustableImageWidget.h"
#include "shell/controls/DarkComboBox.h"
#include "shell/controls/NumberBox.h"
#include "shell/controls/U7Slider.h"
#include "timeline/TimelineCalls.h"

#include <QBoxLayout>
#include <QMainWindow>

namespace {

constexpr QSize kPictureSize{520, 320};
constexpr int kMaxRotation = 180;
// The slider's last position stands for the full length of the video, so both conversions scale by
// it: in a video of 9900 ms one step is 100 ms.
constexpr int kLastTimePosition = 99;

} // namespace

VideoSizeAdjustDialog::VideoSizeAdjustDialog(QWidget* parent)
    : DialogBase(parent, Theme::kPanel),
      m_picture(new AdjustableImageWidget(this)),
      m_ratio(new DarkComboBox(this)),
      m_rotation(new U7Slider(this)),
      m_time(new U7Slider(this)),
      m_currentTime(MakeLabel({}, this, "@accent", 14)),
      m_totalTime(MakeLabel({}, this, "@text", 14))
{
    setFixedSize(800, 500);
    m_picture->setFixedSize(kPictureSize);
    m_timeStrip = MakeTimeStrip();

    auto* well = new QFrame(this);
    well->setObjectName("well");
    Theme::SetStyle(well, "#well { background: @well; border-radius: 4px; }");
    auto* inWell = new QVBoxLayout(well);
    inWell->setContentsMargins(0, 0, 0, 0);
    inWell->addWidget(m_picture);
    inWell->addWidget(m_timeStrip);

    auto* middle = new QHBoxLayout;
    middle->setSpacing(20);
    middle->addWidget(well);
    middle->addLayout(MakeSettings(), 1);

    auto* ok = new PrimaryPushButton(tr("确定"), this);
    ok->setObjectName("pushButton_ok");
    ok->setMinimumWidth(82);
    // Enter ends the typing of an angle, not the dialog.
    ok->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 16);
    layout->setSpacing(14);
    layout->addLayout(MakeTitleRow(tr("调整大小")));
    layout->addLayout(middle, 1);
    layout->addWidget(ok, 0, Qt::AlignRight);
}

// Gathers the time controls in one widget, so that setClip can hide them together when the clip is
// not a video.
QWidget* VideoSizeAdjustDialog::MakeTimeStrip()
{
    m_time->setObjectName("horizontalSlider_time");
    m_time->setRange(0, kLastTimePosition);
    m_time->setFixedWidth(200);
    connect(m_time, &QSlider::valueChanged, this, &VideoSizeAdjustDialog::TimeChanged);

    auto* strip = new QWidget(this);
    strip->setFixedHeight(46);
    auto* row = new QHBoxLayout(strip);
    row->addStretch();
    row->addWidget(m_currentTime);
    row->addWidget(MakeLabel("|", strip, "@dimText", 14));
    row->addWidget(m_totalTime);
    row->addSpacing(10);
    row->addWidget(m_time);
    row->addStretch();
    return strip;
}

QLayout* VideoSizeAdjustDialog::MakeSettings()
{
    // The index of an entry is cast to a RectMode below, and setClip takes a stored rectType as an
    // index, so this order has to match both.
    m_ratio->addItems({tr("自由"), "1:1", "3:4", "4:3", "9:16", "16:9"});
    m_ratio->setFixedHeight(26);
    connect(m_ratio, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_picture->SetRectMode(static_cast<AdjustableImageWidget::RectMode>(index)); });

    m_rotation->setObjectName("horizontalSlider_rotation");
    m_rotation->setRange(-kMaxRotation, kMaxRotation);
    auto* degrees = new NumberBox(this);
    degrees->GetLabel()->clear();
    degrees->SetMin(-kMaxRotation);
    degrees->SetMax(kMaxRotation);
    degrees->SetValue(0);
    connect(degrees, &NumberBox::numberChanged, m_rotation, &QSlider::setValue);
    // The box and the slider drive each other. When the box reports 45 the slider moves to 45, and
    // this finds the box already there and only turns the picture; the comparison keeps the two
    // from calling each other in circles.
    connect(m_rotation, &QSlider::valueChanged, this, [this, degrees](int value) {
        if (degrees->GetNumber() != value)
            degrees->SetValue(value);
        m_picture->SetRotation(value);
    });

    auto* reset = new TransparentToolButton(QIcon(Theme::Icon("Reset.png")), this);
    reset->setObjectName("pushButton_reset");
    reset->setToolTip(tr("重置"));
    // Works through the controls, whose signals carry the change to the picture. One that already
    // stands at 0 sends no signal.
    connect(reset, &QToolButton::clicked, this, [this] {
        m_ratio->setCurrentIndex(0);
        m_rotation->setValue(0);
    });

    auto* rotationRow = new QHBoxLayout;
    rotationRow->addWidget(m_rotation, 1);
    rotationRow->addWidget(degrees);
    auto* column = new QVBoxLayout;
    column->setSpacing(8);
    column->addWidget(reset, 0, Qt::AlignRight);
    column->addWidget(MakeLabel(tr("裁剪"), this, "@softText", 14));
    column->addWidget(m_ratio);
    column->addSpacing(8);
    column->addWidget(MakeLabel(tr("旋转角度"), this, "@softText", 14));
    column->addLayout(rotationRow);
    column->addStretch();
    return column;
}

bool VideoSizeAdjustDialog::setClip(const U7TrackClip* clip, const U7Time& time)
{
    // The cast gives null for a null clip too, so one check covers both that and a clip that
    // cannot be cropped.
    const auto* image = dynamic_cast<const U7ImageInterface*>(clip);
    if (!image)
        return false;
    const bool video = clip->GetType() == ResourceType::Video;
    const bool opened = m_frames.Open(*clip);
    const QImage frame = m_frames.At(time);
    // The frame decides, not the result of Open, which only selects the wording of the message for
    // a video.
    if (frame.isNull()) {
        Prompts::Warning(parentWidget(), tr("错误"), video && !opened ? tr("视频打开失败") : tr("媒体文件读取失败"));
        return false;
    }

    const std::int64_t length = m_frames.VideoDurationMs();
    m_timeStrip->setVisible(video);
    m_totalTime->setText(U7Time(length, true).toString());
    m_currentTime->setText(time.toString());
    // Moving the slider would otherwise run TimeChanged, which replaces the exact time by that of
    // the nearest lower step. In a video of 10000 ms, 4567 ms gives position 45, and position 45
    // gives back 4545 ms. The blocker holds until the method returns.
    const QSignalBlocker keepFrame(m_time);
    // A length of 0 puts the slider at its start and avoids a division by zero.
    m_time->setValue(length > 0 ? static_cast<int>(time.toNormalTime() * kLastTimePosition / length) : 0);

    m_picture->SetImage(frame);
    const U7ImageInterface::CropConfig& crop = image->GetCrop();
    if (crop.enabled) {
        // A stored shape that has no entry in the list, such as -1, falls back to the first one.
        m_ratio->setCurrentIndex(crop.rectType >= 0 && crop.rectType < m_ratio->count() ? crop.rectType : 0);
        m_rotation->setValue(crop.rotation);
    }
    // Comes last because the two controls above may just have sent a shape and an angle to the
    // picture; the stored crop has to have the final word.
    m_picture->SetConfig(crop);
    return true;
}

void VideoSizeAdjustDialog::GetAdjustConfig(U7ImageInterface::CropConfig& config) const
{
    m_picture->GetConfig(config);
}

void VideoSizeAdjustDialog::TimeChanged(int position)
{
    // Multiplies before it divides, since whole numbers would lose the fraction: 10000 * 50 / 99
    // gives 5050, while 50 / 99 alone is 0.
    const U7Time time(m_frames.VideoDurationMs() * position / kLastTimePosition, true);
    m_currentTime->setText(time.toString());
    // When no frame can be read at that time, the previous picture stays and only the label moves
    // on.
    if (const QImage frame = m_frames.At(time); !frame.isNull())
        m_picture->SetImage(frame);
}

void CropClip(const QString& clipId)
{
    U7Cutter& cutter = timeline::Cutter();
    const U7TrackClip* shown = cutter.FindClip(clipId);
    if (!shown)
        return;
    VideoSizeAdjustDialog dialog(U7UIUtility::GetMainWindow());
    dialog.setWindowModality(Qt::WindowModal);
    // A play head that maps to a time below zero shows the frame at zero. If setClip fails, the
    // dialog is not run at all.
    if (!dialog.setClip(shown, std::max(shown->ToLocalTime(cutter.GetCurTime()), U7Time())) ||
        dialog.exec() != QDialog::Accepted)
        return;
    U7ImageInterface::CropConfig config;
    dialog.GetAdjustConfig(config);
    // The draft may have changed during the dialog's event loop.
    if (U7TrackClip* clip = cutter.FindClip(clipId))
        timeline::Run(new U7CropClipCommand(&cutter, clip, config));
}
