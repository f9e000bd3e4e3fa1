#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

class TransferQueue;

/// What the process-wide queues of downloads and uploads share: their worker threads, their tasks' states and the two
/// reports that the transfer queue itself sends. Each manager owns its queue and hands it over once it is made.
class TransferManager : public QObject {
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
    TransferManager() = default;

    /// The queue that does the work, which outlives every call of this manager's.
    void Serve(TransferQueue& queue);

private:
    TransferQueue* m_transfers = nullptr;
};
