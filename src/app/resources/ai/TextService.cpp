#include "resources/ai/TextService.h"

#include "api/CloudRecords.h"
#include "api/Deployment.h"
#include "transport/HttpAsyncRequestManager.h"
#include "transport/HttpKit.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace textservice {

QByteArray PromptBody(const QString& prompt, QJsonDocument::JsonFormat format)
{
    return QJsonDocument(QJsonObject{{"prompt", prompt}}).toJson(format);
}

namespace {

/// The request of a path, or an invalid address when the deployment names no text service.
QNetworkRequest MakeTextRequest(const QString& path, bool streamed)
{
    const QString base = deployment::Value(deployment::Setting::TextBase);
    cloud::StringMap headers{{"Content-Type", "application/json"}};
    if (streamed)
        headers.insert("Accept", "text/event-stream");
    if (path == kScriptPath)
        headers.insert(HttpAsyncRequestManager::getInstance()->getAppInfoHeaders());
    return cloud::MakeRequest(base.isEmpty() ? QUrl() : QUrl(base + path), headers);
}

QTimer* NewSilenceTimer(QObject* parent, int limitMs)
{
    auto* timer = new QTimer(parent);
    timer->setSingleShot(true);
    timer->setInterval(limitMs);
    return timer;
}

} // namespace
int SilenceLimitMs()
{
    bool number = false;
    const int seconds = deployment::Value(deployment::Setting::TextSilenceSeconds).toInt(&number);
    return number && seconds > 0 ? seconds * 1000 : kDefaultSilenceMs;
}

JsonReply PostJsonAndWait(const QUrl& url, const QByteArray& body, const QList<QPair<QByteArray, QByteArray>>& headers,
                          int silenceMs)
{
    // One manager for this request alone, so that a wait on one thread never touches another's.
    std::unique_ptr<QNetworkAccessManager> manager(cloud::NewDirectManager(nullptr));
    QNetworkRequest request = cloud::MakeRequest(url, {{"Content-Type", "application/json"}});
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    request.setTransferTimeout(silenceMs);
    QNetworkReply* reply = manager->post(request, body);
    cloud::LimitReplyBody(reply, cloud::kMaxReplyBytes);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    JsonReply answer;
    answer.body = reply->readAll();
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.failed = reply->error() != QNetworkReply::NoError;
    answer.errorName =
        QString::fromLatin1(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply->error()));
    return answer; // The manager takes the reply with it.
}

} // namespace textservice

using namespace textservice;

ScriptGenerationTask::ScriptGenerationTask(const QString& taskId) : m_taskId(taskId) {}

ScriptGenerationTask::~ScriptGenerationTask()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    if (m_manager)
        m_manager->deleteLater();
}

void ScriptGenerationTask::runTask()
{
    const QNetworkRequest request = MakeTextRequest(kJsonCompletionPath, false);
    if (!request.url().isValid()) {
        Report(kFailedCode, {});
        return;
    }
    m_manager = cloud::NewDirectManager(this);
    m_silence = NewSilenceTimer(this, silenceLimitMs);
    m_reply = m_manager->post(request, PromptBody(prompt));
    cloud::LimitReplyBody(m_reply, cloud::kMaxReplyBytes);
    qDebug() << "text service: document requested";
    connect(m_reply, &QNetworkReply::readyRead, this, [this] {
        m_bytes += m_reply->readAll();
        m_silence->start();
    });
    connect(m_reply, &QNetworkReply::finished, this, &ScriptGenerationTask::onFinished);
    connect(m_silence, &QTimer::timeout, this, [this] {
        m_silent = true;
        m_reply->abort();
    });
    m_silence->start();
}

void ScriptGenerationTask::onFinished()
{
    qDebug() << "SSE 连接已关闭";
    m_silence->stop();
    m_bytes += m_reply->readAll();
    const bool failed = m_reply->error() != QNetworkReply::NoError;
    m_reply->deleteLater();
    m_reply = nullptr;
    m_manager->deleteLater();
    m_manager = nullptr;
    if (m_silent)
        return Report(kSilentCode, {});
    if (failed)
        return Report(kFailedCode, {});
    Report(0, QString::fromUtf8(m_bytes));
}

