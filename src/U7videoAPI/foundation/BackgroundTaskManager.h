#pragma once

#include "foundation/BackgroundTask.h"

#include <QMap>
#include <QMutex>
#include <QObject>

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

private:
    struct TaskThreadInfo {
        QThread* thread = nullptr;
        quint64 serial = 0; ///< Tells a task from a later one at the same address.
    };

    BackgroundTaskManager() = default;
    ~BackgroundTaskManager() override;

    void onTaskFinished(BackgroundTask* task, quint64 serial);

    mutable QMutex m_mutex;
    QMap<BackgroundTask*, TaskThreadInfo> m_tasks;
    quint64 m_nextSerial = 0;
};
