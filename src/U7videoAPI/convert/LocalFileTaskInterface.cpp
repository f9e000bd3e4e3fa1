/*
 * Reports a task's outcome and numbers the tasks from one shared atomic counter.
 */
#include "convert/LocalFileTaskInterface.h"

std::atomic<int> LocalFileTaskInterface::mGenTaskId = 0;

void LocalFileTaskInterface::Report(bool succeeded, const QString& failureText)
{
    Q_EMIT taskFinished(succeeded ? 0 : -1, succeeded ? m_destFile : failureText, m_taskId);
}
