#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>

namespace cloud {
template <typename T>
class Singleton;
/// The fields of a request's headers or form, as the transport takes them.
using StringMap = QMap<QString, QString>;
} // namespace cloud

/// The process-wide queue of file uploads. It lives on the thread that first asks for it.
class UploadTaskManager : public QObject {
    Q_OBJECT

public:
    static UploadTaskManager* getInstance();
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
    /// "waiting", "uploading", "completed", "failed", "cancelled"; empty for an unknown task.
    QString getTaskStatus(const QString& taskId) const;

    /// Uploads the file to the cloud storage; HttpAsyncRequestManager must be initialised. Returns the task id, empty
    /// for an empty path. A cancel has no effect while the service is being asked where to send the file.
    QString addTask(const QString& filePath, const QVariant& userData = {});
    /// Posts the file straight to `uploadUrl` as a multipart form.
    QString addTask(const QString& uploadUrl, const QString& filePath, const cloud::StringMap& headers,
                    const cloud::StringMap& formData, const QVariant& userData);

    /// In percent; -1 for an unknown task.
    int getTaskProgress(const QString& taskId) const;

Q_SIGNALS:
    /// `bytesTotal` is below 1 when the size is not known; `progress` is in percent.
    void taskProgress(const QString& taskId, qint64 bytesDone, qint64 bytesTotal, int progress,
                      const QVariant& userData);
    /// On the queue's own thread, but for a waiting task on the thread that cancels it.
    void taskCancelled(const QString& taskId, const QVariant& userData);
    /// `resourceId` is the cloud's id of the file; -1 after a direct post.
    void taskFinished(const QString& taskId, int resourceId, const QVariant& userData);
    void taskFailed(const QString& taskId, const QString& errorString, int errorCode, const QVariant& userData);

private:
    friend class cloud::Singleton<UploadTaskManager>;

    UploadTaskManager();
    ~UploadTaskManager() override;

    // The transfer queue that does the work, kept out of this header so that its users see none of the transport.
    class Queue;
    std::unique_ptr<Queue> m_queue;
};
