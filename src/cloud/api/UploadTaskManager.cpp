#include "api/UploadTaskManager.h"

#include "api/FileUploader.h"
#include "transport/HttpKit.h"
#include "transport/Singleton.h"
#include "transport/TransferQueue.h"
#include "transport/TransferWorker.h"

namespace {

constexpr char kTaskIdPrefix[] = "upload_task";

cloud::Singleton<UploadTaskManager> s_instance;

class UploadWorker : public TransferWorker {
public:
    UploadWorker() : m_uploader(new FileUploader(this))
    {
        connect(m_uploader, &FileUploader::uploadProgress, this, &TransferWorker::progressed);
        connect(m_uploader, &FileUploader::uploadFinished, this, [this](int resourceId) {
            Q_EMIT ended({.kind = TransferResult::Completed, .resourceId = resourceId});
        });
        connect(m_uploader, &FileUploader::uploadFailed, this, [this](const QString& text, int code) {
            Q_EMIT ended({TransferResult::Failed, text, code});
        });
        connect(m_uploader, &FileUploader::uploadCancelled, this,
                [this] { Q_EMIT ended({TransferResult::Cancelled}); });
    }

    void start(const TransferTaskInfo& task) override
    {
        if (!task.url.isEmpty()) {
            m_uploader->startUpload(task.url, task.filePath, task.headers, task.formData,
                                    FileUploader::kStorageSilenceMs);
        } else if (!m_uploader->startUpload(task.filePath)) {
            Q_EMIT ended({TransferResult::Failed, m_uploader->errorString(), FileUploader::kLocalErrorCode});
        }
    }

    void cancel() override { m_uploader->cancelUpload(); }

private:
    FileUploader* const m_uploader;
};

} // namespace

UploadTaskManager* UploadTaskManager::getInstance()
{
    return s_instance.Get();
}

void UploadTaskManager::releaseInstance()
{
    s_instance.Release();
}

class UploadTaskManager::Queue : public TransferQueue {
public:
    explicit Queue(UploadTaskManager& owner) : TransferQueue("uploading", 1), m_owner(owner) {}
    using TransferQueue::bytesOf;
    using TransferQueue::enqueue;
    using TransferQueue::moveToFront;
    using TransferQueue::shutDown;

private:
    std::unique_ptr<TransferWorker> createWorker() const override { return std::make_unique<UploadWorker>(); }

    void report(const TransferTaskInfo& task, const TransferResult& result) override
    {
        if (result.kind == TransferResult::Completed)
            Q_EMIT m_owner.taskFinished(task.taskId, result.resourceId, task.userData);
        else
            Q_EMIT m_owner.taskFailed(task.taskId, result.errorString, result.errorCode, task.userData);
    }

    UploadTaskManager& m_owner;
};

UploadTaskManager::UploadTaskManager() : m_queue(std::make_unique<Queue>(*this))
{
    Serve(*m_queue);
}

UploadTaskManager::~UploadTaskManager()
{
    // While the queue is still this manager's: its last cancellations reach the listeners, who may still ask it.
    m_queue->shutDown();
}

QString UploadTaskManager::addTask(const QString& filePath, const QVariant& userData)
{
    if (filePath.isEmpty())
        return {};
    return m_queue->enqueue({cloud::NewTaskId(kTaskIdPrefix), {}, filePath, {}, {}, userData});
}

QString UploadTaskManager::addTask(const QString& uploadUrl, const QString& filePath, const cloud::StringMap& headers,
                                   const cloud::StringMap& formData, const QVariant& userData)
{
    if (uploadUrl.isEmpty() || filePath.isEmpty())
        return {};
    return m_queue->enqueue({cloud::NewTaskId(kTaskIdPrefix), uploadUrl, filePath, headers, formData, userData});
}

int UploadTaskManager::getTaskProgress(const QString& taskId) const
{
    const auto bytes = m_queue->bytesOf(taskId);
    return bytes ? bytes->Percent() : -1;
}
