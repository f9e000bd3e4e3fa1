#include "api/UploadTaskManager.h"

#include "api/FileUploader.h"
#include "api/TransferWorker.h"
#include "transport/HttpKit.h"
#include "transport/Singleton.h"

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

UploadTaskManager::UploadTaskManager() : TransferQueue("uploading", 1) {}

UploadTaskManager::~UploadTaskManager()
{
    // While this is still an upload queue: its last cancellations reach the listeners, who may still ask it.
    shutDown();
}

std::unique_ptr<TransferWorker> UploadTaskManager::createWorker() const
{
    return std::make_unique<UploadWorker>();
}

void UploadTaskManager::report(const TransferTaskInfo& task, const TransferResult& result)
{
    if (result.kind == TransferResult::Completed)
        Q_EMIT taskFinished(task.taskId, result.resourceId, task.userData);
    else
        Q_EMIT taskFailed(task.taskId, result.errorString, result.errorCode, task.userData);
}

QString UploadTaskManager::addTask(const QString& filePath, const QVariant& userData)
{
    if (filePath.isEmpty())
        return {};
    return enqueue({cloud::NewTaskId(kTaskIdPrefix), {}, filePath, {}, {}, userData});
}

QString UploadTaskManager::addTask(const QString& uploadUrl, const QString& filePath, const cloud::StringMap& headers,
                                   const cloud::StringMap& formData, const QVariant& userData)
{
    if (uploadUrl.isEmpty() || filePath.isEmpty())
        return {};
    return enqueue({cloud::NewTaskId(kTaskIdPrefix), uploadUrl, filePath, headers, formData, userData});
}

int UploadTaskManager::getTaskProgress(const QString& taskId) const
{
    const auto bytes = bytesOf(taskId);
    return bytes ? bytes->Percent() : -1;
}
