#pragma once

#include "transport/Singleton.h"
#include "transport/U7HttpCallUtil.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <QVariant>

#include <functional>

class HttpRequestWorker;
class QNetworkAccessManager;
struct HttpRequestTaskInfo;

/// The process-wide queue of asynchronous requests: first in, first out, a bounded number in flight on one worker
/// thread. Callable from any thread. Signals come on the thread that first asked for the instance and reach every
/// listener, which keeps those with its own task ids.
class HttpAsyncRequestManager : public QObject {
    Q_OBJECT

public:
    using StringMap = cloud::StringMap;
    static constexpr int kDefaultTimeoutSeconds = 10;

    static HttpAsyncRequestManager* getInstance();
    /// Abandons all requests and joins the worker thread.
    static void releaseInstance();

    /// Starts the worker thread, once. Values below 1 become 10 and 20.
    void initialize(int maxConcurrentRequests, int poolSize);
    void setAppInfo(const cloud::AppInfo& appInfo);
    /// The headers that every request of the queue carries, for callers that send their own.
    StringMap getAppInfoHeaders() const;
    /// The worker thread, on which a client that reads its own replies as they come may run them; null before
    /// initialize(). What such a client leaves on it is deleted as the thread ends.
    QThread* requestThread();

    // Each returns the task id, or an empty text before initialize().
    QString addGetRequest(const QString& url, const StringMap& queryParams = {}, const StringMap& headers = {},
                          int timeoutSeconds = kDefaultTimeoutSeconds, const QVariant& userData = {});
    QString addPostRequest(const QString& url, const QString& json, const StringMap& headers = {},
                           int timeoutSeconds = kDefaultTimeoutSeconds, const QVariant& userData = {});
    QString addPostRequest(const QString& url, const StringMap& formParams, const StringMap& headers = {},
                           int timeoutSeconds = kDefaultTimeoutSeconds, const QVariant& userData = {});
    QString addPostFileRequest(const QString& url, const QMap<QString, QStringList>& fileParts,
                               const StringMap& multipartParams = {}, const StringMap& headers = {},
                               int timeoutSeconds = kDefaultTimeoutSeconds, const QVariant& userData = {});
    QString addPostFileRequest(const QString& url, const StringMap& filePerField, const StringMap& multipartParams = {},
                               const StringMap& headers = {}, int timeoutSeconds = kDefaultTimeoutSeconds,
                               const QVariant& userData = {});

    /// False when the task has already ended. A cancelled task emits nothing.
    bool cancelRequest(const QString& taskId);
    void cancelAllRequests();

    /// "waiting", "running", "completed", "failed", "timeout", "cancelled" or "unknown".
    QString getRequestStatus(const QString& taskId) const;
    bool isRequestRunning(const QString& taskId) const;
    int getRunningRequestCount() const;
    int getWaitingRequestCount() const;

    void setMaxConcurrentRequests(int maxRequests);
    /// Later requests share this manager. It must have no parent and live on the calling thread; the initialised
    /// queue takes it over. Null returns to one manager for each request object.
    void setSharedNetworkManager(QNetworkAccessManager* manager);

Q_SIGNALS:
    void requestSuccess(const QString& taskId, const QByteArray& data, const QVariant& userData);
    void requestFailed(const QString& taskId, const QString& errorString, int errorCode, const QVariant& userData);
    void requestTimeout(const QString& taskId, const QVariant& userData);
    /// Follows each of the three above.
    void requestFinished(const QString& taskId, const QVariant& userData);

private:
    friend class cloud::Singleton<HttpAsyncRequestManager>;
    enum class Status { Waiting, Running, Completed, Failed, Timeout, Cancelled };

    HttpAsyncRequestManager() = default;
    ~HttpAsyncRequestManager() override;

    static bool hasEnded(Status status);

    QString addTask(HttpRequestTaskInfo task);
    /// Runs `order` on the worker's thread, if there is a worker. Needs the lock held.
    void tellWorker(std::function<void(HttpRequestWorker&)> order);
    /// Moves a task on unless it has ended; a cancel can overtake the worker's report.
    bool advance(const QString& taskId, Status status);
    int countOf(Status status) const;

    void onWorkerRequestSuccess(const QString& taskId, const QByteArray& data, const QVariant& userData);
    void onWorkerRequestFailed(const QString& taskId, const QString& error, int errorCode, const QVariant& userData);
    void onWorkerRequestTimeout(const QString& taskId, const QVariant& userData);

    mutable QMutex m_mutex;
    QHash<QString, Status> m_statusByTask;
    cloud::AppInfo m_appInfo;
    QThread m_thread;
    HttpRequestWorker* m_worker = nullptr; ///< Null until initialize(); deleted as its thread ends.
};
