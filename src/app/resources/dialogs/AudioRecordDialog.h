#pragma once

#include "foundation/U7Time.h"

#include <QDialog>
#include <QList>
#include <QPoint>

class DarkComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimer;
class RecordCircleButton;
class U7AudioRecordHelper;
class U7CheckBox;
class U7ProcessPushButton;
class U7Slider;

/// The input levels of a recording as a row of bars. It draws the levels it is given and nothing more. GUI thread.
class AudioLevelMeterWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBars = 28;

    explicit AudioLevelMeterWidget(QWidget* parent = nullptr);

    /// Each in 0..1; an empty list shows every bar at rest.
    void setLevels(const QList<float>& levels);
    const QList<float>& levels() const { return m_levels; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<float> m_levels;
};

/// Records a voice-over from a microphone while the draft plays, and puts each take on a new track of its own, at the
/// time where the play head stood when the take began. Made by the timeline's record button, which runs it modally and
/// deletes it afterwards. Each take is an AAC file "Rec_" + month and day + ".m4a" in the chosen folder, numbered when
/// the name is taken. GUI thread; the recorder is the dialog's own.
class AudioRecordDialog : public QDialog {
    Q_OBJECT
public:
    explicit AudioRecordDialog(QWidget* parent = nullptr);
    /// A take still running is stopped and kept out of the draft.
    ~AudioRecordDialog() override;

    int countdownSeconds() const;
    bool projectMute() const;
    /// The current or last take; empty before the first.
    QString recordedFilePath() const { return m_recordedFile; }
    QString saveDirectory() const;
    QString selectedDeviceId() const;

    /// A running take is stopped and added first; a countdown ends without recording.
    void reject() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setupUi();
    void retranslateUi();
    void refreshAudioDevices();
    void chooseFolder();
    void onRecordButtonClicked();
    void onCountdownTick();
    void startRecordingSession();
    void stopRecordingSession();
    void setRecordingUi(bool recording);
    void onRecordTick();
    void onLevelMeterTick();
    void onInputVolumeChanged(int value);
    void updateRecordTimeLabel();
    void addRecordedClipToTimeline();
    void ShowCountdown();
    void StopPlayback();
    void Refuse(const QString& text);

    U7AudioRecordHelper* m_recorder;
    QTimer* m_countdownTimer;
    QTimer* m_recordTimer;
    QTimer* m_levelTimer;
    int m_countdownRemaining = 0;
    qint64 m_recordedMs = 0;
    bool m_recording = false;
    bool m_playbackStarted = false;
    QString m_recordedFile;
    U7Time m_insertTime;
    bool m_dragging = false;
    QPoint m_dragOffset;

    QLabel* m_title = nullptr;
    QPushButton* m_close = nullptr;
    QLabel* m_deviceLabel = nullptr;
    DarkComboBox* m_devices = nullptr;
    QPushButton* m_refresh = nullptr;
    QLabel* m_folderLabel = nullptr;
    QLineEdit* m_folder = nullptr;
    QPushButton* m_browse = nullptr;
    QLabel* m_countdownLabel = nullptr;
    QSpinBox* m_countdown = nullptr;
    QLabel* m_secondsLabel = nullptr;
    QLabel* m_volumeLabel = nullptr;
    U7Slider* m_volumeSlider = nullptr;
    QSpinBox* m_volume = nullptr;
    U7CheckBox* m_mute = nullptr;
    U7CheckBox* m_denoise = nullptr;
    RecordCircleButton* m_record = nullptr;
    QLabel* m_status = nullptr;
    AudioLevelMeterWidget* m_meter = nullptr;
    U7ProcessPushButton* m_confirm = nullptr;
};
