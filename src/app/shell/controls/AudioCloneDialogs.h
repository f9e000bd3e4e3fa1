#pragma once

#include "kit/FramelessWindows.h"

#include <QDialog>
#include <QTimer>

class DarkComboBox;
class QLabel;
class QLineEdit;
class PictureDownloads;
class QPushButton;
class QSpinBox;
class U7AudioRecordHelper;
class U7CheckBox;
class U7ProcessPushButton;
class U7Slider;

/// Shows the QR code with which the user records the sample of a new voice on the phone, and waits to be closed; its
/// close button counts as accepting. The caller makes it delete itself on close. GUI thread.
class AudioCloneDialog : public QDialog {
    Q_OBJECT

public:
    explicit AudioCloneDialog(QWidget* parent = nullptr);

    /// Fetches the code's picture from that address.
    void setCodeUrl(const QString& url);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ShowCode(const QImage& picture);

    PictureDownloads* m_pictures;
    QPushButton* m_close;
    QLabel* m_code;
};

/// Records the sample of a new voice on this machine: the user picks a microphone, reads the passage aloud for at least
/// two seconds and confirms. The caller takes the file, the name and the template's code when it is accepted; a
/// dialog that is not accepted deletes its recording. GUI thread.
class AudioCloneRecordDialog : public FramelessDialog {
    Q_OBJECT

public:
    explicit AudioCloneRecordDialog(QWidget* parent = nullptr);
    ~AudioCloneRecordDialog() override;

    /// An empty text keeps the passage there is.
    void setReadingText(const QString& text);
    QString readingText() const;
    void setVoiceTemplateName(const QString& name);
    /// As the user has left it, trimmed.
    QString voiceTemplateName() const;
    void setVoiceTemplateCode(const QString& code) { m_templateCode = code; }
    QString voiceTemplateCode() const { return m_templateCode; }
    /// Empty until a recording long enough was made.
    QString recordedFilePath() const { return m_recordedFile; }

    void reject() override;

private:
    void refreshAudioDevices();
    QByteArray selectedDeviceId() const;
    bool hasMicrophoneDevice() const;
    void onRecordButtonClicked();
    void startRecording();
    void stopRecording();
    void onRecordTick();
    void onInputVolumeChanged(int value);
    void setRecordingUi(bool recording);
    void updateConfirmEnabled();
    void updateRecordHint();
    QString makeOutputPath() const;
    static void removeRecordingFile(const QString& path);

    U7AudioRecordHelper* m_recorder;
    QTimer m_tick;
    int m_elapsedMs = 0;
    bool m_recording = false;
    QString m_recordedFile;
    QString m_templateCode;

    QLineEdit* m_name;
    DarkComboBox* m_devices;
    QPushButton* m_refresh;
    U7Slider* m_volume;
    QSpinBox* m_volumeBox;
    U7CheckBox* m_denoise;
    QLabel* m_reading;
    QPushButton* m_record;
    QLabel* m_hint;
    U7ProcessPushButton* m_confirm;
};
