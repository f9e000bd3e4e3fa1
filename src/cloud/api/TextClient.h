#pragma once

#include "api/CloudRecords.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class QNetworkRequest;

namespace cloud {
class HttpExchange;
struct HttpOutcome;
} // namespace cloud

/// The text service: a language model of the deployment (the base `U7_TEXT_BASE`) that turns a prompt into text. It
/// is reached with plain requests, outside the cloud client's queue: no token, no envelope. Each request is sent with
/// Content-Type "application/json"; the script path also carries the application's headers, and every path but the
/// lyrics one goes past any proxy.
namespace cloud::text {

constexpr char kJsonCompletionPath[] = "/v1/json_completion";
constexpr char kDocumentPath[] = "/v1/document_generation";
constexpr char kScriptPath[] = "/v1/script_generation";
constexpr char kLyricsPath[] = "/v1/lyrics_generation";

/// How a request ended.
enum class End {
    Answered, ///< The service closed the reply without an error.
    Aborted,  ///< The caller started another request or let this one go.
    Failed,   ///< No answer, an HTTP error, a cut-off or overlong reply, or no address.
    Silent,   ///< Nothing arrived for the request's silence limit.
    TooLong,  ///< A streamed reply longer than any answer (cloud::kMaxReplyBytes), cut off there.
};

/// What came back of a request that was read whole.
struct Reply {
    End end = End::Failed;
    QByteArray body;   ///< Also that of an error status.
    int status = 0;    ///< The HTTP status, 0 when none arrived.
    QString errorName; ///< The network error's name, for the log.

    bool Failed() const { return end != End::Answered; }
};

/// POSTs `body` to the text service's `path` and hands `done` the whole reply on `context`'s thread, later, and never
/// once `context` is gone. The request runs on the calling thread's event loop, which must run; it is given up when
/// nothing moves for `silence`.
void Post(const QString& path, const QByteArray& body, std::chrono::milliseconds silence, const QObject* context,
          std::function<void(const Reply&)> done);

/// The same for a JSON body to any address of a language model, with these headers besides the content type.
void PostJson(const QUrl& url, const QByteArray& body, const QList<QPair<QByteArray, QByteArray>>& headers,
              std::chrono::milliseconds silence, const QObject* context, std::function<void(const Reply&)> done);

/// PostJson for a worker thread that waits for the whole reply: the blocking road, never the GUI thread's.
Reply PostJsonAndWait(const QUrl& url, const QByteArray& body, const QList<QPair<QByteArray, QByteArray>>& headers,
                      std::chrono::milliseconds silence);

/// One question to a chat-completions service of a language model: a single user message, answered in JSON that
/// follows `schema`.
struct ChatRequest {
    QString model;
    QJsonArray content; ///< The message's parts, in order: text parts and picture parts.
    QString schemaName;
    QJsonObject schema;
    double temperature = 0;
    std::optional<int> maxTokens; ///< Sent only when given.
};

/// How a chat completion ended.
struct ChatAnswer {
    enum class End {
        Content,       ///< The first choice's message came, though it may be empty.
        NetworkFailed, ///< No answer, a silence, a cut-off or an HTTP error status (from 400 up).
        Status,        ///< Another status than 200 that the network layer let through.
        Unreadable,    ///< The body is no JSON object.
        NoChoices,     ///< "choices" is empty or missing.
    };

    End end = End::NetworkFailed;
    int status = 0;    ///< The HTTP status, 0 when none arrived.
    QString errorName; ///< The network error's name, for the log.
    QString replyText; ///< The body as text, that of an error status too, for the log and the user's message.
    QString content;   ///< The model's answer: text in the form of the schema.

    bool operator==(const ChatAnswer&) const = default;
};

/// POSTs `request` as compact JSON to `url` with the user's token in the "access-token" header, and waits for the
/// whole reply, which is given up when nothing moves for `silence`. The blocking road: a worker's, never the GUI
/// thread's.
ChatAnswer AskChatAndWait(const QUrl& url, const ChatRequest& request, const QString& token,
                          std::chrono::milliseconds silence);

/// The reading of one streamed request, on the thread that runs it: EventStream makes it, moves it there and lets it
/// go. Its signals come from that thread.
class StreamReader : public QObject {
    Q_OBJECT

public:
    StreamReader() = default;
    /// Aborts a request still under way, without a report.
    ~StreamReader() override;

    void Run(const QNetworkRequest& request, const QByteArray& body, std::chrono::milliseconds silence, bool direct);

Q_SIGNALS:
    void eventArrived(const TextStreamEvent& event);
    /// Once, unless it is let go first.
    void ended(cloud::text::End end);

private:
    void OnFinished(const cloud::HttpOutcome& outcome);
    void ReadLines(bool atEnd);

    QPointer<cloud::HttpExchange> m_exchange;
    QByteArray m_pending; ///< Bytes after the last complete line.
};

/// One streamed request at a time of a page ("/v1/document_generation", "/v1/script_generation",
/// "/v1/lyrics_generation"): a `text/event-stream` of "data: {"stage", "content"}" lines, handed on event by event as
/// they arrive. Lives on its owner's thread, to which its signals come; the request runs on the request queue's thread
/// (HttpAsyncRequestManager), or on the owner's before the queue is started.
///
/// Bytes are kept until a whole line has arrived, so a character or event split over two blocks, or several events in
/// one block, are read as sent; a payload that is no JSON object is skipped. A reply longer than any answer
/// (cloud::kMaxReplyBytes) is cut off and ends as TooLong.
class EventStream : public QObject {
    Q_OBJECT

public:
    explicit EventStream(QObject* parent = nullptr);
    ~EventStream() override;

    /// Lets the running request go, whose `ended(End::Aborted)` comes first, then sends this one. `ended` comes within
    /// the call when the deployment names no text service.
    void Start(const QString& path, const QByteArray& body, std::chrono::milliseconds silence);
    bool IsStreaming() const { return m_reader != nullptr; }

Q_SIGNALS:
    void eventArrived(const TextStreamEvent& event);
    /// Once for each request.
    void ended(cloud::text::End end);

private:
    void OnEvent(const TextStreamEvent& event);
    void OnEnded(cloud::text::End end);
    /// Lets the reader go: it aborts its request on its own thread, and nothing more of it comes here.
    void LetGo();

    QPointer<StreamReader> m_reader;
};

} // namespace cloud::text
