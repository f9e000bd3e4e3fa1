#pragma once

#include <QAudioFormat>
#include <QList>
#include <QObject>

#include <atomic>
#include <memory>
#include <mutex>
#include <span>

class QAudioSource;
class QIODevice;
class QThread;
class RecordingFile;

/// Records a microphone into a file (MP3 for ".mp3", else AAC) and measures it for a level meter.
/// Made and used on one thread, which converts and writes the sound; the device is read on a thread of the recorder's
/// own, so that a busy caller loses none of it. The volume, the noise switch and the levels may be used from any.
class U7AudioRecordHelper : public QObject {
    Q_OBJECT

public:
    explicit U7AudioRecordHelper(QObject* parent = nullptr);
    ~U7AudioRecordHelper() override;

    /// Records from the input with this id, or from the default input when none has it.
    bool start(const QString& outputPath, const QByteArray& deviceId, QString* error = nullptr);
    /// Completes the file. False when not all of the sound could be written.
    bool stop();
    /// Takes what the device holds. The recorder also does so by itself as sound arrives.
    void pollCaptureAudio();

    bool isRecording() const { return m_recording; }
    QString outputFilePath() const { return m_outputPath; }

    /// In percent, 0..200.
    void setInputVolume(int percent);
    int inputVolume() const { return m_inputVolume; }
    /// Ignored while recording.
    void setDenoiseEnabled(bool enabled);
    bool denoiseEnabled() const { return m_denoise; }

    /// Levels of the latest sound, in 0..1: of all of it, and of its consecutive slices.
    float peakLevel() const;
    QList<float> levelBands(int barCount) const;

private:
    QString initCapture(const QByteArray& deviceId);
    /// Takes what the device still holds, then ends the capture.
    void releaseCapture();
    /// On the capture thread: moves what the device holds to `m_arrived`.
    void readDevice();
    /// Converts and writes what has arrived.
    void writeArrived();
    void updateLevels(std::span<const float> samples, int channels);

    /// The thread that reads the device, with an object of its own as the context of what runs there.
    std::unique_ptr<QThread> m_captureThread;
    std::unique_ptr<QObject> m_captureContext;
    /// Made, read and ended on the capture thread.
    std::unique_ptr<QAudioSource> m_source;
    QIODevice* m_capture = nullptr;
    QAudioFormat m_format;
    /// What the capture thread has read and the writing has not taken yet.
    std::mutex m_arrivedMutex;
    QByteArray m_arrived;
    /// Captured bytes that do not make a whole sample yet.
    QByteArray m_captured;
    std::unique_ptr<RecordingFile> m_file;
    QString m_outputPath;
    std::atomic<bool> m_recording = false;
    std::atomic<bool> m_denoise = false;
    std::atomic<int> m_inputVolume = 100;

    mutable std::mutex m_levelMutex;
    float m_peakLevel = 0;
    QList<float> m_levelBands;
};
