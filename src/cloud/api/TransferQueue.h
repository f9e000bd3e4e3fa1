#pragma once

#include "DownloadBounds.h"

#include <QHash>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace cloud {
/// The fields of a request's headers or form, as the transport takes them.
using StringMap = QMap<QString, QString>;
} // namespace cloud

class TransferWorker;

/// One upload or download.
struct TransferTaskInfo {
    QString taskId;
    QString url; ///< Empty for an upload that asks the service where to go.
    QString filePath;
    cloud::StringMap headers;
    cloud::StringMap formData;
    QVariant userData;
    /// What a download fetches, which bounds it; uploads have none.
    std::optional<DownloadKind> downloadKind = {};
};

/// How a transfer ended.
struct TransferResult {
    enum Kind { Completed, Failed, Cancelled };

    Kind kind = Completed;
    QString errorString = {};
    int errorCode = 0;
    int resourceId = -1;
};

/// What the process-wide queues of downloads and uploads share: tasks wait first in, first out, and a bounded number
/// run, each on a worker thread. Callable from any thread, and never blocks. Every task ends with exactly one of
/// taskFinished, taskFailed and taskCancelled, which each queue declares with what its tasks report. Signals come on
/// the queue's own thread (but a waiting task is reported cancelled on the thread that cancels it) and reach every
/// listener, which keeps those with its own task ids.
class TransferQueue : public QObject {
    Q_OBJECT

public:
    /// Starts that many worker threads (3 for a value below 1), once.
    void initialize(int maxConcurrentTasks);
    /// Running tasks are left alone when the maximum shrinks.
    void setMaxConcurrentTasks(int count);

    /// False when the task is unknown or has ended.
    bool cancelTask(const QString& taskId);
    void cancelAllTasks();

    int getMaxConcurrentTasks() const;
    int getRunningTaskCount() const;
    int getWaitingTaskCount() const;
    /// "waiting", the queue's word for a running task ("downloading", "uploading"), "completed", "failed",
    /// "cancelled"; empty for an unknown task.
    QString getTaskStatus(const QString& taskId) const;

Q_SIGNALS:
    /// `bytesTotal` is below 1 when the size is not known; `progress` is in percent.
    void taskProgress(const QString& taskId, qint64 bytesDone, qint64 bytesTotal, int progress,
                      const QVariant& userData);
    /// On the queue's own thread, but for a waiting task on the thread that cancels it.
    void taskCancelled(const QString& taskId, const QVariant& userData);

protected:
    struct Bytes {
        qint64 done = 0;
        qint64 total = 0;

        int Percent() const { return total > 0 ? static_cast<int>(done * 100 / total) : 0; }
    };

    /// `runningStatus` is the word for a running task; `defaultWorkers` are started when a task arrives before
    /// initialize().
    TransferQueue(QString runningStatus, int defaultWorkers);
    ~TransferQueue() override;

    /// Returns the task's id; empty once the queue is shutting down.
    QString enqueue(const TransferTaskInfo& task);
    /// Makes a waiting task the next to run.
    bool moveToFront(const QString& taskId);
    std::optional<Bytes> bytesOf(const QString& taskId) const;
    /// Cancels everything and joins the threads. For the destructor of the derived queue, while its last
    /// cancellations can still reach listeners who may ask it.
    void shutDown();

    virtual std::unique_ptr<TransferWorker> createWorker() const = 0;
    /// Emits the queue's own signal for a task that has completed or failed.
    virtual void report(const TransferTaskInfo& task, const TransferResult& result) = 0;

private:
    class WorkerThread;
    enum class Status { Waiting, Running, Completed, Failed, Cancelled };
    struct Task {
        TransferTaskInfo info;
        Status status = Status::Waiting;
        Bytes bytes;
    };

    // These two need the lock held.
    void resize(int maxConcurrentTasks);
    void startWaitingTasks();

    void onWorkerProgress(const QString& taskId, qint64 done, qint64 total);
    void onWorkerEnded(const QString& taskId, const TransferResult& result);

    const QString m_runningStatus;
    const int m_defaultWorkers;

    mutable QMutex m_mutex;
    int m_maxConcurrentTasks;
    bool m_initialized = false;
    bool m_shuttingDown = false;
    QHash<QString, Task> m_tasks;
    QStringList m_waitingQueue;
    std::map<QString, std::unique_ptr<WorkerThread>> m_runningTasks;
    std::vector<std::unique_ptr<WorkerThread>> m_idleWorkers;
};
