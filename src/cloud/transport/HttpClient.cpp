/*
 * Gathers a request through chained setters in one HttpClientPrivate, and sends it either blocking
 * or in the background. get(), post(), put() and remove() go through executeQuery(), which returns
 * once the outcome has been handled. Background calls go through startInBackground() and give the
 * finishing handler a copy of the settings, so the client may be changed or destroyed meanwhile.
 * Outcomes end in handleFinish(), except the failures of downloads and uploads and files that
 * cannot be opened, which go to reportFailure().
 */
#include "transport/HttpClient.h"

#include "transport/FileDownload.h"
#include "transport/HttpExchange.h"
#include "transport/HttpKit.h"
#include "transport/MultipartForm.h"

#include <QDebug>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringDecoder>

#include <optional>

using namespace std::chrono_literals;
using cloud::HttpExchange;
using cloud::HttpOutcome;

namespace {

// The order is that of the names in describe(). UPLOAD is a multipart POST: it shares
// createRequest() but is sent by uploadParts(), not by send().
enum class HttpClientRequestMethod { GET, POST, PUT, DELETE, UPLOAD };
using Method = HttpClientRequestMethod;

// Uploads use this limit in place of the one set with timeout(), which is short for a large file.
constexpr auto kUploadLimit = 150s;
/// Nobody waits for an immediate GET, so only this frees its connection from a server that hangs.
constexpr auto kImmediateSilenceLimit = 30s;
// Given to the fail handler when a local file cannot be opened, in which case nothing has been
// sent.
constexpr int kLocalFileError = -1;

} // namespace

/// All that has been said about a request; copied when the request starts.
struct HttpClientPrivate {
    QString url;
    // Optional, so that an empty text still counts as a JSON body. Once set, it takes the place of
    // the parameters in the body of a POST or PUT.
    std::optional<QString> json;
    // The query of a GET, the form body of a POST or PUT without JSON, or the text parts of an
    // upload. Repeated names are kept, in order.
    cloud::Fields params;
    // Only the debug log decodes with this; the success handler gets the bytes as they came.
    QString charset = QStringLiteral("UTF-8");
    cloud::StringMap headers;
    // Null makes each request use a manager of its own. One that is given must outlive the
    // requests sent through it.
    QNetworkAccessManager* manager = nullptr;
    bool debug = false;
    // Holds for the blocking calls and postInBackground(); the other calls have limits of their
    // own.
    std::chrono::seconds timeout = 5s;
    std::function<void(const QByteArray&)> successHandler;
    std::function<void(const QString&, int)> failHandler;
    std::function<void()> timeoutHandler;
    std::function<void()> completeHandler;

    QNetworkRequest createRequest(Method method, cloud::Redirects redirects = cloud::Redirects::SameOrigin) const;
    QNetworkReply* send(QNetworkAccessManager& network, Method method,
                        cloud::Redirects redirects = cloud::Redirects::SameOrigin) const;
    void executeQuery(Method method) const;
    /// The method and address, for a log.
    QString describe(Method method) const;
    /// The exchange of a reply that outlives the call, with the request's own manager if it needs one.
    HttpExchange* startInBackground(const std::function<QNetworkReply*(QNetworkAccessManager&)>& start) const;
    void handleFinish(const HttpOutcome& outcome) const;
    void reportFailure(const QString& text, int code) const;
    void log(const QString& line) const;
};

QNetworkRequest HttpClientPrivate::createRequest(Method method, cloud::Redirects redirects) const
{
    QString address = url;
    // With a=1 and b=2, /list becomes /list?a=1&b=2. The address is expected without a query of
    // its own, as the question mark is simply appended.
    if (method == Method::GET && !params.isEmpty())
        address += u'?' + QString::fromLatin1(cloud::FormEncode(params));
    log("[网址] " + address);

    QNetworkRequest request = cloud::MakeRequest(QUrl(address), headers, redirects);
    if (method == Method::UPLOAD) {
        QString lines;
        // Name and value go into one arg() call, so a %2 inside a name is not taken for a
        // placeholder. The first line carries the label and the others are indented beneath it.
        for (const auto& [name, value] : params)
            lines += QString(lines.isEmpty() ? "[参数] %1=%2\n" : "       %1=%2\n").arg(name, value);
        if (!lines.isEmpty())
            log(lines);
    } else if (method != Method::GET && json) {
        // Set after MakeRequest(), so it replaces a Content-Type given among the headers.
        request.setRawHeader(cloud::kContentType, cloud::kJsonContentType);
        log("[参数] " + *json);
    }
    return request;
}

