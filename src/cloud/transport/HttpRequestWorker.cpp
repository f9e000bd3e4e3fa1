/*
 * Queues HTTP tasks and runs a limited number at a time on reusable request objects. A task waits
 * in m_waiting and moves to m_running under its id while a request object works on it; the object
 * then goes to m_idle for a later task. Adding, cancelling or finishing a task leads back to
 * processNextRequest, which fills the free slots. The containers have no lock, so the calls must
 * come from one thread.
 */
#include "transport/HttpRequestWorker.h"

#include "transport/HttpAsyncRequest.h"

#include <QNetworkAccessManager>

#include <algorithm>

namespace {

constexpr int kDefaultMaxConcurrentRequests = 10;
constexpr int kDefaultPoolSize = 20;

// The choice goes by whether the map has entries, not by whether its paths are usable: fileParts
// of {"file": [""]} adds no file, yet multipartParams are sent and jsonData and formParams are
// left out.
void SetPostBody(const HttpRequestTaskInfo& task, HttpAsyncRequest& request)
{
    if (!task.fileParts.isEmpty()) {
        for (const auto& [field, paths] : task.fileParts.asKeyValueRange()) {
            for (const QString& path : paths) {
                if (!path.isEmpty())
                    request.addFilePart(field, path);
            }
        }
        for (const auto& [name, value] : task.multipartParams.asKeyValueRange())
            request.addMultipartParam(name, value);
    } else if (!task.jsonData.isEmpty()) {
        request.setJsonData(task.jsonData);
    } else {
        for (const auto& [name, value] : task.formParams.asKeyValueRange())
            request.addFormParam(name, value);
    }
}

} // namespace

HttpRequestWorker::HttpRequestWorker(int maxConcurrentRequests, int poolSize)
    : m_poolSize(poolSize > 0 ? poolSize : kDefaultPoolSize)
{
    setMaxConcurrentRequests(maxConcurrentRequests);
}

void HttpRequestWorker::addRequestTask(const HttpRequestTaskInfo& task)
{
    m_waiting.push_back(task);
    processNextRequest();
}

void HttpRequestWorker::cancelRequest(const QString& taskId)
{
    std::erase_if(m_waiting, [&](const HttpRequestTaskInfo& task) { return task.taskId == taskId; });
    cleanupCompletedRequest(taskId);
    processNextRequest();
}

void HttpRequestWorker::cancelAllRequests()
{
    m_waiting.clear();
    while (!m_running.empty())
        cleanupCompletedRequest(m_running.begin()->first);
}

// Zero or less means 10. A lower limit stops nothing that runs; it holds back new starts until
// enough requests have ended.
void HttpRequestWorker::setMaxConcurrentRequests(int maxRequests)
{
    m_maxConcurrentRequests = maxRequests > 0 ? maxRequests : kDefaultMaxConcurrentRequests;
    processNextRequest();
}

void HttpRequestWorker::setSharedNetworkManager(QNetworkAccessManager* manager)
{
    // An earlier one stays a child, for the requests that are still using it.
    if (manager)
        manager->setParent(this);
    m_sharedManager = manager;
}

void HttpRequestWorker::processNextRequest()
{
    // The smaller limit counts: a worker made with (0, 5) falls back to 10 concurrent requests,
    // but its pool of 5 lets only 5 run.
    while (!m_waiting.empty() && std::ssize(m_running) < std::min(m_maxConcurrentRequests, m_poolSize)) {
        const HttpRequestTaskInfo task = std::move(m_waiting.front());
        m_waiting.pop_front();
        HttpAsyncRequest* request = getAvailableRequest();
        m_running.emplace(task.taskId, request);
        Q_EMIT requestStarted(task.taskId);
        executeRequest(task, *request);
    }
}

HttpAsyncRequest* HttpRequestWorker::getAvailableRequest()
{
    if (m_idle.empty())
        return new HttpAsyncRequest(this);
    HttpAsyncRequest* request = m_idle.front();
    m_idle.pop_front();
    return request;
}

void HttpRequestWorker::executeRequest(const HttpRequestTaskInfo& task, HttpAsyncRequest& request)
{
    const QString id = task.taskId;
    const QVariant userData = task.userData;
    connect(&request, &HttpAsyncRequest::success, this,
            [=, this](const QByteArray& data) { Q_EMIT requestSuccess(id, data, userData); });
    connect(&request, &HttpAsyncRequest::failed, this,
            [=, this](const QString& text, int code) { Q_EMIT requestFailed(id, text, code, userData); });
    connect(&request, &HttpAsyncRequest::timeout, this, [=, this] { Q_EMIT requestTimeout(id, userData); });
    connect(&request, &HttpAsyncRequest::finished, this, [=, this] {
        cleanupCompletedRequest(id);
        // Queued, because a direct call could take the object just put in m_idle and start it
        // while it is still emitting finished.
        QMetaObject::invokeMethod(this, &HttpRequestWorker::processNextRequest, Qt::QueuedConnection);
    });

    request.setNetworkManager(m_sharedManager).setTimeout(task.timeout).setHeaders(task.headers);
    // The match is case-sensitive; any other method is posted, without the queryParams.
    if (task.method == u"GET") {
        request.addQueryParams(task.queryParams).get(task.url);
    } else {
        SetPostBody(task, request);
        request.post(task.url);
    }
}

void HttpRequestWorker::cleanupCompletedRequest(const QString& taskId)
{
    const auto entry = m_running.extract(taskId);
    if (!entry)
        return;
    HttpAsyncRequest* request = entry.mapped();
    // The connections belong to one task: left in place, a reused object would also report under
    // its earlier task's id. They go before the reset, so nothing it emits reaches this worker.
    request->disconnect(this);
    request->reset();
    m_idle.push_back(request);
}
