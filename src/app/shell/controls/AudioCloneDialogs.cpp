/*
 * Gathers a voice sample for cloning in two ways: one dialog shows a code to scan with a phone,
 * the other records from a local microphone. The first replaces its waiting text with the loaded
 * picture or a failure message, and its close button counts as acceptance. The second switches
 * between idle and recording, with m_recording as the state and a timer that polls the recorder
 * and counts the time. A take becomes m_recordedFile only when stopRecording keeps it, and the
 * confirm button needs both that file and a name. Unless the dialog was accepted, its destructor
 * deletes what was recorded.
 */
#include "shell/controls/AudioCloneDialogs.h"

#include "Audio/U7AudioRecordHelper.h"
#include "api/PictureDownloads.h"
#include "foundation/TimeAlgor.h"
#include "foundation/U7FileUtility.h"
#include "foundation/U7TempFileManager.h"
#include "kit/Prompts.h"
#include "kit/Theme.h"
#include "kit/U7PixmapUtil.h"
#include "kit/U7UIUtility.h"
#include "shell/U7Controller.h"
#include "shell/controls/AudioInputList.h"
#include "shell/controls/DarkComboBox.h"
#include "shell/controls/U7CheckBox.h"
#include "shell/controls/U7ProcessPushButton.h"
#include "shell/controls/U7Slider.h"

#include <QAudioDevice>
#include <QBoxLayout>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMediaDevices>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

namespace {

constexpr QSize kQrSize{300, 300};
// Less the 10 px inset of the inner widget, the code starts at top.height() + 30, which is 20 px
// below the top picture that begins at 10.
constexpr int kQrTop = 40;
// The 450 x 550 dialog less 10 px on each side leaves an inner widget of 430 x 530. This width and
// the bottom below must change together with setFixedSize.
constexpr int kCloneInnerWidth = 430;
constexpr int kCloneBottom = 530;
constexpr int kTickMs = 100;
// Compared with time counted in ticks of kTickMs, so a take needs 20 ticks to be kept.
constexpr int kShortestRecordingMs = 2000;
// End of the slider and limit for typed values; a new dialog starts at 100, the middle.
constexpr int kMaxVolume = 200;

constexpr char kCloseButtonStyle[] = "QPushButton { background: @button; border: none; border-radius: 4px;"
                                     " image: url(:/icon/resources/icon/close.svg); }"
                                     "QPushButton:hover { image: url(:/icon/resources/icon/close_h.svg); }";

/// The round button of the voice sample: a red dot while idle, a red square while recording, ringed by the level of
/// what the microphone hears.
class RecordCircleButton : public QPushButton {
public:
    explicit RecordCircleButton(QWidget* parent) : QPushButton(parent)
    {
        setFixedSize(96, 96);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }

    void setRecording(bool recording)
    {
        m_recording = recording;
        update();
    }
    /// In 0..1.
    void setLevel(float level)
    {
        // The pen width in paintEvent is worked out from this range, so a louder reading must not
        // get through.
        m_level = std::clamp(level, 0.0F, 1.0F);
        update();
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Leaves 2 px clear on each side of the 96 px button, so the disc is 92 px across.
        const QRectF area = QRectF(rect()).adjusted(2, 2, -2, -2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::kControl);
        painter.drawEllipse(area);
        if (m_level > 0) {
            // The width is near 2 px for a faint sound, 4 px at level 0.5 and 6 px at 1. The
            // ring's path lies 3 px inside the disc, so half of the widest pen just reaches the
            // disc's edge.
            painter.setPen(QPen(Theme::kDanger, 2 + 4 * m_level));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(area.adjusted(3, 3, -3, -3));
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::kDanger);
        const QPointF centre = area.center();
        if (m_recording) {
            const QRectF square(centre - QPointF(14, 14), QSizeF(28, 28));
            painter.drawRoundedRect(square, 5, 5);
        } else {
            painter.drawEllipse(centre, 22, 22);
        }
    }

private:
    bool m_recording = false;
    float m_level = 0;
};

// The cast is unchecked. It holds because the constructor of AudioCloneRecordDialog creates
// m_record as a RecordCircleButton; passing another kind of button is undefined behaviour.
RecordCircleButton* AsRecordButton(QPushButton* button)
{
    return static_cast<RecordCircleButton*>(button);
}

QPushButton* MakeCloseButton(QWidget* parent)
{
    auto* close = new QPushButton(parent);
    close->setObjectName("btn_close");
    close->setFixedSize(30, 30);
    close->setCursor(Qt::PointingHandCursor);
    // A push button inside a QDialog is auto-default unless told otherwise, and Return in a text
    // field could then press it and close the window.
    close->setAutoDefault(false);
    close->setDefault(false);
    Theme::SetStyle(close, kCloseButtonStyle);
    return close;
}

QLabel* MakeText(const QString& style, QWidget* parent)
{
    auto* label = new QLabel(parent);
    Theme::SetStyle(label, style);
    label->setWordWrap(true);
    return label;
}

} // namespace

