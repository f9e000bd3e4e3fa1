/*
 * Records takes from a chosen input device while the draft plays, and places each finished take on
 * the timeline. A click on the record button leads, after an optional countdown, to
 * startRecordingSession(); a click during a take, or closing by reject(), goes through
 * stopRecordingSession(), which ends the recorder, stops the playback and imports the file.
 * m_recording tells the two meanings of the click apart, and setRecordingUi() is what changes it.
 * Three timers drive the display: one counts down, one adds up the time shown, and one polls the
 * recorder for the level bars.
 */
#include "resources/dialogs/AudioRecordDialog.h"

#include "Audio/U7AudioRecordHelper.h"
#include "PlatformPaths.h"
#include "clipmodel/PlayContent.h"
#include "clipmodel/U7DraftResourceMgr.h"
#include "clipmodel/U7Material.h"
#include "editing/U7Cutter.h"
#include "foundation/TimeAlgor.h"
#include "foundation/U7FileUtility.h"
#include "kit/Prompts.h"
#include "kit/Theme.h"
#include "kit/U7UIUtility.h"
#include "resources/dialogs/RecordCircleButton.h"
#include "shell/U7Controller.h"
#include "shell/controls/AudioInputList.h"
#include "shell/controls/DarkComboBox.h"
#include "shell/controls/U7CheckBox.h"
#include "shell/controls/U7ProcessPushButton.h"
#include "shell/controls/U7Slider.h"

#include <QBoxLayout>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

namespace {

constexpr QSize kDialogSize{440, 560};
constexpr int kCornerRadius = 6;
constexpr int kCountdownTickMs = 1000;
constexpr int kRecordTickMs = 200;
constexpr int kLevelTickMs = 80;
constexpr int kMaxCountdown = 10;
constexpr int kMaxVolume = 200;
constexpr int kRowLabelWidth = 68;
constexpr int kRowHeight = 30;

// The @names stand for theme colours and are left to Theme::SetStyle(). The selectors go by object
// names and by the dynamic properties rowLabel and small, so a widget renamed in setupUi()
// silently loses its look.
constexpr char kContentStyle[] = R"(
    #audioRecordContent { background: transparent; }
    QLabel { background: transparent; }
    QLabel#title { color: @text; font-size: 14px; }
    QLabel[rowLabel="true"] { color: @softText; font-size: 12px; }
    QLabel#status { color: @idleText; font-size: 12px; }
    QFrame#separator { background: @line; border: none; }
    QLineEdit, QSpinBox { background: @control; color: @text; border: none; border-radius: 4px; padding: 0 6px; }
    QPushButton[small="true"] { background: @control; border: none; border-radius: 4px; }
    QPushButton[small="true"]:hover { background: @hover; }
    QPushButton#closeButton { background: transparent; border: none; })";

QLabel* RowLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setProperty("rowLabel", true);
    label->setFixedWidth(kRowLabelWidth);
    return label;
}

QPushButton* SmallButton(const char* icon, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setProperty("small", true);
    button->setFixedSize(kRowHeight, kRowHeight);
    button->setIcon(QIcon(icon));
    button->setIconSize({16, 16});
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QSpinBox* SpinBox(int maximum, int width, QWidget* parent)
{
    auto* box = new QSpinBox(parent);
    box->setRange(0, maximum);
    box->setFixedSize(width, kRowHeight);
    box->setAlignment(Qt::AlignCenter);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return box;
}

// Appends an empty row to the column and returns it for the caller to fill. A null label gives a
// row without the leading label, as for the title and the switches.
QHBoxLayout* Row(QVBoxLayout* column, QLabel* label)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    if (label)
        row->addWidget(label);
    column->addLayout(row);
    return row;
}

U7Cutter& Cutter()
{
    return U7Cutter::Instance();
}

} // namespace

