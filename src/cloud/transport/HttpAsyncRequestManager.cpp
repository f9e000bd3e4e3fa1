/*
 * Keeps the status of each task under one mutex and passes the work itself as queued orders to a
 * worker on its own thread. A request gets its id and the status Waiting in addTask(), and the
 * worker's signals then move it on through advance(). That function lets a task end only once, so
 * a report that comes after a cancel is dropped and listeners hear nothing of it. initialize() has
 * to come first: before it no task is accepted and orders to the worker do nothing.
 */
#include "transport/HttpAsyncRequestManager.h"

#include "transport/HttpKit.h"
#include "transport/HttpRequestWorker.h"

#include <QDebug>
#include <QNetworkAccessManager>

#include <algorithm>

namespace {

cloud::Singleton<HttpAsyncRequestManager> s_instance;

// The part common to all POST tasks; each caller then fills in the one kind of body that it sends.
HttpRequestTaskInfo PostTask(const QString& url, const cloud::StringMap& headers, int timeout, const QVariant& userData)
{
    return {.url = url, .method = "POST", .headers = headers, .timeout = timeout, .userData = userData};
}

} // namespace

HttpAsyncRequestManager* HttpAsyncRequestManager::getInstance()
{
    return s_instance.Get();
}

void HttpAsyncRequestManager::releaseInstance()
{
    s_instance.Release();
}

HttpAsyncRequestManager::~HttpAsyncRequestManager()
{
    // A QThread must not be destroyed while it runs, so the destructor waits for it here, before
    // the members go. If initialize() was never called, both calls return at once.
    m_thread.quit();
    m_thread.wait();
}

void HttpAsyncRequestManager::initialize(int maxConcurrentRequests, int poolSize)
{
    // The lock makes two threads that initialise at the same moment end up with one worker: the
    // second finds it and only warns.
    const QMutexLocker lock(&m_mutex);
    if (m_worker) {
        qWarning("HttpAsyncRequestManager already initialized");
        return;
    }
    m_worker = new HttpRequestWorker(maxConcurrentRequests, poolSize);
    m_worker->moveToThread(&m_thread);
    // The worker lives on the other thread and has no parent, so it is deleted there, as the
    // thread ends, rather than from here.
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    // The worker's signals are emitted on its own thread and this object lives on another, so Qt
    // queues them and the slots run on this object's thread. They are connected before the thread
    // starts, so none is missed.
    connect(m_worker, &HttpRequestWorker::requestStarted, this,
            [this](const QString& taskId) { advance(taskId, Status::Running); });
    connect(m_worker, &HttpRequestWorker::requestSuccess, this, &HttpAsyncRequestManager::onWorkerRequestSuccess);
    connect(m_worker, &HttpRequestWorker::requestFailed, this, &HttpAsyncRequestManager::onWorkerRequestFailed);
    connect(m_worker, &HttpRequestWorker::requestTimeout, this, &HttpAsyncRequestManager::onWorkerRequestTimeout);
    m_thread.setObjectName("U7HttpQueue");
    m_thread.start();
}

QThread* HttpAsyncRequestManager::requestThread()
{
    const QMutexLocker lock(&m_mutex);
    return m_worker ? &m_thread : nullptr;
}

void HttpAsyncRequestManager::setAppInfo(const cloud::AppInfo& appInfo)
{
    const QMutexLocker lock(&m_mutex);
    m_appInfo = appInfo;
}

cloud::StringMap HttpAsyncRequestManager::getAppInfoHeaders() const
{
    const QMutexLocker lock(&m_mutex);
    StringMap headers;
    m_appInfo.FillHeaders(headers);
    return headers;
}

QString HttpAsyncRequestManager::addGetRequest(const QString& url, const StringMap& queryParams,
                                               const StringMap& headers, int timeoutSeconds, const QVariant& userData)
{
    return addTask(
        {.url = url, .headers = headers, .queryParams = queryParams, .timeout = timeoutSeconds, .userData = userData});
}