AudioCloneDialog::AudioCloneDialog(QWidget* parent)
    : QDialog(parent), m_pictures(new PictureDownloads(this)), m_close(MakeCloseButton(this)), m_code(new QLabel(this))
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(450, 550);
    const QString plate = "QWidget { background-color: @dialog; border-radius: 4px; border: 1px solid @dialog; }";
    Theme::SetStyle(this, plate);
    auto* central = new QWidget(this);
    central->setObjectName("centralWidget");
    // The children below are placed in the coordinates of this widget, which starts at (10, 10) of
    // the dialog. That is why 10 is taken off their vertical positions.
    central->setGeometry(rect().adjusted(10, 10, -10, -10));
    Theme::SetStyle(central, plate);

    const QPixmap top(":/icon/resources/icon/VoiceClone.png");
    auto* topPicture = new QLabel(central);
    topPicture->setPixmap(top);
    topPicture->setGeometry((kCloneInnerWidth - top.width()) / 2, 20 - 10, top.width(), top.height());

    m_code->setParent(central);
    m_code->setObjectName("qrLabel");
    m_code->setAlignment(Qt::AlignCenter);
    m_code->setWordWrap(true);
    // 65 centres the code: (430 - 300) / 2. The vertical place depends on the height of the top
    // picture.
    m_code->setGeometry(65, top.height() + kQrTop - 10, kQrSize.width(), kQrSize.height());
    m_code->setText(tr("Waiting for code..."));

    const QPixmap bottom(":/icon/resources/icon/VoiceCloneStep.png");
    auto* bottomPicture = new QLabel(central);
    bottomPicture->setPixmap(bottom);
    // Placed from the bottom up: the picture ends at 520, 10 px above the lower edge of the inner
    // widget, whatever its height.
    bottomPicture->setGeometry((kCloneInnerWidth - bottom.width()) / 2, kCloneBottom - bottom.height() - 10,
                               bottom.width(), bottom.height());

    // The pictures carry no words: this line tells what the code is for and that closing the dialog ends it.
    auto* steps = new QLabel(tr("用微信扫码，在手机上朗读并录制声音，完成后关闭此窗口"), central);
    steps->setObjectName("cloneSteps");
    steps->setAlignment(Qt::AlignCenter);
    steps->setWordWrap(true);
    // Without a style of its own the label would take the background and border of the QWidget
    // rule set on central.
    Theme::SetStyle(steps, "QLabel { background: transparent; border: none; color: @softText; font-size: 12px; }");
    // QRect::bottom() is top + height - 1, so one more is the first row under the code. The text
    // gets the space left down to the bottom picture, and a taller picture in either place leaves
    // it less.
    const int stepsTop = m_code->geometry().bottom() + 1;
    steps->setGeometry(0, stepsTop, kCloneInnerWidth, bottomPicture->geometry().top() - stepsTop);

    // 410 + 30 px of button ends at 440, the right edge of the inner widget. The button was
    // created before central, which would cover it without raise().
    m_close->move(410, 10);
    m_close->raise();
    connect(m_close, &QPushButton::clicked, this, [this] {
        // Emitted by hand before close(), so directly connected slots run while the window is
        // still open.
        Q_EMIT accepted();
        close();
    });
}

void AudioCloneDialog::setCodeUrl(const QString& url)
{
    // The waiting text stays until the callback arrives; ShowCode then handles both a picture and
    // a null image.
    m_pictures->Picture(QUrl(url), this, [this](const QImage& picture) { ShowCode(picture); });
}

void AudioCloneDialog::ShowCode(const QImage& picture)
{
    if (picture.isNull()) {
        m_code->setText(tr("The code could not be loaded. Close this window and try again."));
        return;
    }
    m_code->clear();
    m_code->setPixmap(U7PixmapUtil::CreateRoundedPixmap(QPixmap::fromImage(picture), kQrSize, 2, Qt::white));
}

