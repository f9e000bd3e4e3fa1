#include "resources/ai/TextService.h"

#include "api/CloudRecords.h"
#include "api/Deployment.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonObject>

namespace textservice {

QByteArray PromptBody(const QString& prompt, QJsonDocument::JsonFormat format)
{
    return QJsonDocument(QJsonObject{{"prompt", prompt}}).toJson(format);
}

int SilenceLimitMs()
{
    bool number = false;
    const int seconds = deployment::Value(deployment::Setting::TextSilenceSeconds).toInt(&number);
    return number && seconds > 0 ? seconds * 1000 : kDefaultSilenceMs;
}

} // namespace textservice

using namespace textservice;
using cloud::text::End;

namespace {

QString FailureText()
{
    return QCoreApplication::translate("QObject", "出错了...");
}

} // namespace

ScriptGenerationTask::ScriptGenerationTask(const QString& taskId) : m_taskId(taskId) {}

ScriptGenerationTask::~ScriptGenerationTask() = default;

void ScriptGenerationTask::runTask()
{
    qDebug() << "text service: document requested";
    // The reply is read whole on this task's thread, whose event loop runs it; the task goes once it has reported.
    cloud::text::Post(kJsonCompletionPath, PromptBody(prompt), std::chrono::milliseconds(silenceLimitMs), this,
                      [this](const cloud::text::Reply& reply) {
                          qDebug() << "SSE 连接已关闭";
                          if (reply.end == End::Silent)
                              return Report(kSilentCode, {});
                          if (reply.Failed())
                              return Report(kFailedCode, {});
                          Report(0, QString::fromUtf8(reply.body));
                      });
}

void ScriptGenerationTask::Report(int code, const QString& text)
{
    if (m_reported)
        return;
    m_reported = true;
    qDebug() << "text service: document ended with code" << code << "and" << text.size() << "characters";
    Q_EMIT taskFinished(code, text, QVariant(m_taskId));
}

TextEventStream::TextEventStream(QObject* parent) : QObject(parent), m_stream(new cloud::text::EventStream(this))
{
    connect(m_stream, &cloud::text::EventStream::eventArrived, this, &TextEventStream::OnEvent);
    // A reply too long to be an answer, one refused or cut and a silence are told, so that the page does not wait for
    // the rest; what it shows stays.
    connect(m_stream, &cloud::text::EventStream::ended, this, [this](End end) {
        if (end == End::TooLong)
            Q_EMIT tooLong();
        else if (end == End::Failed)
            Q_EMIT unanswered(QCoreApplication::translate("QObject", "请求失败，请检查网络后重试"));
        else if (end == End::Silent)
            Q_EMIT unanswered(QCoreApplication::translate("QObject", "服务没有及时响应，请稍后重试"));
        Q_EMIT ended();
    });
}

TextEventStream::~TextEventStream() = default;

void TextEventStream::Start(const QString& path, const QString& prompt)
{
    // The script path is sent its prompt compact, the others indented. The running request ends within this call.
    const auto format = path == kScriptPath ? QJsonDocument::Compact : QJsonDocument::Indented;
    const QByteArray body = PromptBody(prompt, format);
    m_stream->Start(path, body, std::chrono::milliseconds(silenceLimitMs));
}

void TextEventStream::OnEvent(const TextStreamEvent& event)
{
    if (event.stage == u"reasoning") {
        Q_EMIT reasoningPiece(event.content);
    } else if (event.stage == u"answer") {
        Q_EMIT answerPiece(event.content);
    } else {
        Q_EMIT failed(FailureText());
    }
}
