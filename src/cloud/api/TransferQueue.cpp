/*
 * Runs transfers on a bounded set of reusable worker threads. enqueue records a task and
 * startWaitingTasks gives the first waiting one to an idle worker; the worker's reports come back
 * on the queue's thread, where onWorkerEnded frees the worker, starts the next task and then
 * signals. One mutex guards the records, the waiting list and both worker collections. It is
 * released before a signal goes out, because a listener may call back into the queue and QMutex is
 * not recursive.
 */
#include "api/TransferQueue.h"

#include "api/TransferWorker.h"

#include <QThread>

#include <algorithm>

namespace {

constexpr int kDefaultMaxConcurrentTasks = 3;

} // namespace

/// A worker with its thread. Destroying it abandons the worker's transfer and joins the thread.
class TransferQueue::WorkerThread {
public:
    explicit WorkerThread(std::unique_ptr<TransferWorker> worker) : m_worker(worker.release())
    {
        // The worker must have no parent, or Qt refuses to move it. From here on its slots run on
        // m_thread, and it is deleted there too: deferred deletions are still handled after
        // `finished`.
        m_worker->moveToThread(&m_thread);
        connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
        m_thread.setObjectName("U7Transfer");
        m_thread.start();
    }

    ~WorkerThread()
    {
        m_thread.requestInterruption();
        m_thread.quit();
        m_thread.wait();
    }

    /// Hands the task over, and has its reports delivered to the queue.
    void Start(const TransferTaskInfo& task, TransferQueue* queue)
    {
        // A worker is reused, so the connections of its previous task go first; otherwise its
        // reports would also arrive under the old id.
        m_worker->disconnect(queue);
        const QString id = task.taskId;
        connect(m_worker, &TransferWorker::progressed, queue,
                [=](qint64 done, qint64 total) { queue->onWorkerProgress(id, done, total); });
        connect(m_worker, &TransferWorker::ended, queue,
                [=](const TransferResult& result) { queue->onWorkerEnded(id, result); });
        // Queued, so that the transfer starts on the worker's thread and the caller, who holds the
        // queue's lock, does not wait for it.
        QMetaObject::invokeMethod(
            m_worker, [worker = m_worker, task] { worker->start(task); }, Qt::QueuedConnection);
    }

    // Posted under the queue's lock while the task is still listed as running, so it lands after
    // that task's start and before the start of the worker's next one. A late cancel thus finds no
    // transfer and does nothing.
    void Cancel() { QMetaObject::invokeMethod(m_worker, &TransferWorker::cancel, Qt::QueuedConnection); }

private:
    QThread m_thread;
    TransferWorker* const m_worker;
};

// No worker is made here: createWorker() is pure virtual and cannot be called before the derived
// queue is constructed. The first resize() makes them.
TransferQueue::TransferQueue(QString runningStatus, int defaultWorkers)
    : m_runningStatus(std::move(runningStatus)),
      m_defaultWorkers(defaultWorkers),
      m_maxConcurrentTasks(kDefaultMaxConcurrentTasks)
{
}

// Defined here because the unique_ptr members need the complete WorkerThread to destroy it.
TransferQueue::~TransferQueue() = default;

void TransferQueue::initialize(int maxConcurrentTasks)
{
    const QMutexLocker lock(&m_mutex);
    // Any earlier resize counts as the initialisation: after setMaxConcurrentTasks(5),
    // initialize(2) leaves the maximum at 5.
    if (!m_initialized)
        resize(maxConcurrentTasks > 0 ? maxConcurrentTasks : kDefaultMaxConcurrentTasks);
}

void TransferQueue::setMaxConcurrentTasks(int count)
{
    const QMutexLocker lock(&m_mutex);
    resize(std::max(count, 1));
}

bool TransferQueue::cancelTask(const QString& taskId)
{
    QMutexLocker lock(&m_mutex);
    if (const auto running = m_runningTasks.find(taskId); running != m_runningTasks.end()) {
        // True means only that the worker was asked. The status and the signal follow in
        // onWorkerEnded, and the transfer may still complete first.
        running->second->Cancel();
        return true;
    }
    if (!m_waitingQueue.removeOne(taskId))
        return false;
    const Task task = m_tasks.take(taskId);
    lock.unlock();
    Q_EMIT taskCancelled(taskId, task.info.userData);
    return true;
}

void TransferQueue::cancelAllTasks()
{
    std::vector<TransferTaskInfo> cancelled;
    QMutexLocker lock(&m_mutex);
    // Emptying the list first leaves nothing for startWaitingTasks to pick up when the cancelled
    // workers come back.
    for (const QString& taskId : std::exchange(m_waitingQueue, {})) {
        Task& task = m_tasks[taskId];
        task.status = Status::Cancelled;
        cancelled.push_back(task.info);
    }
    for (const auto& [taskId, worker] : m_runningTasks)
        worker->Cancel();
    lock.unlock();
    for (const TransferTaskInfo& task : cancelled)
        Q_EMIT taskCancelled(task.taskId, task.userData);
}

int TransferQueue::getMaxConcurrentTasks() const
{
    const QMutexLocker lock(&m_mutex);
    return m_maxConcurrentTasks;
}

