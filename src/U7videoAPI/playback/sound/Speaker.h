#pragma once

#include <QAudio>
#include <QString>

#include <memory>

class QAudioSink;
class QIODevice;
class QThread;
class U7Audio;

/// The system's default sound output, in the engine's format. It lives on one thread, which must run an event loop.
class Speaker {
public:
    explicit Speaker(int bufferBytes);
    ~Speaker();
    Q_DISABLE_COPY_MOVE(Speaker)

    /// Starts the output, or starts it again after its device was lost. False when there is none.
    bool EnsureStarted();
    /// How many samples `Write` takes now.
    int FreeSamples() const;
    void Write(const U7Audio& block);
    void MoveToThread(QThread* thread);

    QString Description() const { return m_description; }
    QAudio::State State() const;
    QAudio::Error Error() const;

private:
    /// Null on a machine without sound.
    std::unique_ptr<QAudioSink> m_sink;
    QIODevice* m_device = nullptr;
    QString m_description;
};
