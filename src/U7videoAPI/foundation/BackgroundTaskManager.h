#pragma once

#include "foundation/BackgroundTask.h"

#include <QMutex>
#include <QObject>

#include <memory>
#include <vector>

class QThread;

/// Runs each registered task on a thread of its own, and owns both. Lives on the GUI thread.
class BackgroundTaskManager : public QObject {
    Q_OBJECT

public:
    static BackgroundTaskManager* GetInstance();
    /// Abandons every task and waits for their threads.
    static void ReleaseInstance();

    /// Starts the task and returns its thread, which only identifies the job. Call it on the manager's thread.
    QThread* RegisterTask(BackgroundTask* task);
    /// Abandons a task: it reports nothing more and the pointer is invalid afterwards. Waits up to three seconds; a
    /// task that is busy for longer is deleted when it returns. Any thread but the task's own.
    void UnregisterTask(BackgroundTask* task);

    QThread* GetTaskThread(BackgroundTask* task) const;
    bool IsTaskRegistered(BackgroundTask* task) const;

    ~BackgroundTaskManager() override;

private:
    class TaskThread;

    BackgroundTaskManager() = default;

    std::shared_ptr<TaskThread> Find(const BackgroundTask* task) const;
    void onThreadFinished(const std::shared_ptr<TaskThread>& thread);

    mutable QMutex m_mutex;
    std::vector<std::shared_ptr<TaskThread>> m_threads; ///< Those of abandoned tasks too, until they end.
};