QString HttpAsyncRequestManager::addPostRequest(const QString& url, const QString& json, const StringMap& headers,
                                                int timeoutSeconds, const QVariant& userData)
{
    HttpRequestTaskInfo task = PostTask(url, headers, timeoutSeconds, userData);
    task.jsonData = json;
    return addTask(std::move(task));
}

QString HttpAsyncRequestManager::addPostRequest(const QString& url, const StringMap& formParams,
                                                const StringMap& headers, int timeoutSeconds, const QVariant& userData)
{
    HttpRequestTaskInfo task = PostTask(url, headers, timeoutSeconds, userData);
    task.formParams = formParams;
    return addTask(std::move(task));
}

QString HttpAsyncRequestManager::addPostFileRequest(const QString& url, const QMap<QString, QStringList>& fileParts,
                                                    const StringMap& multipartParams, const StringMap& headers,
                                                    int timeoutSeconds, const QVariant& userData)
{
    HttpRequestTaskInfo task = PostTask(url, headers, timeoutSeconds, userData);
    task.fileParts = fileParts;
    task.multipartParams = multipartParams;
    return addTask(std::move(task));
}

QString HttpAsyncRequestManager::addPostFileRequest(const QString& url, const StringMap& filePerField,
                                                    const StringMap& multipartParams, const StringMap& headers,
                                                    int timeoutSeconds, const QVariant& userData)
{
    QMap<QString, QStringList> fileParts;
    // One file for each field is the list form with one entry: cover = a.png becomes cover =
    // [a.png].
    for (const auto& [field, path] : filePerField.asKeyValueRange())
        fileParts.insert(field, {path});
    return addPostFileRequest(url, fileParts, multipartParams, headers, timeoutSeconds, userData);
}

QString HttpAsyncRequestManager::addTask(HttpRequestTaskInfo task)
{
    const QMutexLocker lock(&m_mutex);
    if (!m_worker) {
        qWarning("HttpAsyncRequestManager not initialized, call initialize() first");
        return {};
    }
    task.taskId = cloud::NewTaskId("http_task");
    // The app's headers are copied into the task now, so a later setAppInfo() does not change
    // tasks already queued.
    m_appInfo.FillHeaders(task.headers);
    // The status is stored before the worker hears of the task, and under the same lock, so a
    // report about it can never find the map without it.
    m_statusByTask.insert(task.taskId, Status::Waiting);
    tellWorker([task](HttpRequestWorker& worker) { worker.addRequestTask(task); });
    return task.taskId;
}

bool HttpAsyncRequestManager::cancelRequest(const QString& taskId)
{
    const QMutexLocker lock(&m_mutex);
    // An ended task keeps its status; a completed one is not turned into a cancelled one.
    if (!m_worker || hasEnded(m_statusByTask.value(taskId, Status::Waiting)))
        return false;
    // Marked at once rather than when the worker has acted. A success already on its way then
    // fails in advance() and is not emitted.
    m_statusByTask.insert(taskId, Status::Cancelled);
    tellWorker([taskId](HttpRequestWorker& worker) { worker.cancelRequest(taskId); });
    return true;
}

void HttpAsyncRequestManager::cancelAllRequests()
{
    const QMutexLocker lock(&m_mutex);
    // The marking and the order share one lock. A task added by another thread afterwards has its
    // order queued behind this one, so it is not caught by it.
    for (Status& status : m_statusByTask) {
        if (!hasEnded(status))
            status = Status::Cancelled;
    }
    tellWorker(&HttpRequestWorker::cancelAllRequests);
}

