/*
 * Gives each task a thread that deletes it once its event loop has ended. The manager's list holds
 * the threads by shared pointer; a report or an unregistering asks the thread to stop, and its
 * finished signal then takes it off the list on the manager's thread. Two mutexes guard this: the
 * list's is taken first and a thread's own inside it, through Find and Runs, so code that holds
 * the second must not call Find.
 */
#include "foundation/BackgroundTaskManager.h"

#include "CheckerOrder.h"

#include "foundation/LazyInstance.h"

#include <QThread>

#include <algorithm>
#include <utility>

namespace {

constexpr unsigned long kStopPatienceMs = 3000;

LazyInstance<BackgroundTaskManager> sInstance;

} // namespace

/// Runs one task's event loop and deletes the task there when the loop ends.
class BackgroundTaskManager::TaskThread : public QThread {
public:
    explicit TaskThread(BackgroundTask* task) : m_task(task), m_registered(task)
    {
        task->moveToThread(this);
        // Queued before the thread starts, the call waits for exec(), so startTask runs on the new
        // thread.
        QMetaObject::invokeMethod(task, &BackgroundTask::startTask, Qt::QueuedConnection);
    }

    ~TaskThread() override
    {
        wait();
        // Qt joins under a lock that the thread checker cannot see. Whoever drops the last hold on this thread may
        // then free what its task used, the queues that it listened to among them.
        platform::TakeOver(this);
    }

    bool Runs(const BackgroundTask* task) const
    {
        const QMutexLocker lock(&m_registeredMutex);
        // Once abandoned, m_registered is null, so without the first test a null task would match
        // such a thread.
        return task && task == m_registered;
    }

    void AskToStop()
    {
        const QMutexLocker lock(&m_registeredMutex);
        if (BackgroundTask* task = std::exchange(m_registered, nullptr))
            task->disconnect();
        requestInterruption();
        quit();
    }

    void Stop()
    {
        AskToStop();
        wait(kStopPatienceMs);
    }

private:
    void run() override
    {
        exec();
        // Clears m_registered before the delete, however the loop ended, so that no Stop on
        // another thread touches a task being destroyed.
        AskToStop();
        m_task.reset();
        platform::HandOver(this);
    }

    std::unique_ptr<BackgroundTask> m_task;
    mutable QMutex m_registeredMutex;
    BackgroundTask* m_registered; ///< Null from the moment the task may be deleted.
};

BackgroundTaskManager* BackgroundTaskManager::GetInstance()
{
    return &sInstance.Get([] { return new BackgroundTaskManager; });
}

void BackgroundTaskManager::ReleaseInstance()
{
    sInstance.Release();
}

BackgroundTaskManager::~BackgroundTaskManager()
{
    for (const auto& thread : m_threads)
        thread->AskToStop();
    // A second loop, since all threads have been asked by now: the waits overlap and last as long
    // as the slowest task.
    for (const auto& thread : m_threads)
        thread->wait();
}

QThread* BackgroundTaskManager::RegisterTask(BackgroundTask* task)
{
    if (!task)
        return nullptr;
    if (QThread* running = GetTaskThread(task))
        return running;

    const auto thread = std::make_shared<TaskThread>(task);
    // A shared pointer held by the thread's own connection would keep the thread alive for good.
    const std::weak_ptr weak = thread;
    connect(task, &BackgroundTask::taskFinished, this, [weak] {
        if (const auto reported = weak.lock())
            reported->Stop();
    });
    connect(thread.get(), &QThread::finished, this, [this, weak] { onThreadFinished(weak.lock()); });

    const QMutexLocker lock(&m_mutex);
    m_threads.push_back(thread);
    thread->start();
    return thread.get();
}

void BackgroundTaskManager::UnregisterTask(BackgroundTask* task)
{
    if (const auto thread = Find(task))
        thread->Stop();
}

QThread* BackgroundTaskManager::GetTaskThread(BackgroundTask* task) const
{
    return Find(task).get();
}

bool BackgroundTaskManager::IsTaskRegistered(BackgroundTask* task) const
{
    return Find(task) != nullptr;
}

std::shared_ptr<BackgroundTaskManager::TaskThread> BackgroundTaskManager::Find(const BackgroundTask* task) const
{
    const QMutexLocker lock(&m_mutex);
    const auto found = std::ranges::find_if(m_threads, [task](const auto& thread) { return thread->Runs(task); });
    return found == m_threads.end() ? nullptr : *found;
}

void BackgroundTaskManager::onThreadFinished(const std::shared_ptr<TaskThread>& thread)
{
    const QMutexLocker lock(&m_mutex);
    std::erase(m_threads, thread);
}