int TransferQueue::getRunningTaskCount() const
{
    const QMutexLocker lock(&m_mutex);
    return static_cast<int>(m_runningTasks.size());
}

int TransferQueue::getWaitingTaskCount() const
{
    const QMutexLocker lock(&m_mutex);
    return static_cast<int>(m_waitingQueue.size());
}

QString TransferQueue::getTaskStatus(const QString& taskId) const
{
    const QMutexLocker lock(&m_mutex);
    const auto task = m_tasks.find(taskId);
    if (task == m_tasks.end())
        return {};
    switch (task->status) {
    case Status::Waiting: return "waiting";
    case Status::Running: return m_runningStatus;
    case Status::Completed: return "completed";
    case Status::Failed: return "failed";
    case Status::Cancelled: return "cancelled";
    }
    Q_UNREACHABLE();
}

QString TransferQueue::enqueue(const TransferTaskInfo& task)
{
    const QMutexLocker lock(&m_mutex);
    if (m_shuttingDown)
        return {};
    if (!m_initialized)
        resize(m_defaultWorkers);
    // The caller's id keys the records, the waiting list and the running map alike, so it must be
    // unique among the tasks.
    m_tasks.insert(task.taskId, Task{task, Status::Waiting, {}});
    m_waitingQueue.append(task.taskId);
    startWaitingTasks();
    return task.taskId;
}

bool TransferQueue::moveToFront(const QString& taskId)
{
    const QMutexLocker lock(&m_mutex);
    if (!m_waitingQueue.removeOne(taskId))
        return false;
    // Nothing needs starting: a task waits only while the maximum are running.
    m_waitingQueue.prepend(taskId);
    return true;
}

std::optional<TransferQueue::Bytes> TransferQueue::bytesOf(const QString& taskId) const
{
    const QMutexLocker lock(&m_mutex);
    const auto task = m_tasks.find(taskId);
    return task == m_tasks.end() ? std::nullopt : std::optional(task->bytes);
}

void TransferQueue::shutDown()
{
    QMutexLocker lock(&m_mutex);
    // Set before the cancellations, so that a listener reacting to one cannot enqueue a new task.
    // The lock is dropped because cancelAllTasks takes it itself.
    m_shuttingDown = true;
    lock.unlock();
    cancelAllTasks();
    lock.relock();
    m_runningTasks.clear();
    m_idleWorkers.clear();
}

void TransferQueue::resize(int maxConcurrentTasks)
{
    m_initialized = true;
    m_maxConcurrentTasks = maxConcurrentTasks;
    // With 2 running and 1 idle, a new maximum of 5 wants 3 idle workers and makes 2. With 4
    // running, a maximum of 2 gives -2, hence 0: the idle ones go, and nothing starts until fewer
    // than 2 run.
    const auto wanted = std::max<std::ptrdiff_t>(maxConcurrentTasks - std::ssize(m_runningTasks), 0);
    // The min lets this only shrink the list; growing it here would add null workers.
    m_idleWorkers.resize(std::min(wanted, std::ssize(m_idleWorkers)));
    while (std::ssize(m_idleWorkers) < wanted)
        m_idleWorkers.push_back(std::make_unique<WorkerThread>(createWorker()));
    startWaitingTasks();
}

void TransferQueue::startWaitingTasks()
{
    // Running and idle workers together are never fewer than the maximum, so a free place has a free worker.
    while (!m_waitingQueue.isEmpty() && std::ssize(m_runningTasks) < m_maxConcurrentTasks) {
        Task& task = m_tasks[m_waitingQueue.takeFirst()];
        task.status = Status::Running;
        m_idleWorkers.back()->Start(task.info, this);
        m_runningTasks.emplace(task.info.taskId, std::move(m_idleWorkers.back()));
        m_idleWorkers.pop_back();
    }
}

void TransferQueue::onWorkerProgress(const QString& taskId, qint64 done, qint64 total)
{
    const Bytes bytes{done, total};
    QMutexLocker lock(&m_mutex);
    Task& task = m_tasks[taskId];
    task.bytes = bytes;
    const QVariant userData = task.info.userData;
    lock.unlock();
    Q_EMIT taskProgress(taskId, done, total, bytes.Percent(), userData);
}

void TransferQueue::onWorkerEnded(const QString& taskId, const TransferResult& result)
{
    QMutexLocker lock(&m_mutex);
    // Shutting down empties the map, so an end delivered after that is dropped here.
    auto running = m_runningTasks.extract(taskId);
    if (!running)
        return;
    // The worker must be idle again before startWaitingTasks, which may hand it the next task at
    // once.
    m_idleWorkers.push_back(std::move(running.mapped()));
    Task& task = m_tasks[taskId];
    task.status = result.kind == TransferResult::Completed ? Status::Completed
                  : result.kind == TransferResult::Failed  ? Status::Failed
                                                           : Status::Cancelled;
    const TransferTaskInfo info = task.info;
    // Before the signal: a listener may show a modal dialog, which must not stall the queue.
    startWaitingTasks();
    lock.unlock();

    if (result.kind == TransferResult::Cancelled)
        Q_EMIT taskCancelled(taskId, info.userData);
    else
        report(info, result);
}