QString HttpAsyncRequestManager::getRequestStatus(const QString& taskId) const
{
    // In the order of Status, whose value is the index: Timeout is 4 and gives "timeout". A status
    // added to the enum needs its text at the same place.
    static constexpr const char* kTexts[] = {"waiting", "running", "completed", "failed", "timeout", "cancelled"};
    const QMutexLocker lock(&m_mutex);
    const auto status = m_statusByTask.find(taskId);
    return status == m_statusByTask.end() ? "unknown" : kTexts[static_cast<int>(*status)];
}

bool HttpAsyncRequestManager::isRequestRunning(const QString& taskId) const
{
    const QMutexLocker lock(&m_mutex);
    return m_statusByTask.value(taskId, Status::Waiting) == Status::Running;
}

int HttpAsyncRequestManager::getRunningRequestCount() const
{
    return countOf(Status::Running);
}

int HttpAsyncRequestManager::getWaitingRequestCount() const
{
    return countOf(Status::Waiting);
}

void HttpAsyncRequestManager::setMaxConcurrentRequests(int maxRequests)
{
    const QMutexLocker lock(&m_mutex);
    tellWorker([maxRequests](HttpRequestWorker& worker) { worker.setMaxConcurrentRequests(maxRequests); });
}

void HttpAsyncRequestManager::setSharedNetworkManager(QNetworkAccessManager* manager)
{
    const QMutexLocker lock(&m_mutex);
    // A QObject can only be moved from the thread it lives on, so this happens in the caller's
    // thread, before the worker is told and uses it. Before initialize() the manager stays where
    // it is.
    if (m_worker && manager)
        manager->moveToThread(&m_thread);
    tellWorker([manager](HttpRequestWorker& worker) { worker.setSharedNetworkManager(manager); });
}

void HttpAsyncRequestManager::tellWorker(std::function<void(HttpRequestWorker&)> order)
{
    // Always queued, even for a caller on the worker's thread, so no worker code runs while the
    // mutex is held. The pointer is copied into the order, which therefore does not read m_worker
    // without the lock.
    if (m_worker)
        QMetaObject::invokeMethod(
            m_worker, [worker = m_worker, order = std::move(order)] { order(*worker); }, Qt::QueuedConnection);
}

bool HttpAsyncRequestManager::hasEnded(Status status)
{
    return status != Status::Waiting && status != Status::Running;
}

bool HttpAsyncRequestManager::advance(const QString& taskId, Status status)
{
    const QMutexLocker lock(&m_mutex);
    // An id that is not in the map is entered here as Waiting, the enum's first value, and then
    // moved on.
    Status& current = m_statusByTask[taskId];
    if (hasEnded(current))
        return false;
    current = status;
    return true;
}

int HttpAsyncRequestManager::countOf(Status status) const
{
    const QMutexLocker lock(&m_mutex);
    // Ended tasks stay in the map so that their status can still be asked, so this walks over them
    // too.
    return static_cast<int>(std::count(m_statusByTask.begin(), m_statusByTask.end(), status));
}

void HttpAsyncRequestManager::onWorkerRequestSuccess(const QString& taskId, const QByteArray& data,
                                                     const QVariant& userData)
{
    // advance() has released the mutex by the time the signals go out. It is not recursive, so a
    // slot that calls back, say to add the next request, would otherwise lock up.
    if (!advance(taskId, Status::Completed))
        return;
    Q_EMIT requestSuccess(taskId, data, userData);
    Q_EMIT requestFinished(taskId, userData);
}

void HttpAsyncRequestManager::onWorkerRequestFailed(const QString& taskId, const QString& error, int errorCode,
                                                    const QVariant& userData)
{
    if (!advance(taskId, Status::Failed))
        return;
    Q_EMIT requestFailed(taskId, error, errorCode, userData);
    Q_EMIT requestFinished(taskId, userData);
}

void HttpAsyncRequestManager::onWorkerRequestTimeout(const QString& taskId, const QVariant& userData)
{
    if (!advance(taskId, Status::Timeout))
        return;
    Q_EMIT requestTimeout(taskId, userData);
    Q_EMIT requestFinished(taskId, userData);
}
