/*
 * Sends HTTP requests either on the calling thread, which waits for the result, or on the helper's
 * own thread. The blocking calls use a client without the helper's manager, since a network
 * manager may be used only on its own thread. Post, Download and PostFireAndForget emit a private
 * signal that Initialize has connected to the matching Internal method, and that method uses
 * m_networkManager. Most outcomes pass through AnswerThroughSignal, which emits httpRespond and
 * then calls the caller's own handler.
 */
#include "transport/HttpSync.h"

#include "transport/HttpClient.h"
#include "transport/HttpExchange.h"
#include "transport/HttpKit.h"
#include "transport/ReplyEnvelope.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QPointer>

#include <memory>
#include <optional>

using cloud::StringMap;

namespace {

constexpr int kNoServiceCode = -1;

// Holds `body` by reference, so it suits only a call that waits for the answer before its frame
// ends. `ended` is copied, and hears of the end after the body is stored.
auto KeepBodyIn(QByteArray& body, const HttpSync::Answer& ended)
{
    return [&body, ended](HttpSync::HttpResult result, const QByteArray& content) {
        if (result == HttpSync::Success)
            body = content;
        if (ended)
            ended(result, content);
    };
}

} // namespace

// The manager is a child of the helper, so moving the helper to its thread takes the manager
// along.
HttpSync::HttpSync() : m_networkManager(cloud::NewDirectManager(this)) {}

// Takes no lock, while WithCommonHeaders reads m_appInfo on whichever thread makes a request;
// hence it must be set before the first one.
void HttpSync::SetAppInfo(const cloud::AppInfo& appInfo)
{
    m_appInfo = appInfo;
}

void HttpSync::Initialize()
{
    // The connection type is decided at each emit: from another thread the slot is queued to the
    // helper's thread, from the helper's own thread it runs at once. A second Initialize in a row
    // would send every request twice.
    connect(this, &HttpSync::post, this, &HttpSync::PostInternal);
    connect(this, &HttpSync::download, this, &HttpSync::DownloadInternal);
    connect(this, &HttpSync::postFireAndForget, this, &HttpSync::PostFireAndForgetInternal);
}

void HttpSync::Uninitialize()
{
    // Only the helper's connections to itself are cut; listeners of httpRespond stay connected.
    // Deleting the manager also deletes the replies it still owns.
    disconnect(this, nullptr, this, nullptr);
    delete std::exchange(m_networkManager, nullptr);
}

QByteArray HttpSync::Get_v2(const QString& url, const StringMap& headers, const QVariant& userParam, int timeoutSeconds,
                            const Answer& ended)
{
    QByteArray body;
    HttpClient request(url);
    AnswerThroughSignal(request, userParam, KeepBodyIn(body, ended));
    request.headers(WithCommonHeaders(headers)).timeout(timeoutSeconds).get();
    return body;
}

QByteArray HttpSync::Post_v2(const QString& url, const QJsonObject& param, const StringMap& headers,
                             const QVariant& userParam, int timeoutSeconds, const Answer& ended)
{
    QByteArray body;
    HttpClient request(url);
    AnswerThroughSignal(request, userParam, KeepBodyIn(body, ended));
    request.headers(WithCommonHeaders(headers)).json(cloud::CompactJson(param)).timeout(timeoutSeconds).post();
    return body;
}

bool HttpSync::UploadFile(const QString& url, const StringMap& headers, const QString& filePath,
                          const QMap<QString, QVariant>& formFields, const QByteArray& data, QByteArray* replyBody)
{
    // Stays empty if no handler runs, which then counts as a failure. A plain HttpResult starting
    // at zero would read as Success.
    std::optional<HttpResult> outcome;
    HttpClient request(url);
    AnswerThroughSignal(request, formFields.value(kUploadTagField), [&](HttpResult result, const QByteArray& content) {
        outcome = result;
        if (replyBody && result == Success)
            *replyBody = content;
    });
    request.headers(headers).params(formFields);
    if (data.isEmpty())
        request.uploadAndWait(filePath);
    else
        request.uploadAndWait(data);
    return outcome == Success;
}

void HttpSync::Post(const QString& url, const QJsonObject& param, const StringMap& headers, const QVariant& userParam)
{
    Q_EMIT post(url, param, headers, userParam, QPrivateSignal());
}

