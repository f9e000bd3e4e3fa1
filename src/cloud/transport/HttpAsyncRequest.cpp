/*
 * Collects headers, a query and a body through chained setters, sends them with get() or post()
 * and turns the outcome into signals. Both start by cancelling, so at most one exchange is in
 * flight, and both hand their reply to watch(), which gives it a time limit and leads its end to
 * onReplyFinished(). Settings stay for the next request, except a multipart form, which post()
 * uses up.
 */
#include "transport/HttpAsyncRequest.h"

#include "transport/HttpExchange.h"
#include "transport/HttpKit.h"
#include "transport/MultipartForm.h"

#include <QDebug>
#include <QNetworkAccessManager>

using cloud::HttpOutcome;

HttpAsyncRequest::HttpAsyncRequest(QObject* parent) : QObject(parent) {}

HttpAsyncRequest::~HttpAsyncRequest()
{
    // The exchange is not made a child of this object, so with a shared manager it could run on
    // after the request is gone.
    cancel();
}

HttpAsyncRequest& HttpAsyncRequest::setNetworkManager(QNetworkAccessManager* manager)
{
    m_sharedManager = manager;
    return *this;
}

HttpAsyncRequest& HttpAsyncRequest::setTimeout(int seconds)
{
    m_timeoutSeconds = seconds > 0 ? seconds : kDefaultTimeoutSeconds;
    return *this;
}

HttpAsyncRequest& HttpAsyncRequest::setHeader(const QString& name, const QString& value)
{
    m_headers.insert(name, value);
    return *this;
}

HttpAsyncRequest& HttpAsyncRequest::setHeaders(const cloud::StringMap& headers)
{
    m_headers.insert(headers);
    return *this;
}

HttpAsyncRequest& HttpAsyncRequest::addQueryParam(const QString& name, const QString& value)
{
    // Appended, so a repeated name is sent twice, whereas a repeated header replaces the earlier
    // value.
    m_query.emplace_back(name, value);
    return *this;
}

HttpAsyncRequest& HttpAsyncRequest::addQueryParams(const cloud::StringMap& params)
{
    for (const auto& [name, value] : params.asKeyValueRange())
        addQueryParam(name, value);
    return *this;
}

HttpAsyncRequest& HttpAsyncRequest::setJsonData(const QString& json)
{
    m_bodyKind = BodyKind::Json;
    m_body = json.toUtf8();
    return *this;
}

HttpAsyncRequest& HttpAsyncRequest::setFormData(const QByteArray& form)
{
    m_bodyKind = BodyKind::Form;
    m_body = form;
    return *this;
}

HttpAsyncRequest& HttpAsyncRequest::addFormParam(const QString& name, const QString& value)
{
    // post() prefers a multipart form whenever there is one, so the form has to go for these
    // fields to be sent.
    m_multipart.reset();
    if (m_bodyKind != BodyKind::Form)
        setFormData({});
    // With a=1 in the body, adding b=2 makes it a=1&b=2; a body set as "a=1&" gets no second
    // separator.
    if (!m_body.isEmpty() && !m_body.endsWith('&'))
        m_body += '&';
    m_body += cloud::FormEncode({{name, value}});
    return *this;
}

HttpAsyncRequest& HttpAsyncRequest::addMultipartParam(const QString& name, const QString& value)
{
    multipart().AddText(name, value);
    return *this;
}

HttpAsyncRequest& HttpAsyncRequest::addFilePart(const QString& fieldName, const QString& filePath,
                                                const QString& mimeType)
{
    const QString type = mimeType.isEmpty() ? U7HttpCallUtil::getFileMimeType(filePath) : mimeType;
    if (QString error; !multipart().AddFile(fieldName, filePath, type, error))
        qWarning() << "Failed to open file:" << filePath << error;
    return *this;
}

void HttpAsyncRequest::get(const QString& url)
{
    cancel();
    QUrl address(url);
    // This replaces a query already in the address: one ending in ?a=1 goes out with ?b=2 alone
    // once b has been added. Without added parameters the address keeps its own.
    if (!m_query.isEmpty())
        address.setQuery(QString::fromLatin1(cloud::FormEncode(m_query)));
    watch(getNetworkManager().get(cloud::MakeRequest(address, m_headers)));
}

void HttpAsyncRequest::post(const QString& url)
{
    cancel();
    QNetworkRequest request = cloud::MakeRequest(QUrl(url), m_headers);
    // Moved out of the member, so the parts are sent once; the next post() sends the plain body
    // unless new parts have been added. Headers and plain body stay.
    if (const auto form = std::move(m_multipart)) {
        watch(form->Post(getNetworkManager(), request));
        return;
    }
    // A Content-Type among the caller's headers wins over the one that the body kind implies.
    if (m_bodyKind != BodyKind::None && !m_headers.contains(cloud::kContentType)) {
        request.setRawHeader(cloud::kContentType, m_bodyKind == BodyKind::Json ? cloud::kJsonContentType
                                                                               : "application/x-www-form-urlencoded");
    }
    watch(getNetworkManager().post(request, m_body));
}

void HttpAsyncRequest::cancel()
{
    // The member is emptied before Abandon(), so isRequesting() is already false while the
    // exchange is being dropped.
    if (const auto exchange = std::exchange(m_exchange, nullptr))
        exchange->Abandon();
}

bool HttpAsyncRequest::isRequesting() const
{
    return !m_exchange.isNull();
}

void HttpAsyncRequest::reset()
{
    cancel();
    m_timeoutSeconds = kDefaultTimeoutSeconds;
    m_headers.clear();
    m_query.clear();
    m_bodyKind = BodyKind::None;
    m_body.clear();
    m_multipart.reset();
}

QNetworkAccessManager& HttpAsyncRequest::getNetworkManager()
{
    if (m_sharedManager)
        return *m_sharedManager;
    if (!m_ownManager)
        m_ownManager = cloud::NewDirectManager(this);
    return *m_ownManager;
}

cloud::MultipartForm& HttpAsyncRequest::multipart()
{
    // Dropping the plain body here keeps it from being sent by a later post(), after the form has
    // been used up.
    m_bodyKind = BodyKind::None;
    m_body.clear();
    if (!m_multipart)
        m_multipart = std::make_unique<cloud::MultipartForm>();
    return *m_multipart;
}

void HttpAsyncRequest::watch(QNetworkReply* reply)
{
    m_exchange = new cloud::HttpExchange(reply);
    // The limit is read as the exchange starts; a later setTimeout() counts from the next one.
    m_exchange->LimitDuration(std::chrono::seconds(m_timeoutSeconds));
    connect(m_exchange, &cloud::HttpExchange::finished, this, &HttpAsyncRequest::onReplyFinished);
}

void HttpAsyncRequest::onReplyFinished(const HttpOutcome& outcome)
{
    // Cleared before the signals, so a slot that starts a new request finds none in flight and
    // does not cancel the one that has just ended.
    m_exchange.clear();
    switch (outcome.kind) {
    case HttpOutcome::Success: Q_EMIT success(outcome.body); break;
    case HttpOutcome::Failed: Q_EMIT failed(outcome.errorText, outcome.errorCode); break;
    case HttpOutcome::Timeout: Q_EMIT timeout(); break;
    }
    Q_EMIT finished();
}