void AudioCloneDialog::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    U7UIUtility::PaintDialogLightFrame(painter, rect(), 4);
}

AudioCloneRecordDialog::AudioCloneRecordDialog(QWidget* parent)
    : FramelessDialog(parent, Theme::kDialog.name()),
      m_recorder(new U7AudioRecordHelper(this)),
      m_name(new QLineEdit(this)),
      m_devices(new DarkComboBox(this)),
      m_refresh(new QPushButton(this)),
      m_volume(new U7Slider(this)),
      m_volumeBox(new QSpinBox(this)),
      m_denoise(new U7CheckBox(this)),
      m_reading(MakeText("color: @text; font-size: 14px; font-weight: 500;", this)),
      m_record(new RecordCircleButton(this)),
      m_hint(MakeText("color: @dimText; font-size: 12px;", this)),
      m_confirm(new U7ProcessPushButton(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(720, 520);
    setWindowTitle(tr("Record Audio"));
    m_tick.setInterval(kTickMs);

    auto* content = new QWidget(this);
    content->setObjectName("audioCloneRecordContent");
    content->setAttribute(Qt::WA_TranslucentBackground);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins({});
    outer->addWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(12);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(MakeText("color: @text; font-size: 14px;", this));
    // Takes back the label added just above. It has to stay the first item of the row, or the cast
    // hits something else.
    static_cast<QLabel*>(titleRow->itemAt(0)->widget())->setText(tr("Record Audio"));
    titleRow->addStretch(1);
    QPushButton* close = MakeCloseButton(this);
    titleRow->addWidget(close);
    column->addLayout(titleRow);
    auto* line = new QWidget(this);
    line->setFixedHeight(1);
    Theme::SetStyle(line, "background: @line;");
    column->addWidget(line);

    QLabel* nameLabel = MakeText("color: @softText; font-size: 12px;", this);
    nameLabel->setText(tr("Voice Template Name"));
    column->addWidget(nameLabel);
    m_name->setObjectName("voiceTemplateNameEdit");
    m_name->setFixedHeight(30);
    m_name->setPlaceholderText(tr("Enter a name for this voice"));
    Theme::SetStyle(m_name, "QLineEdit { background: transparent; border: 1px solid @faintLine; border-radius: 4px;"
                            " font-size: 12px; color: @softText; padding: 2px 8px; }");
    column->addWidget(m_name);

    const auto rowLabel = [this](const QString& text) {
        QLabel* label = MakeText("color: @softText; font-size: 12px;", this);
        // MakeText turns wrapping on; a row label keeps to one line of fixed width, so that the
        // controls beside the labels line up.
        label->setWordWrap(false);
        label->setText(text);
        label->setFixedWidth(90);
        return label;
    };
    auto* deviceRow = new QHBoxLayout;
    deviceRow->setSpacing(8);
    deviceRow->addWidget(rowLabel(tr("Device")));
    m_devices->setObjectName("deviceComboBox");
    m_devices->setFixedHeight(30);
    deviceRow->addWidget(m_devices, 1);
    m_refresh->setObjectName("refreshDevicesButton");
    m_refresh->setFixedSize(30, 30);
    m_refresh->setIcon(QIcon(":/icon/resources/icon/Reset.png"));
    m_refresh->setIconSize({16, 16});
    m_refresh->setAutoDefault(false);
    Theme::SetStyle(m_refresh, "QPushButton { background: @button; border: none; border-radius: 4px; }"
                               "QPushButton:hover { background: @outline; }");
    deviceRow->addWidget(m_refresh);
    column->addLayout(deviceRow);

    auto* volumeRow = new QHBoxLayout;
    volumeRow->setSpacing(8);
    volumeRow->addWidget(rowLabel(tr("Input Volume")));
    m_volume->setOrientation(Qt::Horizontal);
    m_volume->setRange(0, kMaxVolume);
    volumeRow->addWidget(m_volume, 1);
    // Wider than the slider's range, so that a typed value beyond it is taken and then limited.
    m_volumeBox->setRange(0, 999);
    m_volumeBox->setFixedSize(72, 30);
    m_volumeBox->setAlignment(Qt::AlignCenter);
    Theme::SetStyle(m_volumeBox, "QSpinBox { background: @control; border: 1px solid @faintLine; border-radius: 4px;"
                                 " color: @softText; font-size: 12px; }");
    volumeRow->addWidget(m_volumeBox);
    column->addLayout(volumeRow);

    auto* denoiseRow = new QHBoxLayout;
    // The 90 px row label plus the 8 px spacing of the rows above, so the check box lines up with
    // their controls.
    denoiseRow->addSpacing(98);
    m_denoise->setText(tr("Denoise"));
    denoiseRow->addWidget(m_denoise);
    denoiseRow->addStretch(1);
    column->addLayout(denoiseRow);

    auto* body = new QHBoxLayout;
    body->setSpacing(28);
    auto* left = new QVBoxLayout;
    left->setSpacing(10);
    QLabel* instruction = MakeText("color: @dimText; font-size: 12px;", this);
    instruction->setText(tr("Please read the following sentence at a steady pace"));
    left->addWidget(instruction);
    auto* frame = new QWidget(this);
    frame->setObjectName("readingTextFrame");
    frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    frame->setAttribute(Qt::WA_StyledBackground);
    Theme::SetStyle(frame, "#readingTextFrame { background: @control; border-radius: 8px; }");
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(16, 16, 16, 16);
    m_reading->setObjectName("readingTextLabel");
    m_reading->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_reading->setText(tr("Plants are like the Earth's green factories. Through photosynthesis, they convert sunlight, "
                          "water, and carbon dioxide in the air into sugar, while releasing oxygen."));
    frameLayout->addWidget(m_reading);
    left->addWidget(frame, 1);
    QLabel* quiet = MakeText("color: @dimText; font-size: 12px;", this);
    quiet->setText(tr("It is recommended to record in a quiet environment"));
    left->addWidget(quiet);
    body->addLayout(left, 5);
    auto* right = new QVBoxLayout;
    right->setSpacing(12);
    right->addStretch(1);
    m_record->setObjectName("recordButton");
    right->addWidget(m_record, 0, Qt::AlignHCenter);
    m_hint->setObjectName("recordHintLabel");
    m_hint->setAlignment(Qt::AlignCenter);
    right->addWidget(m_hint);
    right->addStretch(1);
    body->addLayout(right, 3);
    column->addLayout(body, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    m_confirm->setObjectName("confirmButton");
    m_confirm->setFixedSize(120, 30);
    m_confirm->setText(tr("Create Voice"));
    m_confirm->setAutoDefault(false);
    m_confirm->setDefault(false);
    bottom->addWidget(m_confirm);
    column->addLayout(bottom);

    connect(close, &QPushButton::clicked, this, &AudioCloneRecordDialog::reject);
    // Goes straight to accept, so the state set by updateConfirmEnabled is what holds back a
    // dialog without a take or a name.
    connect(m_confirm, &QPushButton::clicked, this, &AudioCloneRecordDialog::accept);
    connect(m_record, &QPushButton::clicked, this, &AudioCloneRecordDialog::onRecordButtonClicked);
    connect(m_name, &QLineEdit::textChanged, this, &AudioCloneRecordDialog::updateConfirmEnabled);
    connect(m_refresh, &QPushButton::clicked, this, &AudioCloneRecordDialog::refreshAudioDevices);
    connect(m_volume, &QSlider::valueChanged, this, &AudioCloneRecordDialog::onInputVolumeChanged);
    connect(m_volumeBox, &QSpinBox::valueChanged, this, &AudioCloneRecordDialog::onInputVolumeChanged);
    connect(&m_tick, &QTimer::timeout, this, &AudioCloneRecordDialog::onRecordTick);

    refreshAudioDevices();
    {
        // The signals are connected by now. Blocking them keeps the two starting values from
        // running onInputVolumeChanged; the recorder gets its volume once, after this block.
        const QSignalBlocker blockSlider(m_volume);
        const QSignalBlocker blockBox(m_volumeBox);
        m_volume->setValue(100);
        m_volumeBox->setValue(100);
    }
    m_recorder->setInputVolume(100);
    // Also sets the first hint and disables the confirm button, as there is no recorded file yet.
    setRecordingUi(false);
}

AudioCloneRecordDialog::~AudioCloneRecordDialog()
{
    // The recorder is a child object and is deleted only after this body, so it can still be used.
    // stopRecording is not called here because it could open a prompt from a dialog that is being
    // destroyed.
    if (m_recorder->isRecording())
        m_recorder->stop();
    m_tick.stop();
    // After acceptance the file stays on disk for the caller. Otherwise both paths are cleared:
    // the kept take and the recorder's last output, which are often the same file; the second call
    // then finds nothing to remove.
    if (result() != QDialog::Accepted) {
        removeRecordingFile(m_recordedFile);
        removeRecordingFile(m_recorder->outputFilePath());
    }
}

void AudioCloneRecordDialog::setReadingText(const QString& text)
{
    // Blank text is ignored, so the sentence set in the constructor or by an earlier call stays.
    if (const QString trimmed = text.trimmed(); !trimmed.isEmpty())
        m_reading->setText(trimmed);
}

QString AudioCloneRecordDialog::readingText() const
{
    return m_reading->text();
}

void AudioCloneRecordDialog::setVoiceTemplateName(const QString& name)
{
    m_name->setText(name.trimmed());
}

QString AudioCloneRecordDialog::voiceTemplateName() const
{
    return m_name->text().trimmed();
}

void AudioCloneRecordDialog::reject()
{
    // Ends the take first, which stops the timer and the recorder. A take long enough is still
    // kept at this point; the destructor removes it, as the result is not Accepted.
    if (m_recording)
        stopRecording();
    FramelessDialog::reject();
}

void AudioCloneRecordDialog::refreshAudioDevices()
{
    FillAudioInputs(*m_devices, tr("No available input device"));
}

QByteArray AudioCloneRecordDialog::selectedDeviceId() const
{
    // With no current item, or one without data, this is an empty array, which startRecording
    // treats as no microphone.
    return m_devices->currentData().toByteArray();
}

bool AudioCloneRecordDialog::hasMicrophoneDevice() const
{
    // Asks the system each time, while the combo box shows the devices of the last refresh.
    // startRecording therefore checks both.
    return !QMediaDevices::audioInputs().isEmpty() && !QMediaDevices::defaultAudioInput().isNull();
}

void AudioCloneRecordDialog::onRecordButtonClicked()
{
    if (m_recording)
        stopRecording();
    else
        startRecording();
}

void AudioCloneRecordDialog::startRecording()
{
    if (m_recording)
        return;
    if (!hasMicrophoneDevice() || selectedDeviceId().isEmpty()) {
        Prompts::Warning(this, windowTitle(), tr("No microphone found. Please connect a microphone and try again."));
        return;
    }
    // The earlier take goes before the new one starts. If a later step fails, the dialog has no
    // recording, and the two updates below already show that.
    removeRecordingFile(m_recordedFile);
    m_recordedFile.clear();
    updateConfirmEnabled();
    updateRecordHint();
    const QString path = makeOutputPath();
    if (path.isEmpty()) {
        Prompts::Warning(this, windowTitle(), tr("Unable to create the recording file."));
        return;
    }
    // Read once per take; the check box is disabled while recording, so the setting cannot drift
    // from what the take uses.
    m_recorder->setDenoiseEnabled(m_denoise->isChecked());
    QString error;
    if (!m_recorder->start(path, selectedDeviceId(), &error)) {
        // A failed start may have left a file under this path, and nothing else here would
        // remember it, as m_recordedFile is set only in stopRecording.
        removeRecordingFile(path);
        Prompts::Warning(this, windowTitle(), error.isEmpty() ? tr("Unable to start recording.") : error);
        return;
    }
    // Reset before setRecordingUi, which writes the clock into the hint; otherwise the time of the
    // previous take would show until the first tick.
    m_elapsedMs = 0;
    setRecordingUi(true);
    m_tick.start();
}

void AudioCloneRecordDialog::stopRecording()
{
    if (!m_recording)
        return;
    // Stopped first, so that no further tick polls the recorder or adds to the time judged below.
    m_tick.stop();
    if (m_recorder->isRecording())
        m_recorder->stop();
    const QString output = m_recorder->outputFilePath();
    // Clears m_recording before a prompt can open, so a second call meanwhile returns at once.
    setRecordingUi(false);
    // The limit itself passes: 20 ticks make 2000 ms and are kept, 19 ticks make 1900 ms and are
    // deleted.
    if (m_elapsedMs >= kShortestRecordingMs && QFile::exists(output)) {
        m_recordedFile = output;
    } else {
        removeRecordingFile(output);
        // A take stopped before its first tick has 0 ms and is dropped without a message.
        if (m_elapsedMs > 0 && m_elapsedMs < kShortestRecordingMs)
            Prompts::Information(this, windowTitle(),
                                 tr("Recording is too short. Please record for at least two seconds."));
    }
    // setRecordingUi ran these two updates before m_recordedFile was set, so they are repeated to
    // enable the confirm button and offer another take.
    updateConfirmEnabled();
    updateRecordHint();
}

void AudioCloneRecordDialog::onRecordTick()
{
    // Time is a sum of ticks, not a clock reading: 25 ticks give 2500 ms, however late they came.
    m_elapsedMs += m_tick.interval();
    m_recorder->pollCaptureAudio();
    AsRecordButton(m_record)->setLevel(m_recorder->peakLevel());
    updateRecordHint();
}

void AudioCloneRecordDialog::onInputVolumeChanged(int value)
{
    // Both the slider and the box end here. A typed 350 becomes 200, and that is written back to
    // both controls and sent to the recorder.
    const int volume = std::clamp(value, 0, kMaxVolume);
    {
        // Setting either control would otherwise emit valueChanged and enter this method again.
        const QSignalBlocker blockSlider(m_volume);
        const QSignalBlocker blockBox(m_volumeBox);
        m_volume->setValue(volume);
        m_volumeBox->setValue(volume);
    }
    m_recorder->setInputVolume(volume);
}

void AudioCloneRecordDialog::setRecordingUi(bool recording)
{
    // Set first, because updateConfirmEnabled and updateRecordHint at the end read it.
    m_recording = recording;
    AsRecordButton(m_record)->setRecording(recording);
    // No more ticks arrive once idle, so the ring would stay at the last level heard.
    if (!recording)
        AsRecordButton(m_record)->setLevel(0);
    // The volume controls are left out on purpose of this list's effect: they stay usable, and a
    // change reaches the recorder during a take. The element type is spelled out because the
    // pointers differ in type.
    for (QWidget* control : std::initializer_list<QWidget*>{m_name, m_devices, m_refresh, m_denoise})
        control->setEnabled(!recording);
    updateConfirmEnabled();
    updateRecordHint();
}

void AudioCloneRecordDialog::updateConfirmEnabled()
{
    // The disk is asked as well, since the file may have been deleted after the take. A name of
    // spaces counts as empty, because voiceTemplateName() trims it.
    const bool enabled =
        !m_recording && !m_recordedFile.isEmpty() && QFile::exists(m_recordedFile) && !voiceTemplateName().isEmpty();
    // The button has two switches, the one from QWidget and one of its own; both get the same
    // value so that they do not disagree.
    m_confirm->setEnabled(enabled);
    m_confirm->setEnable(enabled);
}

void AudioCloneRecordDialog::updateRecordHint()
{
    if (m_recording) {
        // Whole seconds, rounded down: 65300 ms gives 65 and the clock 01:05. Minutes are not
        // wrapped into hours, so 3600 s reads 60:00.
        const int seconds = m_elapsedMs / 1000;
        const QString clock =
            QString("%1:%2").arg(seconds / 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
        m_hint->setText(tr("Click to stop recording  %1").arg(clock));
    } else {
        m_hint->setText(m_recordedFile.isEmpty() ? tr("Click to start recording") : tr("Click to record again"));
    }
}

QString AudioCloneRecordDialog::makeOutputPath() const
{
    // An empty result means that there is no folder or no free name; startRecording reports it and
    // does not start.
    const QString folder = U7TempFileManager::GetInstance().GetTempDir("voiceclone_record");
    if (folder.isEmpty())
        return {};
    const bool english = U7Controller::GetU7Controller()->GetUiLanguage();
    const QString name = "VoiceClone_" + QString::fromStdString(TimeAlgor::getTimeStamp(true, english));
    // The name goes in with its extension, but the result is used as a bare stem, so .mp3 is added
    // again when the path is built.
    const QString stem = U7FileUtility::EnsureNoDuplicatedFile(folder, name + ".mp3");
    return stem.isEmpty() ? QString() : folder + "/" + stem + ".mp3";
}

void AudioCloneRecordDialog::removeRecordingFile(const QString& path)
{
    // Callers pass paths without checking them: an empty one or one already deleted is simply
    // ignored.
    if (!path.isEmpty() && QFile::exists(path))
        QFile::remove(path);
}