QNetworkReply* HttpClientPrivate::send(QNetworkAccessManager& network, Method method, cloud::Redirects redirects) const
{
    const QNetworkRequest request = createRequest(method, redirects);
    if (method == Method::GET)
        return network.get(request);
    if (method == Method::DELETE)
        return network.deleteResource(request);
    // A GET has its parameters in the address by now, and DELETE goes without a body, so only POST
    // and PUT come this far.
    const QByteArray body = json ? json->toUtf8() : cloud::FormEncode(params);
    return method == Method::PUT ? network.put(request, body) : network.post(request, body);
}

void HttpClientPrivate::executeQuery(Method method) const
{
    // The handlers run on this copy, since the client may be changed or destroyed before the last
    // of them returns.
    const HttpClientPrivate snapshot = *this;
    // Stays null when the caller gave a manager. Otherwise it must live until the wait is over,
    // because a manager owns its replies and takes them with it.
    const std::unique_ptr<QNetworkAccessManager> ownManager(manager ? nullptr : cloud::NewDirectManager(nullptr));
    snapshot.handleFinish(HttpExchange::SendAndWait(describe(method), [&] {
        auto* exchange = new HttpExchange(send(manager ? *manager : *ownManager, method));
        exchange->LimitDuration(timeout);
        return exchange;
    }));
}

QString HttpClientPrivate::describe(Method method) const
{
    static constexpr const char* kNames[] = {"GET", "POST", "PUT", "DELETE", "UPLOAD"};
    return QStringLiteral("%1 %2").arg(QLatin1String(kNames[static_cast<int>(method)]), url);
}

// Calls `start` before returning, so the callers' lambdas may refer to their local variables.
HttpExchange*
HttpClientPrivate::startInBackground(const std::function<QNetworkReply*(QNetworkAccessManager&)>& start) const
{
    QNetworkAccessManager* network = manager ? manager : cloud::NewDirectManager(nullptr);
    auto* exchange = new HttpExchange(start(*network));
    // The callers connect their handlers to the same signal after this, so the manager must not be
    // deleted on the spot; deleteLater waits until control is back in the event loop.
    if (!manager)
        QObject::connect(exchange, &HttpExchange::finished, network, &QObject::deleteLater);
    return exchange;
}

// A success or a failure calls its own handler and then the complete handler; a timeout calls the
// timeout handler alone. It is run on a copy of the settings, so a handler may destroy the client.
void HttpClientPrivate::handleFinish(const HttpOutcome& outcome) const
{
    if (outcome.kind == HttpOutcome::Timeout) {
        log("[超时] 失败");
        if (timeoutHandler)
            timeoutHandler();
        return;
    }
    if (outcome.kind == HttpOutcome::Failed) {
        log(QString("[结束] 失败: %1").arg(outcome.errorText));
        if (failHandler)
            failHandler(outcome.errorText, outcome.errorCode);
    } else {
        if (debug) {
            // Decoding is worth its cost only when the text is logged. For a charset name that Qt
            // does not know, the body is read as UTF-8 instead.
            QStringDecoder decoder(charset.toLatin1().constData());
            log(QString("[结束] 成功: %1").arg(decoder.isValid() ? QString(decoder(outcome.body)) : outcome.body));
        }
        if (successHandler)
            successHandler(outcome.body);
    }
    if (completeHandler)
        completeHandler();
}

