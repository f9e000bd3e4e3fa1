/*
 * Hands each file to the queue and notes its position under the id returned. The queue's signals
 * then fill the results, and those with an id not in the map are ignored. The last finished upload
 * reports success, the first failed one failure.
 */
#include "foundation/BackgroundUploadTask.h"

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
    // Emptied before the first cancel, so a taskCancelled that comes back meanwhile finds no id
    // and reports nothing.
    for (const QString& taskId : std::exchange(m_unfinished, {}).keys()) {
        if (m_queue)
            m_queue->cancelTask(taskId);
    }
}

void BackgroundUploadTask::setUploadFiles(const QStringList& files)
{
    m_files = files;
    m_results = QVariantList(files.size(), 0);
}

void BackgroundUploadTask::runTask()
{
    for (qsizetype index = 0; m_queue && index < m_files.size(); ++index) {
        if (const QString taskId = m_queue->addTask(m_files[index]); !taskId.isEmpty())
            m_unfinished.insert(taskId, index);
    }
    if (m_unfinished.isEmpty())
        ReportFailure();
}

void BackgroundUploadTask::imageUploadFinished(const QString& taskId, int resourceId)
{
    if (!m_unfinished.contains(taskId))
        return;
    // Written by position, so results keep the order of the files: a second file that finishes
    // first fills m_results[1].
    m_results[m_unfinished.take(taskId)] = resourceId;
    if (m_unfinished.isEmpty())
        Q_EMIT taskFinished(0, m_key, m_results);
}

void BackgroundUploadTask::imageUploadFailed(const QString& taskId)
{
    // The failed id stays in the map, which thus never empties, so no success can follow.
    if (m_unfinished.contains(taskId))
        ReportFailure();
}

void BackgroundUploadTask::ReportFailure()
{
    if (!std::exchange(m_failed, true))
        Q_EMIT taskFinished(-1, tr("文件上传失败"), m_key);
}
