/*
 * Takes an interruption request on the task's own thread as abandonment.
 */
#include "foundation/BackgroundTask.h"

#include <QThread>

bool BackgroundTask::IsAbandoned() const
{
    return thread()->isInterruptionRequested();
}
