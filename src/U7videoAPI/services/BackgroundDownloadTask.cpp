/*
 * Wraps one entry of the shared download queue as a background task. The file is set first, then
 * runTask queues it and keeps the id it gets; the queue's signals are later matched against that
 * id and turned into taskFinished.
 */
#include "services/BackgroundDownloadTask.h"

#include "api/Downloads.h"

BackgroundDownloadTask::BackgroundDownloadTask(const QString& key) : m_key(key)
{
    // Connected here and not in runTask, because the queue lives on the thread that first asks for it.
    const DownloadTaskManager* queue = DownloadTaskManager::getInstance();
    connect(queue, &DownloadTaskManager::taskFinished, this, &BackgroundDownloadTask::handleDownloadFinished);
    connect(queue, &DownloadTaskManager::taskFailed, this, &BackgroundDownloadTask::handleDownloadFailed);
    // This signal is taken without an error text, so a fixed one is supplied and a cancelled
    // download ends as a failed one.
    connect(queue, &DownloadTaskManager::taskCancelled, this,
            [this](const QString& taskId) { handleDownloadFailed(taskId, "下载已取消"); });
}

void BackgroundDownloadTask::setDownloadFile(const QString& url, const QString& savePath, DownloadKind kind)
{
    m_url = url;
    m_savePath = savePath;
    m_kind = kind;
}

void BackgroundDownloadTask::runTask()
{
    m_queueTaskId = DownloadTaskManager::getInstance()->addTask(m_url, m_savePath, m_kind);
    if (m_queueTaskId.isEmpty())
        Q_EMIT taskFinished(-1, tr("无法开始下载任务。"), m_key);
}

void BackgroundDownloadTask::handleDownloadFinished(const QString& taskId)
{
    // The queue is shared, so ids of other tasks' downloads can arrive here too.
    if (taskId == m_queueTaskId)
        Q_EMIT taskFinished(0, m_savePath, m_key);
}

void BackgroundDownloadTask::handleDownloadFailed(const QString& taskId, const QString& errorString)
{
    if (taskId == m_queueTaskId)
        Q_EMIT taskFinished(-1, errorString, m_key);
}
