/*
 * Queues a list of files and gathers their resource ids into one result. The map of unfinished ids
 * drives the flow: runTask fills it, a finished upload takes its entry out, and the one that
 * empties it triggers OnUploaded. A failure or cancellation of an id in the map clears it, cancels
 * the rest and ends in OnUploadFailed. The files must be set before the task runs.
 */
#include "services/BackgroundUploadTask.h"

#include "api/UploadTaskManager.h"

#include <utility>

BackgroundUploadTask::BackgroundUploadTask(const QString& key) : m_key(key), m_queue(UploadTaskManager::getInstance())
{
    connect(m_queue, &UploadTaskManager::taskFinished, this, &BackgroundUploadTask::imageUploadFinished);
    connect(m_queue, &UploadTaskManager::taskFailed, this, &BackgroundUploadTask::imageUploadFailed);
    connect(m_queue, &UploadTaskManager::taskCancelled, this, &BackgroundUploadTask::imageUploadFailed);
}

BackgroundUploadTask::~BackgroundUploadTask()
{
    // The map is emptied before cancelling, so a taskCancelled signal for one of these ids finds
    // nothing in imageUploadFailed and reports no failure.
    for (const QString& taskId : std::exchange(m_unfinished, {}).keys()) {
        if (m_queue)
            m_queue->cancelTask(taskId);
    }
}

void BackgroundUploadTask::setUploadFiles(const QStringList& files)
{
    m_files = files;
    // Slots are filled by position, not by arrival: the third file's id goes to slot 2 even if it
    // comes first.
    m_results = QVariantList(files.size(), 0);
}

void BackgroundUploadTask::runTask()
{
    for (qsizetype index = 0; m_queue && index < m_files.size(); ++index) {
        if (const QString taskId = m_queue->addTask(m_files[index]); !taskId.isEmpty())
            m_unfinished.insert(taskId, index);
    }
    // Nothing was queued: the list was empty, the queue is gone or it refused every file.
    if (m_unfinished.isEmpty())
        ReportFailure();
}

void BackgroundUploadTask::imageUploadFinished(const QString& taskId, int resourceId)
{
    if (!m_unfinished.contains(taskId))
        return;
    m_results[m_unfinished.take(taskId)] = resourceId;
    if (m_unfinished.isEmpty())
        OnUploaded(m_results);
}

void BackgroundUploadTask::OnUploaded(const QVariantList& resourceIds)
{
    Q_EMIT taskFinished(0, m_key, resourceIds);
}

void BackgroundUploadTask::OnUploadFailed(const QString& message)
{
    Q_EMIT taskFinished(-1, message, m_key);
}

void BackgroundUploadTask::imageUploadFailed(const QString& taskId)
{
    if (m_unfinished.contains(taskId))
        ReportFailure();
}

void BackgroundUploadTask::ReportFailure()
{
    if (std::exchange(m_failed, true))
        return;
    // The other files are of no use now.
    for (const QString& taskId : std::exchange(m_unfinished, {}).keys()) {
        if (m_queue)
            m_queue->cancelTask(taskId);
    }
    OnUploadFailed(tr("文件上传失败"));
}
