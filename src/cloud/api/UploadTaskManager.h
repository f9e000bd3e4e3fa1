#pragma once

#include "api/TransferQueue.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>

namespace cloud {
template <typename T>
class Singleton;
}

/// The process-wide queue of file uploads. It lives on the thread that first asks for it.
class UploadTaskManager : public TransferQueue {
    Q_OBJECT

public:
    static UploadTaskManager* getInstance();
    static void releaseInstance();

    /// Uploads the file to the cloud storage; HttpAsyncRequestManager must be initialised. Returns the task id, empty
    /// for an empty path. A cancel has no effect while the service is being asked where to send the file.
    QString addTask(const QString& filePath, const QVariant& userData = {});
    /// Posts the file straight to `uploadUrl` as a multipart form.
    QString addTask(const QString& uploadUrl, const QString& filePath, const cloud::StringMap& headers,
                    const cloud::StringMap& formData, const QVariant& userData);

    /// In percent; -1 for an unknown task.
    int getTaskProgress(const QString& taskId) const;

Q_SIGNALS:
    /// `resourceId` is the cloud's id of the file; -1 after a direct post.
    void taskFinished(const QString& taskId, int resourceId, const QVariant& userData);
    void taskFailed(const QString& taskId, const QString& errorString, int errorCode, const QVariant& userData);

private:
    friend class cloud::Singleton<UploadTaskManager>;

    UploadTaskManager();
    ~UploadTaskManager() override;

    std::unique_ptr<TransferWorker> createWorker() const override;
    void report(const TransferTaskInfo& task, const TransferResult& result) override;
};
