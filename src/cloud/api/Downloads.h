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

/// The process-wide queue of file downloads. It lives on the thread that first asks for it.
class DownloadTaskManager : public TransferQueue {
    Q_OBJECT

public:
    static DownloadTaskManager* getInstance();
    static void releaseInstance();

    /// Returns the task id, empty when the address or the path is. The file appears only once the whole of it has come
    /// with a good status; a failure or a cancel leaves nothing under its name. The download is bounded as its `kind`
    /// says (BoundsOf): past that, or short of room on the disk, it fails with the words for the user.
    QString addTask(const QString& url, const QString& savePath, DownloadKind kind, const QVariant& userData = {});
    /// Makes a waiting task the next to run; false for any other task.
    bool startTask(const QString& taskId);

    /// In percent; -1 for an unknown task or an unknown size.
    int getTaskProgress(const QString& taskId) const;
    bool getTaskProgressDetail(const QString& taskId, qint64& bytesReceived, qint64& bytesTotal) const;

Q_SIGNALS:
    void taskFinished(const QString& taskId, const QString& url, const QString& savePath, const QVariant& userData);
    void taskFailed(const QString& taskId, const QString& errorString, const QVariant& userData);

private:
    friend class cloud::Singleton<DownloadTaskManager>;

    DownloadTaskManager();
    ~DownloadTaskManager() override;

    std::unique_ptr<TransferWorker> createWorker() const override;
    void report(const TransferTaskInfo& task, const TransferResult& result) override;
};
