#pragma once

#include <QString>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <vector>

class U7VideoClip;

/// Finds the shot changes of one clip's part of its media on a thread of its own. Made and read on the GUI thread;
/// its results are read only once the thread has finished.
class ShotSplitWorker : public QThread {
    Q_OBJECT

public:
    ShotSplitWorker(const QString& source, std::int64_t start, std::int64_t duration, QObject* parent = nullptr);

    void cancel();

    /// Media times (ms) of the shot changes, and for each where the new shot begins.
    std::vector<std::int64_t> cutTimes;
    std::vector<std::int64_t> boundaryTimes;
    bool cancelled = false;
    QString errorText;

Q_SIGNALS:
    void progress(int percent);

protected:
    void run() override;

private:
    QString m_source;
    std::int64_t m_start;
    std::int64_t m_duration;
    std::atomic<bool> m_cancelRequest = false;
};

/// Whether the clip can be split at its shots: its media is there, it has no speed curve and it lasts two frames.
bool CanSmartShotSplit(const U7VideoClip& clip);

/// Cuts the clip at its shot changes in one undo step, downloading the shot model first when it is missing; says what
/// went wrong through the timeline's prompt. Waits behind progress boxes. GUI thread.
void RequestSmartShotSplit(U7VideoClip* clip);