AudioLevelMeterWidget::AudioLevelMeterWidget(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(kBars);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void AudioLevelMeterWidget::setLevels(const QList<float>& levels)
{
    m_levels = levels;
    update();
}

// Draws one bar for each level, or kBars resting ones for an empty list, centred vertically.
// Levels are limited to kRest..1, so silence still shows a row of short bars.
void AudioLevelMeterWidget::paintEvent(QPaintEvent* /*event*/)
{
    constexpr int kGap = 3;
    constexpr float kRest = 0.08f;
    constexpr float kLoud = 0.35f;
    const int bars = m_levels.isEmpty() ? kBars : static_cast<int>(m_levels.size());
    if (bars <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // There is one gap fewer than there are bars, hence the added kGap. At a width of 400 with 28
    // bars this gives (400 - 84 + 3) / 28 = 11 pixels, and the remainder stays free at the right.
    // In a very narrow widget the bars keep 2 pixels and run past the edge.
    const int barWidth = std::max((width() - kGap * bars + kGap) / bars, 2);
    for (int bar = 0; bar < bars; ++bar) {
        const float level = std::clamp(bar < m_levels.size() ? m_levels[bar] : kRest, kRest, 1.0f);
        // At a height of 28, level 0.5 gives 13 pixels; the resting 0.08 gives 2, which is raised
        // to 4 to stay visible.
        const int barHeight = std::max(static_cast<int>(static_cast<float>(height() - 2) * level), 4);
        painter.setBrush(level > kLoud ? Theme::kLevelLoud : Theme::kLine);
        painter.drawRoundedRect(QRectF(bar * (barWidth + kGap), (height() - barHeight) / 2, barWidth, barHeight), 1.0,
                                1.0);
    }
}

AudioRecordDialog::AudioRecordDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      m_recorder(new U7AudioRecordHelper(this)),
      m_countdownTimer(new QTimer(this)),
      m_recordTimer(new QTimer(this)),
      m_levelTimer(new QTimer(this))
{
    // The window itself is see-through, so that paintEvent() can leave the corners outside its
    // rounded plate empty.
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(kDialogSize);
    m_countdownTimer->setInterval(kCountdownTickMs);
    m_recordTimer->setInterval(kRecordTickMs);
    m_levelTimer->setInterval(kLevelTickMs);
    connect(m_countdownTimer, &QTimer::timeout, this, &AudioRecordDialog::onCountdownTick);
    connect(m_recordTimer, &QTimer::timeout, this, &AudioRecordDialog::onRecordTick);
    connect(m_levelTimer, &QTimer::timeout, this, &AudioRecordDialog::onLevelMeterTick);
    setupUi();
    retranslateUi();
    refreshAudioDevices();
    const QString media = U7DraftResourceMgr::GetInstance().GetDraftResourceDir();
    m_folder->setText(media.isEmpty() ? platform::DataFolder() : media);
    updateRecordTimeLabel();
}

// The recorder is a child object and still alive here; Qt deletes the children after this body has
// run.
AudioRecordDialog::~AudioRecordDialog()
{
    // The take is left out of the draft: the dialog went without being closed.
    m_recorder->stop();
    StopPlayback();
}

void AudioRecordDialog::setupUi()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget(this);
    content->setObjectName("audioRecordContent");
    Theme::SetStyle(content, kContentStyle);
    outer->addWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(14);

    QHBoxLayout* top = Row(column, nullptr);
    m_title = new QLabel(content);
    m_title->setObjectName("title");
    top->addWidget(m_title, 1);
    m_close = new QPushButton(content);
    m_close->setObjectName("closeButton");
    m_close->setFixedSize(kRowHeight, kRowHeight);
    m_close->setIcon(QIcon(":/icon/resources/icon/close.png"));
    top->addWidget(m_close);
    auto* separator = new QFrame(content);
    separator->setObjectName("separator");
    separator->setFixedHeight(1);
    column->addWidget(separator);

    m_deviceLabel = RowLabel(content);
    QHBoxLayout* device = Row(column, m_deviceLabel);
    m_devices = new DarkComboBox(content);
    m_devices->setObjectName("deviceList");
    m_devices->setFixedHeight(kRowHeight);
    device->addWidget(m_devices, 1);
    m_refresh = SmallButton(":/icon/resources/icon/Reset.png", content);
    m_refresh->setObjectName("refreshButton");
    device->addWidget(m_refresh);

    m_folderLabel = RowLabel(content);
    QHBoxLayout* folder = Row(column, m_folderLabel);
    m_folder = new QLineEdit(content);
    m_folder->setObjectName("lineEdit");
    m_folder->setFixedHeight(kRowHeight);
    folder->addWidget(m_folder, 1);
    m_browse = SmallButton(":/icon/resources/icon/Browse.png", content);
    m_browse->setObjectName("browseButton");
    folder->addWidget(m_browse);

    m_countdownLabel = RowLabel(content);
    QHBoxLayout* countdown = Row(column, m_countdownLabel);
    m_countdown = SpinBox(kMaxCountdown, 52, content);
    m_countdown->setObjectName("countdown");
    countdown->addWidget(m_countdown);
    m_secondsLabel = new QLabel(content);
    m_secondsLabel->setProperty("rowLabel", true);
    countdown->addWidget(m_secondsLabel);
    countdown->addStretch(1);

    m_volumeLabel = RowLabel(content);
    QHBoxLayout* volume = Row(column, m_volumeLabel);
    m_volumeSlider = new U7Slider(content);
    m_volumeSlider->setObjectName("volumeSlider");
    m_volumeSlider->setOrientation(Qt::Horizontal);
    m_volumeSlider->setRange(0, kMaxVolume);
    m_volumeSlider->setValue(100);
    volume->addWidget(m_volumeSlider, 1);
    m_volume = SpinBox(kMaxVolume, 72, content);
    m_volume->setObjectName("volume");
    m_volume->setValue(100);
    volume->addWidget(m_volume);

    QHBoxLayout* switches = Row(column, nullptr);
    m_mute = new U7CheckBox(content);
    m_mute->setObjectName("draftMute");
    m_mute->setChecked(true);
    switches->addWidget(m_mute);
    m_denoise = new U7CheckBox(content);
    m_denoise->setObjectName("denoise");
    m_denoise->setChecked(true);
    switches->addWidget(m_denoise);
    switches->addStretch(1);

    m_record = new RecordCircleButton(content);
    m_record->setObjectName("recordButton");
    m_record->setFixedSize(72, 72);
    m_record->setFlat(true);
    column->addWidget(m_record, 0, Qt::AlignHCenter);
    m_status = new QLabel(content);
    m_status->setObjectName("status");
    m_status->setAlignment(Qt::AlignCenter);
    column->addWidget(m_status);
    m_meter = new AudioLevelMeterWidget(content);
    column->addWidget(m_meter);
    column->addStretch(1);

    QHBoxLayout* bottom = Row(column, nullptr);
    bottom->addStretch(1);
    m_confirm = new U7ProcessPushButton(content);
    m_confirm->setObjectName("confirmButton");
    m_confirm->setFixedSize(84, kRowHeight);
    bottom->addWidget(m_confirm);

    connect(m_close, &QPushButton::clicked, this, &AudioRecordDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &AudioRecordDialog::accept);
    connect(m_refresh, &QPushButton::clicked, this, &AudioRecordDialog::refreshAudioDevices);
    connect(m_browse, &QPushButton::clicked, this, &AudioRecordDialog::chooseFolder);
    connect(m_record, &QPushButton::clicked, this, &AudioRecordDialog::onRecordButtonClicked);
    connect(m_volumeSlider, &QSlider::valueChanged, this, &AudioRecordDialog::onInputVolumeChanged);
    connect(m_volume, &QSpinBox::valueChanged, this, &AudioRecordDialog::onInputVolumeChanged);
}

// Rewrites the fixed texts and the status line, which holds either the countdown or the recorded
// time. It runs once from the constructor and again on each language change; the device list keeps
// its entries.
void AudioRecordDialog::retranslateUi()
{
    setWindowTitle(tr("录制画外音"));
    m_title->setText(tr("录制画外音"));
    m_deviceLabel->setText(tr("设备"));
    m_folderLabel->setText(tr("保存至"));
    m_countdownLabel->setText(tr("倒计时"));
    m_secondsLabel->setText(tr("秒"));
    m_volumeLabel->setText(tr("输入音量"));
    m_mute->setText(tr("草稿静音"));
    m_denoise->setText(tr("降噪"));
    m_confirm->setText(tr("确定"));
    if (m_countdownTimer->isActive())
        ShowCountdown();
    else
        updateRecordTimeLabel();
}

void AudioRecordDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

int AudioRecordDialog::countdownSeconds() const
{
    return m_countdown->value();
}

bool AudioRecordDialog::projectMute() const
{
    return m_mute->isChecked();
}

QString AudioRecordDialog::saveDirectory() const
{
    return m_folder->text().trimmed();
}

QString AudioRecordDialog::selectedDeviceId() const
{
    return QString::fromUtf8(m_devices->currentData().toByteArray());
}

// Escape and closing the window reach this through QDialog, the close button by its connection. A
// running take has to be finished here, because the destructor only stops the recorder and adds no
// clip.
void AudioRecordDialog::reject()
{
    if (m_recording)
        stopRecordingSession();
    if (m_countdownTimer->isActive()) {
        // Nothing was recorded; the button is ready for the next time the dialog shows.
        m_countdownTimer->stop();
        m_record->setEnabled(true);
        m_record->setChecked(false);
    }
    QDialog::reject();
}

void AudioRecordDialog::refreshAudioDevices()
{
    FillAudioInputs(*m_devices, tr("无可用输入设备"));
}

void AudioRecordDialog::chooseFolder()
{
    const QString chosen = Prompts::Folder(this, tr("保存至"), saveDirectory());
    if (!chosen.isEmpty())
        m_folder->setText(chosen);
}

// Both the slider and the spin box call this, and both are set to the new value. Their signals are
// blocked meanwhile, as the other control would otherwise call back in here: moving the slider to
// 150 sets the box to 150 and reaches the recorder once.
void AudioRecordDialog::onInputVolumeChanged(int value)
{
    value = std::clamp(value, 0, kMaxVolume);
    {
        const QSignalBlocker sliderBlocker(m_volumeSlider);
        const QSignalBlocker boxBlocker(m_volume);
        m_volumeSlider->setValue(value);
        m_volume->setValue(value);
    }
    m_recorder->setInputVolume(value);
}

// Starts or stops, depending on m_recording. With a countdown of 0 the take starts within the
// click; otherwise the timer leads to it.
void AudioRecordDialog::onRecordButtonClicked()
{
    if (m_recording) {
        stopRecordingSession();
        return;
    }
    m_countdownRemaining = m_countdown->value();
    m_recordedMs = 0;
    updateRecordTimeLabel();
    if (m_countdownRemaining < 1) {
        startRecordingSession();
        return;
    }
    // While the countdown runs, a second click must not begin another one.
    m_record->setEnabled(false);
    m_countdownTimer->start();
    ShowCountdown();
}

// With 3 seconds chosen, 3 is shown at the click, 2 and 1 after the first two ticks, and the third
// tick starts the take.
void AudioRecordDialog::onCountdownTick()
{
    if (--m_countdownRemaining >= 1) {
        ShowCountdown();
        return;
    }
    // Stopped before the take starts, as startRecordingSession() may show a prompt, during which
    // further ticks could start it again.
    m_countdownTimer->stop();
    m_record->setEnabled(true);
    startRecordingSession();
}

void AudioRecordDialog::ShowCountdown()
{
    m_status->setText(tr("%1 秒后开始...").arg(m_countdownRemaining));
}

// Checks the folder and the device, starts the recorder, then the playback, and only then switches
// the controls. Each refusal returns before m_recordedFile, the playback or m_recording is
// touched, so the record of an earlier take stays as it was.
void AudioRecordDialog::startRecordingSession()
{
    const QString folder = saveDirectory();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return Refuse(tr("请选择有效的保存目录。"));
    const QByteArray device = m_devices->currentData().toByteArray();
    if (device.isEmpty())
        return Refuse(tr("无可用输入设备。"));

    const bool english = U7Controller::GetU7Controller()->GetUiLanguage();
    const QString name = "Rec_" + QString::fromStdString(TimeAlgor::getTimeStamp(true, english)) + ".m4a";
    // EnsureNoDuplicatedFile() is given the name with its extension, but its result is used as a
    // bare name, so the extension is added again.
    const QString path = folder + "/" + U7FileUtility::EnsureNoDuplicatedFile(folder, name) + ".m4a";
    m_recorder->setDenoiseEnabled(m_denoise->isChecked());
    QString error;
    if (!m_recorder->start(path, device, &error))
        return Refuse(error.isEmpty() ? tr("无法开始录音。") : error);

    m_recordedFile = path;
    U7Cutter& cutter = Cutter();
    // Read before the playback starts: the head moves during the take, and the clip belongs where
    // it stood at the beginning.
    m_insertTime = cutter.GetCurTime();
    // A playback already running may have been started with other content, so it is stopped and
    // begun anew with what the mute box asks for.
    if (cutter.IsPlaying())
        cutter.StopPlay();
    const PlayContent content = m_mute->isChecked() ? PlayContent::Video : PlayContent::All;
    cutter.Play(cutter.GetCurTime().toNormalTime(), content);
    cutter.StartPlay(content);
    m_playbackStarted = true;
    setRecordingUi(true);
    m_recordTimer->start();
}

void AudioRecordDialog::Refuse(const QString& text)
{
    // A countdown that led here no longer stays on show, as no take follows it.
    updateRecordTimeLabel();
    Prompts::Warning(this, windowTitle(), text);
    // setRecordingUi() is not reached on a refusal, so the button's state is put back here.
    m_record->setChecked(false);
    m_record->update();
}

// The recorder is stopped before its file is looked at, and the playback before the clip is added.
// m_recordedMs is kept, so the length of the take stays on show until the next recording is begun.
void AudioRecordDialog::stopRecordingSession()
{
    m_countdownTimer->stop();
    m_recordTimer->stop();
    if (m_recorder->isRecording()) {
        m_recorder->stop();
        // The path is taken from the recorder again after the stop; one without a file is cleared,
        // so that addRecordedClipToTimeline() adds nothing.
        m_recordedFile = m_recorder->outputFilePath();
        if (!m_recordedFile.isEmpty() && !QFileInfo::exists(m_recordedFile))
            m_recordedFile.clear();
    }
    StopPlayback();
    addRecordedClipToTimeline();
    setRecordingUi(false);
    updateRecordTimeLabel();
}

// May be called more than once: without a playback begun by this dialog it does nothing, and one
// that has already ended is only marked as over.
void AudioRecordDialog::StopPlayback()
{
    if (!m_playbackStarted)
        return;
    if (Cutter().IsPlaying())
        Cutter().StopPlay();
    m_playbackStarted = false;
}

// Imports the file as local audio, named after the file without its extension. When there is no
// file, or the import gives no material, no clip is placed.
void AudioRecordDialog::addRecordedClipToTimeline()
{
    if (m_recordedFile.isEmpty() || !QFileInfo::exists(m_recordedFile))
        return;
    U7Material* material =
        Cutter().ImportMaterial(ResourceType::Audio, m_recordedFile, QFileInfo(m_recordedFile).completeBaseName(),
                                ResourceSubType::Local, U7Material::kNoResourceId);
    if (material)
        Cutter().AddClip(material, -1, true, m_insertTime.toNormalTime());
}

void AudioRecordDialog::setRecordingUi(bool recording)
{
    m_recording = recording;
    m_record->setChecked(recording);
    m_record->update();
    // The volume slider and its box are not in this list, so the input volume can still be changed
    // during a take.
    for (QWidget* setting : std::initializer_list<QWidget*>{m_devices, m_refresh, m_folder, m_browse, m_countdown,
                                                            m_mute, m_denoise, m_confirm})
        setting->setEnabled(!recording);
    m_confirm->setEnable(!recording);
    if (recording) {
        m_levelTimer->start();
        return;
    }
    m_levelTimer->stop();
    // An empty list brings the bars back to rest; otherwise they would keep the last levels.
    m_meter->setLevels({});
}

// Adds the timer's nominal interval of 200 ms, so five ticks make one second on show. The figure
// counts ticks and is not read from the recorded file.
void AudioRecordDialog::onRecordTick()
{
    m_recordedMs += m_recordTimer->interval();
    updateRecordTimeLabel();
}

void AudioRecordDialog::onLevelMeterTick()
{
    // This is the one place in the dialog that polls the recorder, so the level timer has to run
    // as long as the take does.
    m_recorder->pollCaptureAudio();
    m_meter->setLevels(m_recorder->levelBands(AudioLevelMeterWidget::kBars));
}

// Shows whole hours, minutes and seconds with at least two digits each. 3725400 ms gives 1 hour,
// then 2 minutes from the remaining 125400 ms, then 5 seconds from the remaining 5400 ms:
// 01:02:05.
void AudioRecordDialog::updateRecordTimeLabel()
{
    const auto field = [](qint64 value) { return QString("%1").arg(value, 2, 10, QChar('0')); };
    m_status->setText(tr("录制时间 %1:%2:%3")
                          .arg(field(m_recordedMs / 3600000), field(m_recordedMs % 3600000 / 60000),
                               field(m_recordedMs % 60000 / 1000)));
}

void AudioRecordDialog::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QDialog::mousePressEvent(event);
    m_dragging = true;
    // The grip is kept relative to the window's corner: pressed at (700, 300) with the corner at
    // (600, 200) it is (100, 100), and a move to (750, 320) puts the corner at (650, 220).
    m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void AudioRecordDialog::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - m_dragOffset);
}

void AudioRecordDialog::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragging = false;
    QDialog::mouseReleaseEvent(event);
}

void AudioRecordDialog::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::kDialog);
    painter.drawRoundedRect(rect(), kCornerRadius, kCornerRadius);
    U7UIUtility::PaintDialogLightFrame(painter, rect(), kCornerRadius);
}