void HttpSync::Download(const QString& url, const QString& savePath, DownloadKind kind)
{
    Q_EMIT download(url, savePath, kind, QPrivateSignal());
}

void HttpSync::PostFireAndForget(const QString& url, const QJsonObject& param, const StringMap& headers, int timeoutMs)
{
    // Counted before the signal is emitted, so that a wait beginning right afterwards also covers
    // a post still queued for the helper's thread.
    ++m_forgottenPosts;
    Q_EMIT postFireAndForget(url, param, headers, timeoutMs, QPrivateSignal());
}

// Must not run on the helper's thread, where it would hold up the very exchanges that release the
// semaphore. tryAcquire takes all the permits or none: with 3 posts begun and 2 ended at the time
// limit, both counts stay, and a later wait needs only the third. Subtracting `begun` instead of
// storing zero keeps posts that were added during the wait.
void HttpSync::WaitForForgottenPosts(int timeoutMs)
{
    const int begun = m_forgottenPosts;
    if (m_forgottenPostsEnded.tryAcquire(begun, timeoutMs))
        m_forgottenPosts -= begun;
}

void HttpSync::Get_v3(const QString& url, const StringMap& headers)
{
    // Needs no connection from Initialize. The manager is checked when the call runs, as
    // Uninitialize may have come first.
    QMetaObject::invokeMethod(this, [=, this] {
        if (m_networkManager)
            HttpClient(url).manager(m_networkManager).headers(WithCommonHeaders(headers)).getImmediate();
    });
}

void HttpSync::PostInternal(const QString& url, const QJsonObject& param, const StringMap& headers,
                            const QVariant& userParam)
{
    HttpClient request(url);
    AnswerThroughSignal(request, userParam);
    request.manager(m_networkManager).headers(WithCommonHeaders(headers)).json(cloud::CompactJson(param));
    request.timeout(kDefaultTimeoutSeconds).postInBackground();
}

void HttpSync::DownloadInternal(const QString& url, const QString& savePath, DownloadKind kind)
{
    if (QFile::exists(savePath)) {
        Q_EMIT downloadRespond(FileExists, url, savePath);
        return;
    }
    HttpClient(url)
        .manager(m_networkManager)
        .success([=, this](const QByteArray&) { Q_EMIT downloadRespond(Success, url, savePath); })
        .fail([=, this](const QString&, int) { Q_EMIT downloadRespond(Failed, url, savePath); })
        .download(savePath, kind);
}

void HttpSync::PostFireAndForgetInternal(const QString& url, const QJsonObject& param, const StringMap& headers,
                                         int timeoutMs)
{
    QNetworkRequest request = cloud::MakeRequest(QUrl(url), WithCommonHeaders(headers));
    if (!request.hasRawHeader(cloud::kContentType))
        request.setRawHeader(cloud::kContentType, "application/json");
    auto* exchange = new cloud::HttpExchange(m_networkManager->post(request, cloud::CompactJson(param)));
    exchange->LimitSilence(std::chrono::milliseconds(timeoutMs));
    // A permit is released however the exchange ended, since the wait asks only whether it is
    // over.
    connect(exchange, &cloud::HttpExchange::finished, this, [this] { m_forgottenPostsEnded.release(); });
}

StringMap HttpSync::WithCommonHeaders(StringMap headers) const
{
    m_appInfo.FillHeaders(headers);
    return headers;
}

// The handlers capture copies, so they don't depend on this frame. `then` is called even when the
// helper is gone, so a blocking caller still learns its result. A timeout brings empty content,
// unlike a failure, which brings text.
void HttpSync::AnswerThroughSignal(HttpClient& request, const QVariant& userParam, const Answer& then)
{
    // A blocking call's event loop may run the code that destroys the helper.
    const auto answer = [self = QPointer(this), userParam, then](HttpResult result, const QByteArray& content) {
        if (self)
            Q_EMIT self->httpRespond(result, kNoServiceCode, content, userParam);
        if (then)
            then(result, content);
    };
    request.success([answer](const QByteArray& body) { answer(Success, body); })
        .fail([answer](const QString& /*errorText*/, int errorCode) {
            // The user is told what kind of failure it was, in the words of the interface.
            answer(Failed, cloud::FailureText(errorCode).toUtf8());
        })
        .timeout([answer] { answer(Timeout, {}); });
}
