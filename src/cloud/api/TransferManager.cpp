#include "api/TransferManager.h"

#include "transport/TransferQueue.h"

void TransferManager::Serve(TransferQueue& queue)
{
    m_transfers = &queue;
    // Direct, so that each signal comes on the thread that the queue sends it from, as the queue promises.
    connect(&queue, &TransferQueue::taskProgress, this, &TransferManager::taskProgress, Qt::DirectConnection);
    connect(&queue, &TransferQueue::taskCancelled, this, &TransferManager::taskCancelled, Qt::DirectConnection);
}

void TransferManager::initialize(int maxConcurrentTasks)
{
    m_transfers->initialize(maxConcurrentTasks);
}

void TransferManager::setMaxConcurrentTasks(int count)
{
    m_transfers->setMaxConcurrentTasks(count);
}

bool TransferManager::cancelTask(const QString& taskId)
{
    return m_transfers->cancelTask(taskId);
}

void TransferManager::cancelAllTasks()
{
    m_transfers->cancelAllTasks();
}

int TransferManager::getMaxConcurrentTasks() const
{
    return m_transfers->getMaxConcurrentTasks();
}

int TransferManager::getRunningTaskCount() const
{
    return m_transfers->getRunningTaskCount();
}

int TransferManager::getWaitingTaskCount() const
{
    return m_transfers->getWaitingTaskCount();
}

QString TransferManager::getTaskStatus(const QString& taskId) const
{
    return m_transfers->getTaskStatus(taskId);
}
