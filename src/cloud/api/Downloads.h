#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>

namespace cloud {
template <typename T>
class Singleton;
}

/// The process-wide queue of file downloads. It lives on the thread that first asks for it.
class DownloadTaskManager : public QObject {
    Q_OBJECT

public:
    static DownloadTaskManager* getInstance();
    static void releaseInstance();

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
    /// "waiting", "downloading", "completed", "failed", "cancelled"; empty for an unknown task.
    QString getTaskStatus(const QString& taskId) const;

    /// Returns the task id, empty when the address or the path is. The file is emptied when the download starts, and
    /// after a failure or a cancel it keeps what had arrived.
    QString addTask(const QString& url, const QString& savePath, const QVariant& userData = {});
    /// Makes a waiting task the next to run; false for any other task.
    bool startTask(const QString& taskId);

    /// In percent; -1 for an unknown task or an unknown size.
    int getTaskProgress(const QString& taskId) const;
    bool getTaskProgressDetail(const QString& taskId, qint64& bytesReceived, qint64& bytesTotal) const;

Q_SIGNALS:
    /// `bytesTotal` is below 1 when the size is not known; `progress` is in percent.
    void taskProgress(const QString& taskId, qint64 bytesDone, qint64 bytesTotal, int progress,
                      const QVariant& userData);
    /// On the queue's own thread, but for a waiting task on the thread that cancels it.
    void taskCancelled(const QString& taskId, const QVariant& userData);
    void taskFinished(const QString& taskId, const QString& url, const QString& savePath, const QVariant& userData);
    void taskFailed(const QString& taskId, const QString& errorString, const QVariant& userData);

private:
    friend class cloud::Singleton<DownloadTaskManager>;

    DownloadTaskManager();
    ~DownloadTaskManager() override;

    // The transfer queue that does the work, kept out of this header so that its users see none of the transport.
    class Queue;
    std::unique_ptr<Queue> m_queue;
};
