#pragma once

#include "api/TextClient.h"
#include "foundation/BackgroundTask.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QObject>
#include <QString>

/// What the pages make of the text service (cloud::text): its prompts, its limit and the words of its failures.
namespace textservice {

using cloud::text::kDocumentPath;
using cloud::text::kJsonCompletionPath;
using cloud::text::kLyricsPath;
using cloud::text::kScriptPath;

/// Reported when the service does not answer or answers with an HTTP error.
constexpr int kFailedCode = -10002;
/// Reported when nothing arrived for `silenceLimitMs`.
constexpr int kSilentCode = -10001;
constexpr int kDefaultSilenceMs = 120000;
/// How long a request may go without a byte: the deployment's U7_TEXT_SILENCE_SECONDS, else kDefaultSilenceMs.
int SilenceLimitMs();

/// {"prompt": text} in the indented form that the service is sent, or in the compact one that the script path takes.
QByteArray PromptBody(const QString& prompt, QJsonDocument::JsonFormat format = QJsonDocument::Indented);

} // namespace textservice

/// Asks "/v1/json_completion" once and reports the whole reply. Made by a page on the GUI thread, then run on a thread
/// of its own by `BackgroundTaskManager`, which deletes it after `taskFinished`. Connect before registering it.
///
/// `taskFinished(0, reply text, task id)` when the service answered; a non-zero code, with an empty text, when it could
/// not be reached, answered with an HTTP error or fell silent. The reply is decoded only once it is whole.
class ScriptGenerationTask : public BackgroundTask {
    Q_OBJECT

public:
    /// The id comes back as the result of `taskFinished`, so that a caller can tell its requests apart.
    explicit ScriptGenerationTask(const QString& taskId);
    ~ScriptGenerationTask() override;

    QString prompt;
    int silenceLimitMs = textservice::SilenceLimitMs();

protected:
    void runTask() override;

private:
    void Report(int code, const QString& text);

    QString m_taskId;
    bool m_reported = false;
};

/// One streamed request of a page ("/v1/document_generation", "/v1/script_generation", "/v1/lyrics_generation") on
/// the text service's event stream (cloud::text::EventStream), as the page reads it. Lives on the GUI thread as a child
/// of its page; a page holds one and starts each request on it, which aborts the one that runs.
///
/// A stage other than "reasoning" or "answer" gives `failed("出错了...")`. A reply longer than any answer, which the
/// client cuts off, gives `tooLong` before its `ended`. An HTTP or transport error, or a silence longer than
/// `silenceLimitMs`, gives `unanswered` with the words for the user before its `ended`, so that a page can end what
/// it has shown with them and keep the rest; every request, aborted or not, ends with `ended`.
class TextEventStream : public QObject {
    Q_OBJECT

public:
    explicit TextEventStream(QObject* parent = nullptr);
    ~TextEventStream() override;

    /// Aborts the running request, whose `ended` comes first, then sends this one.
    void Start(const QString& path, const QString& prompt);
    bool IsStreaming() const { return m_stream->IsStreaming(); }

    int silenceLimitMs = textservice::SilenceLimitMs();

Q_SIGNALS:
    void reasoningPiece(const QString& content);
    void answerPiece(const QString& content);
    void failed(const QString& text);
    void tooLong();
    /// Why the service gave no whole answer: it could not be reached or failed the request, or fell silent.
    void unanswered(const QString& text);
    void ended();

private:
    void OnEvent(const TextStreamEvent& event);

    cloud::text::EventStream* const m_stream;
};