// Calls the fail handler alone, without complete. For a file that cannot be opened this happens
// before download() or upload() returns.
void HttpClientPrivate::reportFailure(const QString& text, int code) const
{
    log(text);
    // A copy, as the handler may destroy the builder that holds it.
    if (const auto handler = failHandler)
        handler(text, code);
}

void HttpClientPrivate::log(const QString& line) const
{
    if (debug)
        qDebug().noquote() << cloud::WithoutSecrets(line);
}

HttpClient::HttpClient(const QString& url) : m_request(std::make_unique<HttpClientPrivate>())
{
    m_request->url = url;
}

HttpClient::~HttpClient() = default;

HttpClient& HttpClient::manager(QNetworkAccessManager* manager)
{
    m_request->manager = manager;
    return *this;
}

HttpClient& HttpClient::debug(bool on)
{
    m_request->debug = on;
    return *this;
}

HttpClient& HttpClient::param(const QString& name, const QVariant& value)
{
    // Stored as text: 3 becomes "3", and a value that QVariant cannot turn into a string becomes
    // empty.
    m_request->params.emplace_back(name, value.toString());
    return *this;
}

HttpClient& HttpClient::params(const QMap<QString, QVariant>& values)
{
    for (const auto& [name, value] : values.asKeyValueRange())
        param(name, value);
    return *this;
}

HttpClient& HttpClient::json(const QString& text)
{
    m_request->json = text;
    return *this;
}

HttpClient& HttpClient::header(const QString& name, const QString& value)
{
    m_request->headers.insert(name, value);
    return *this;
}

HttpClient& HttpClient::headers(const cloud::StringMap& values)
{
    m_request->headers.insert(values);
    return *this;
}

HttpClient& HttpClient::charset(const QString& name)
{
    m_request->charset = name;
    return *this;
}

HttpClient& HttpClient::timeout(int seconds)
{
    m_request->timeout = std::chrono::seconds(seconds);
    return *this;
}

HttpClient& HttpClient::success(std::function<void(const QByteArray&)> handler)
{
    m_request->successHandler = std::move(handler);
    return *this;
}

HttpClient& HttpClient::fail(std::function<void(const QString&, int)> handler)
{
    m_request->failHandler = std::move(handler);
    return *this;
}

HttpClient& HttpClient::timeout(std::function<void()> handler)
{
    m_request->timeoutHandler = std::move(handler);
    return *this;
}

HttpClient& HttpClient::complete(std::function<void()> handler)
{
    m_request->completeHandler = std::move(handler);
    return *this;
}

void HttpClient::get()
{
    m_request->executeQuery(Method::GET);
}

void HttpClient::post()
{
    m_request->executeQuery(Method::POST);
}

void HttpClient::put()
{
    m_request->executeQuery(Method::PUT);
}

void HttpClient::remove()
{
    m_request->executeQuery(Method::DELETE);
}

void HttpClient::postInBackground()
{
    auto* exchange =
        m_request->startInBackground([&](auto& network) { return m_request->send(network, Method::POST); });
    exchange->LimitDuration(m_request->timeout);
    QObject::connect(exchange, &HttpExchange::finished,
                     [snapshot = *m_request](const HttpOutcome& outcome) { snapshot.handleFinish(outcome); });
}

// Connects no handler, so the answer is dropped, whatever it is. The limit is on silence, not on
// the whole time: a long reply may go on as long as data keeps coming.
void HttpClient::getImmediate()
{
    auto* exchange = m_request->startInBackground([&](auto& network) { return m_request->send(network, Method::GET); });
    exchange->LimitSilence(kImmediateSilenceLimit);
}

