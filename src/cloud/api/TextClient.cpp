#include "api/TextClient.h"

#include "api/Deployment.h"
#include "transport/HttpAsyncRequestManager.h"
#include "transport/HttpExchange.h"
#include "transport/HttpKit.h"

#include <QDebug>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <memory>
#include <utility>

namespace cloud::text {
namespace {

/// The request of a path, or one of an invalid address when the deployment names no text service.
QNetworkRequest RequestOf(const QString& path, bool streamed)
{
    const QString base = deployment::Value(deployment::Setting::TextBase);
    StringMap headers{{kContentType, "application/json"}};
    if (streamed)
        headers.insert("Accept", "text/event-stream");
    if (path == kScriptPath)
        headers.insert(HttpAsyncRequestManager::getInstance()->getAppInfoHeaders());
    return MakeRequest(base.isEmpty() ? QUrl() : QUrl(base + path), headers);
}

QNetworkRequest JsonRequestOf(const QUrl& url, const QList<QPair<QByteArray, QByteArray>>& headers)
{
    QNetworkRequest request = MakeRequest(url, {{kContentType, "application/json"}});
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    return request;
}

/// The lyrics path keeps the application's proxy handling; the others go direct.
QNetworkAccessManager* NewManagerFor(const QString& path, QObject* parent)
{
    return path == kLyricsPath ? NewSystemProxyManager(parent) : NewDirectManager(parent);
}

Reply ReplyOf(const HttpOutcome& outcome)
{
    Reply reply;
    reply.end = outcome.kind == HttpOutcome::Success   ? End::Answered
                : outcome.kind == HttpOutcome::Timeout ? End::Silent
                                                       : End::Failed;
    reply.body = outcome.body;
    reply.status = outcome.httpStatus;
    reply.errorName =
        QString::fromLatin1(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(outcome.errorCode));
    return reply;
}

/// Sends the request on a manager of its own, which goes with the reply's end, or with `context` if that goes first.
void Send(QNetworkAccessManager* manager, const QNetworkRequest& request, const QByteArray& body,
          std::chrono::milliseconds silence, const QObject* context, std::function<void(const Reply&)> done)
{
    if (!request.url().isValid()) {
        delete manager;
        QTimer::singleShot(0, context, [done = std::move(done)] { done({}); });
        return;
    }
    auto* exchange = new HttpExchange(manager->post(request, body));
    exchange->LimitSilence(silence);
    QObject::connect(exchange, &HttpExchange::finished, manager, &QObject::deleteLater);
    QObject::connect(exchange, &HttpExchange::finished, context,
                     [done = std::move(done)](const HttpOutcome& outcome) { done(ReplyOf(outcome)); });
    QObject::connect(context, &QObject::destroyed, manager, [manager, exchange = QPointer(exchange)] {
        if (exchange)
            exchange->Abandon();
        manager->deleteLater();
    });
}

} // namespace

void Post(const QString& path, const QByteArray& body, std::chrono::milliseconds silence, const QObject* context,
          std::function<void(const Reply&)> done)
{
    Send(NewManagerFor(path, nullptr), RequestOf(path, false), body, silence, context, std::move(done));
}

void PostJson(const QUrl& url, const QByteArray& body, const QList<QPair<QByteArray, QByteArray>>& headers,
              std::chrono::milliseconds silence, const QObject* context, std::function<void(const Reply&)> done)
{
    Send(NewDirectManager(nullptr), JsonRequestOf(url, headers), body, silence, context, std::move(done));
}

Reply PostJsonAndWait(const QUrl& url, const QByteArray& body, const QList<QPair<QByteArray, QByteArray>>& headers,
                      std::chrono::milliseconds silence)
{
    // One manager for this request alone, so that a wait on one thread never touches another's.
    const std::unique_ptr<QNetworkAccessManager> manager(NewDirectManager(nullptr));
    // The manager takes the reply and its exchange with it.
    return ReplyOf(HttpExchange::SendAndWait(QStringLiteral("POST ") + url.toString(QUrl::RemoveQuery), [&] {
        auto* exchange = new HttpExchange(manager->post(JsonRequestOf(url, headers), body));
        exchange->LimitSilence(silence);
        return exchange;
    }));
}

ChatAnswer AskChatAndWait(const QUrl& url, const ChatRequest& request, const QString& token,
                          std::chrono::milliseconds silence)
{
    QJsonObject body{
        {"model", request.model},
        {"messages", QJsonArray{QJsonObject{{"role", "user"}, {"content", request.content}}}},
        {"response_format",
         QJsonObject{{"type", "json_schema"},
                     {"json_schema", QJsonObject{{"name", request.schemaName}, {"schema", request.schema}}}}},
        {"temperature", request.temperature},
    };
    if (request.maxTokens)
        body.insert("max_tokens", *request.maxTokens);
    const Reply reply = PostJsonAndWait(url, QJsonDocument(body).toJson(QJsonDocument::Compact),
                                        {{"access-token", token.toUtf8()}}, silence);

    ChatAnswer answer{.status = reply.status, .errorName = reply.errorName, .replyText = QString::fromUtf8(reply.body)};
    if (reply.Failed())
        return answer;
    if (reply.status != 200) {
        answer.end = ChatAnswer::End::Status;
        return answer;
    }
    const ChatCompletionReply completion = ChatCompletionReply::FromReply(reply.body);
    if (!completion.read) {
        answer.end = ChatAnswer::End::Unreadable;
    } else if (!completion.hasChoices) {
        answer.end = ChatAnswer::End::NoChoices;
    } else {
        answer.end = ChatAnswer::End::Content;
        answer.content = completion.content;
    }
    return answer;
}

StreamReader::~StreamReader()
{
    if (m_exchange)
        m_exchange->Abandon();
}

void StreamReader::Run(const QNetworkRequest& request, const QByteArray& body, std::chrono::milliseconds silence,
                       bool direct)
{
    // A child of the reader, so that it goes with it, on its thread, and takes the reply with it.
    QNetworkAccessManager* manager = direct ? NewDirectManager(this) : NewSystemProxyManager(this);
    m_exchange = new HttpExchange(manager->post(request, body));
    m_exchange->LimitSilence(silence);
    m_exchange->HandOn([this](const QByteArray& bytes) {
        m_pending += bytes;
        ReadLines(false);
    });
    connect(m_exchange, &HttpExchange::finished, this, &StreamReader::OnFinished);
}

void StreamReader::OnFinished(const HttpOutcome& outcome)
{
    qDebug() << "SSE 连接已关闭";
    m_exchange.clear();
    if (outcome.kind == HttpOutcome::Success) {
        ReadLines(true);
        Q_EMIT ended(End::Answered);
    } else {
        Q_EMIT ended(outcome.tooLong ? End::TooLong : outcome.kind == HttpOutcome::Timeout ? End::Silent : End::Failed);
    }
}

void StreamReader::ReadLines(bool atEnd)
{
    const auto readEvent = [this](const QByteArray& line) {
        const QByteArray trimmed = line.trimmed();
        if (!trimmed.startsWith("data:"))
            return;
        if (const std::optional<TextStreamEvent> event = TextStreamEvent::FromPayload(trimmed.mid(5).trimmed()))
            Q_EMIT eventArrived(*event);
    };
    for (qsizetype end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n')) {
        const QByteArray line = m_pending.left(end);
        m_pending.remove(0, end + 1);
        readEvent(line);
    }
    if (atEnd) {
        readEvent(m_pending);
        m_pending.clear();
    }
}

EventStream::EventStream(QObject* parent) : QObject(parent) {}

EventStream::~EventStream()
{
    LetGo();
}

void EventStream::Start(const QString& path, const QByteArray& body, std::chrono::milliseconds silence)
{
    if (m_reader) {
        LetGo();
        Q_EMIT ended(End::Aborted);
    }
    const QNetworkRequest request = RequestOf(path, true);
    if (!request.url().isValid()) {
        Q_EMIT ended(End::Failed);
        return;
    }
    auto* reader = new StreamReader;
    m_reader = reader;
    if (QThread* queue = HttpAsyncRequestManager::getInstance()->requestThread()) {
        reader->moveToThread(queue);
        // A reader still under way when the queue ends goes with its thread.
        connect(queue, &QThread::finished, reader, &QObject::deleteLater);
    }
    connect(reader, &StreamReader::eventArrived, this, &EventStream::OnEvent);
    connect(reader, &StreamReader::ended, this, &EventStream::OnEnded);
    const bool direct = path != kLyricsPath; // The lyrics path keeps the application's proxy handling.
    QMetaObject::invokeMethod(
        reader, [reader, request, body, silence, direct] { reader->Run(request, body, silence, direct); });
}

void EventStream::OnEvent(const TextStreamEvent& event)
{
    // A report that was under way when its reader was let go belongs to no request.
    if (sender() == m_reader)
        Q_EMIT eventArrived(event);
}

void EventStream::OnEnded(End end)
{
    if (sender() != m_reader)
        return;
    LetGo();
    Q_EMIT ended(end);
}

void EventStream::LetGo()
{
    if (StreamReader* reader = std::exchange(m_reader, nullptr)) {
        reader->disconnect(this);
        reader->deleteLater();
    }
}

} // namespace cloud::text
