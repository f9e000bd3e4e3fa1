#pragma once

#include "transport/U7HttpCallUtil.h"

#include <QObject>
#include <QStringList>
#include <QVariant>

#include <deque>
#include <map>

class HttpAsyncRequest;
class QNetworkAccessManager;

/// One request of HttpAsyncRequestManager. A POST sends its files if it has any, else its JSON, else its form.
struct HttpRequestTaskInfo {
    QString taskId = {};
    QString url = {};
    QString method = QStringLiteral("GET");
    cloud::StringMap headers = {};
    cloud::StringMap queryParams = {};
    QString jsonData = {};
    cloud::StringMap formParams = {};
    QMap<QString, QStringList> fileParts = {};
    cloud::StringMap multipartParams = {};
    int timeout = 10; ///< Seconds.
    QVariant userData = {};
};

/// Runs the tasks of HttpAsyncRequestManager with a pool of request objects. Used only on the queue's worker thread.
class HttpRequestWorker : public QObject {
    Q_OBJECT

public:
    HttpRequestWorker(int maxConcurrentRequests, int poolSize);

    void addRequestTask(const HttpRequestTaskInfo& task);
    void cancelRequest(const QString& taskId);
    void cancelAllRequests();
    void setMaxConcurrentRequests(int maxRequests);
    /// Takes the manager over; it must live on the worker's thread.
    void setSharedNetworkManager(QNetworkAccessManager* manager);

Q_SIGNALS:
    void requestStarted(const QString& taskId);
    void requestSuccess(const QString& taskId, const QByteArray& data, const QVariant& userData);
    void requestFailed(const QString& taskId, const QString& errorString, int errorCode, const QVariant& userData);
    void requestTimeout(const QString& taskId, const QVariant& userData);

private:
    void processNextRequest();
    HttpAsyncRequest* getAvailableRequest();
    void executeRequest(const HttpRequestTaskInfo& task, HttpAsyncRequest& request);
    void cleanupCompletedRequest(const QString& taskId);

    int m_maxConcurrentRequests = 0;
    const int m_poolSize;
    QNetworkAccessManager* m_sharedManager = nullptr;
    std::deque<HttpRequestTaskInfo> m_waiting;
    // The request objects are children of the worker.
    std::map<QString, HttpAsyncRequest*> m_running;
    std::deque<HttpAsyncRequest*> m_idle;
};