void HttpClient::download(const QString& savePath, DownloadKind kind)
{
    QString error;
    // Opened before the request is sent, so a path that cannot be written costs no traffic.
    cloud::PartFile file = cloud::OpenPartFile(savePath, error);
    if (!file) {
        m_request->reportFailure(tr("[错误] 打开文件出错: %1").arg(savePath), kLocalFileError);
        return;
    }
    // A file carries no credentials, and may come from wherever the service keeps it.
    auto* exchange = m_request->startInBackground(
        [&](auto& network) { return m_request->send(network, Method::GET, cloud::Redirects::SecureOrLoopback); });
    exchange->StreamTo(std::move(file), kind);
    // Taken by value because the body is replaced below. A timeout counts as a failure here and
    // reaches the fail handler, not the timeout handler.
    QObject::connect(exchange, &HttpExchange::finished, [snapshot = *m_request, kind](HttpOutcome outcome) {
        if (outcome.kind != HttpOutcome::Success) {
            snapshot.reportFailure(cloud::DownloadFailureReason(outcome, kind), outcome.errorCode);
            return;
        }
        // The content went to disk, so the success handler gets a short message in its place.
        outcome.body = tr("下载完成").toUtf8();
        snapshot.handleFinish(outcome);
    });
}

void HttpClient::upload(const QStringList& paths)
{
    uploadParts(paths, {}, Upload::InBackground);
}

void HttpClient::upload(const QString& path)
{
    uploadParts({path}, {}, Upload::InBackground);
}

void HttpClient::upload(const QByteArray& data)
{
    uploadParts({}, data, Upload::InBackground);
}

void HttpClient::uploadAndWait(const QString& path)
{
    uploadParts({path}, {}, Upload::AndWait);
}

void HttpClient::uploadAndWait(const QByteArray& data)
{
    uploadParts({}, data, Upload::AndWait);
}

// Builds the whole form before anything is sent, so one file that cannot be opened calls off the
// upload. `data` is used only when `paths` is empty.
void HttpClient::uploadParts(const QStringList& paths, const QByteArray& data, Upload how)
{
    cloud::MultipartForm form;
    for (const auto& [name, value] : std::as_const(m_request->params))
        form.AddText(name, value);
    for (const QString& path : paths) {
        QString error;
        // One path goes under "file", two go under "files" twice. Empty paths are left out but
        // still count: "a.png" and "" send a.png alone, under "files".
        if (!path.isEmpty() && !form.AddFile(paths.size() == 1 ? "file" : "files", path, {}, error)) {
            m_request->reportFailure(tr("打开文件失败[%2]: %1").arg(path, error), kLocalFileError);
            return;
        }
    }
    // An empty list of paths sends a part too, with whatever `data` holds, even if that is
    // nothing.
    if (paths.isEmpty())
        form.AddBytes("file", "no-name", data);

    const QNetworkRequest request = m_request->createRequest(Method::UPLOAD);
    // Anything but a success goes to the fail handler, a timeout included, and the complete
    // handler then stays silent.
    const auto finish = [snapshot = *m_request](const HttpOutcome& outcome) {
        if (outcome.kind == HttpOutcome::Success)
            snapshot.handleFinish(outcome);
        else
            snapshot.reportFailure(tr("请求失败: %1").arg(outcome.errorText), outcome.errorCode);
    };
    if (how == Upload::InBackground) {
        auto* exchange = m_request->startInBackground([&](auto& network) { return form.Post(network, request); });
        exchange->LimitDuration(kUploadLimit);
        QObject::connect(exchange, &HttpExchange::finished, finish);
        return;
    }
    QNetworkAccessManager* manager = m_request->manager;
    const std::unique_ptr<QNetworkAccessManager> ownManager(manager ? nullptr : cloud::NewDirectManager(nullptr));
    // `finish` runs before ownManager leaves scope, so the manager is still there while the
    // handlers run.
    finish(HttpExchange::SendAndWait(m_request->describe(Method::UPLOAD), [&] {
        auto* exchange = new HttpExchange(form.Post(manager ? *manager : *ownManager, request));
        exchange->LimitDuration(kUploadLimit);
        return exchange;
    }));
}

// Deletes the manager that was given to this client, and with it the replies it owns, so requests
// in flight through it do not go on. It must have been made with new, and others who hold it must
// not use it afterwards. The client forgets it first, so later requests use managers of their own,
// and a second call does nothing.
void HttpClient::stop2()
{
    if (m_request->manager)
        std::exchange(m_request->manager, nullptr)->deleteLater();
}