void ScriptGenerationTask::Report(int code, const QString& text)
{
    if (m_reported)
        return;
    m_reported = true;
    qDebug() << "text service: document ended with code" << code << "and" << text.size() << "characters";
    Q_EMIT taskFinished(code, text, QVariant(m_taskId));
}

TextEventStream::TextEventStream(QObject* parent) : QObject(parent) {}

TextEventStream::~TextEventStream()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void TextEventStream::Start(const QString& path, const QString& prompt)
{
    if (m_reply) {
        // Its end handling runs now, inside abort, before the next request goes out.
        m_reply->abort();
    }
    Release();
    m_failed = false;
    m_silent = false;
    m_pending.clear();

    const QNetworkRequest request = MakeTextRequest(path, true);
    if (!request.url().isValid()) {
        if (reportsInterruptions)
            Q_EMIT failed(QCoreApplication::translate("QObject", "出错了..."));
        Q_EMIT ended();
        return;
    }
    // The lyrics path keeps the application's proxy handling; the others go direct.
    m_manager = path == kLyricsPath ? new QNetworkAccessManager(this) : cloud::NewDirectManager(this);
    m_silence = NewSilenceTimer(this, silenceLimitMs);
    // The script path is sent its prompt compact, the others indented.
    const auto format = path == kScriptPath ? QJsonDocument::Compact : QJsonDocument::Indented;
    m_reply = m_manager->post(request, PromptBody(prompt, format));
    // A stream longer than any answer is cut off, and ends as a failure as a silent one does.
    cloud::LimitReplyBody(m_reply, cloud::kMaxReplyBytes, [this] { m_silent = true; });
    connect(m_reply, &QNetworkReply::readyRead, this, &TextEventStream::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &TextEventStream::onFinished);
    connect(m_silence, &QTimer::timeout, this, [this] {
        m_silent = true;
        if (m_reply)
            m_reply->abort();
    });
    m_silence->start();
}

void TextEventStream::onReadyRead()
{
    if (!m_reply)
        return;
    m_pending += m_reply->readAll();
    m_silence->start();
    ReadLines(false);
}

void TextEventStream::onFinished()
{
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    if (!reply || reply != m_reply)
        return;
    qDebug() << "SSE 连接已关闭";
    const QNetworkReply::NetworkError error = reply->error();
    const bool aborted = error == QNetworkReply::OperationCanceledError && !m_silent;
    if (error == QNetworkReply::NoError) {
        m_pending += reply->readAll();
        ReadLines(true);
    }
    Release();
    if (!aborted && error != QNetworkReply::NoError && !m_failed && reportsInterruptions)
        Q_EMIT failed(QCoreApplication::translate("QObject", "出错了..."));
    Q_EMIT ended();
}

void TextEventStream::ReadLines(bool atEnd)
{
    for (qsizetype end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n')) {
        const QByteArray line = m_pending.left(end);
        m_pending.remove(0, end + 1);
        ReadEvent(line);
    }
    if (atEnd) {
        ReadEvent(m_pending);
        m_pending.clear();
    }
}

void TextEventStream::ReadEvent(const QByteArray& line)
{
    const QByteArray trimmed = line.trimmed();
    if (!trimmed.startsWith("data:"))
        return;
    const std::optional<TextStreamEvent> event = TextStreamEvent::FromPayload(trimmed.mid(5).trimmed());
    if (!event)
        return;
    if (event->stage == u"reasoning") {
        Q_EMIT reasoningPiece(event->content);
    } else if (event->stage == u"answer") {
        Q_EMIT answerPiece(event->content);
    } else {
        m_failed = true;
        Q_EMIT failed(QCoreApplication::translate("QObject", "出错了..."));
    }
}

void TextEventStream::Release()
{
    if (m_silence) {
        m_silence->stop();
        m_silence->deleteLater();
        m_silence = nullptr;
    }
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    if (m_manager) {
        m_manager->deleteLater();
        m_manager = nullptr;
    }
}
