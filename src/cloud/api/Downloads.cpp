#include "api/Downloads.h"

#include "api/TransferWorker.h"
#include "transport/FileDownload.h"
#include "transport/HttpKit.h"
#include "transport/Singleton.h"

namespace {

cloud::Singleton<DownloadTaskManager> s_instance;

class DownloadWorker : public TransferWorker {
public:
    DownloadWorker() : m_downloader(new FileDownload(this))
    {
        connect(m_downloader, &FileDownload::progressChanged, this, &TransferWorker::progressed);
        connect(m_downloader, &FileDownload::downloadFinished, this,
                [this](bool success, const QString&, const QString& message) {
                    const auto failure = m_cancelRequested ? TransferResult::Cancelled : TransferResult::Failed;
                    Q_EMIT ended({success ? TransferResult::Completed : failure, message});
                });
    }

    void start(const TransferTaskInfo& task) override
    {
        m_cancelRequested = false;
        m_downloader->startDownload(task.url, task.filePath, task.downloadKind.value_or(DownloadKind::Subtitle));
    }

    void cancel() override
    {
        m_cancelRequested = true;
        m_downloader->cancelDownload();
    }

private:
    FileDownload* const m_downloader;
    bool m_cancelRequested = false;
};

} // namespace

DownloadTaskManager* DownloadTaskManager::getInstance()
{
    return s_instance.Get();
}

void DownloadTaskManager::releaseInstance()
{
    s_instance.Release();
}

DownloadTaskManager::DownloadTaskManager() : TransferQueue("downloading", 3) {}

DownloadTaskManager::~DownloadTaskManager()
{
    // While this is still a download queue: its last cancellations reach the listeners, who may still ask it.
    shutDown();
}

std::unique_ptr<TransferWorker> DownloadTaskManager::createWorker() const
{
    return std::make_unique<DownloadWorker>();
}

void DownloadTaskManager::report(const TransferTaskInfo& task, const TransferResult& result)
{
    if (result.kind == TransferResult::Completed)
        Q_EMIT taskFinished(task.taskId, task.url, task.filePath, task.userData);
    else
        Q_EMIT taskFailed(task.taskId, result.errorString, task.userData);
}

QString DownloadTaskManager::addTask(const QString& url, const QString& savePath, DownloadKind kind,
                                     const QVariant& userData)
{
    if (url.isEmpty() || savePath.isEmpty())
        return {};
    return enqueue({cloud::NewTaskId("download_task"), url, savePath, {}, {}, userData, kind});
}

bool DownloadTaskManager::startTask(const QString& taskId)
{
    return moveToFront(taskId);
}

int DownloadTaskManager::getTaskProgress(const QString& taskId) const
{
    const auto bytes = bytesOf(taskId);
    return bytes && bytes->total > 0 ? bytes->Percent() : -1;
}

bool DownloadTaskManager::getTaskProgressDetail(const QString& taskId, qint64& bytesReceived, qint64& bytesTotal) const
{
    const auto bytes = bytesOf(taskId);
    if (!bytes)
        return false;
    bytesReceived = bytes->done;
    bytesTotal = bytes->total;
    return true;
}
