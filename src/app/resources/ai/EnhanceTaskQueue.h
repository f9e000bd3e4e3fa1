#pragma once

#include <QObject>
#include <QString>

#include <deque>
#include <map>
#include <vector>

class HighResWorker;

/// One clip to enhance: its id in the open scene, the file it played before any enhancement, and the level
/// (1 HD, 2 ultra HD; 0 or below counts as 1).
struct EnhanceClipRequest {
    QString clipId;
    QString sourcePath;
    int level = 1;
};

/// The process's local enhancement of timeline clips: one job at a time on a worker thread, a state, progress, level
/// and error text per clip, and on success the clip switched to its enhanced file. Everything here, its signal
/// included, lives on the GUI thread; reports of a worker that was stopped or replaced are ignored.
class EnhanceTaskQueue : public QObject {
    Q_OBJECT

public:
    enum State { None = 0, Queued = 1, Processing = 2, Failed = 3 };

    static EnhanceTaskQueue& Instance();

    /// Writes the enhanced files into `outputFolder`. A clip already waiting moves to the end; the running clip asked
    /// for at another level or from another file is stopped and goes first.
    void Enqueue(const std::vector<EnhanceClipRequest>& requests, const QString& outputFolder);
    void CancelClips(const std::vector<QString>& clipIds);
    void CancelAll();
    /// The final stop: waits for the worker's thread. Afterwards every call returns at once.
    void Shutdown();

    State GetState(const QString& clipId) const;
    int GetProgress(const QString& clipId) const;
    int GetLevel(const QString& clipId) const;
    QString StatusText(const QString& clipId) const;

Q_SIGNALS:
    void taskUpdated(const QString& clipId);

private:
    struct Job {
        QString clipId;
        QString sourcePath;
        QString outputFolder;
        int level = 1;
    };

    EnhanceTaskQueue();

    void StartNext();
    void BindWorker(HighResWorker* worker, int generation);
    void DropDeadJobs();
    bool ClipAlive(const QString& clipId) const;
    void Forget(const QString& clipId);
    /// A job runs and its reports still count: it was neither stopped nor replaced.
    bool JobLive() const { return m_running && m_generation == m_boundGeneration; }
    void StopWorker();
    void Announce(const QString& clipId);
    void ApplyResult(const QString& file);
    void Fail(const QString& clipId, const QString& message);
    void RemoveQueued(const QString& clipId);
    /// Ends the wait for the ultra HD model of the job taken from the queue; the store's download goes on.
    void AbandonModelWait();

    std::deque<Job> m_jobs;
    QString m_currentClip;
    QString m_currentSource;
    QString m_currentFolder;
    int m_currentLevel = 1;
    bool m_running = false;
    HighResWorker* m_worker = nullptr;
    int m_generation = 0;
    int m_boundGeneration = -1;
    bool m_shutDown = false;
    bool m_preparingModel = false;
    /// While the ultra HD model downloads: the clip whose job waits for it, and what the wait watches.
    QString m_preparingClip;
    QObject* m_modelWaiter = nullptr;
    std::map<QString, State> m_state;
    std::map<QString, int> m_progress;
    std::map<QString, int> m_level;
    std::map<QString, QString> m_error;
};
