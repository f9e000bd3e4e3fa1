#include "resources/ai/SpeechRecognition.h"

#include "shell/U7VideoApp.h"
#include "transport/HttpKit.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace speechrecognition {
namespace {

constexpr int kDownloadTimeoutMs = 60000;
constexpr char kTrackProperty[] = "trackIndex";
constexpr char kClipProperty[] = "clipIndex";
constexpr char kRunProperty[] = "subtitleRun";

} // namespace

void Pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

std::optional<Answer> Submission::Submit(const QString& file, int trackIndex, int clipIndex, const QString& fromLang,
                                         const QString& toLang)
{
    m_waiting = true;
    m_answer.reset();
    U7VideoApp::GetU7VideoApp()->AudioToStr(file, trackIndex, clipIndex, fromLang, toLang);
    m_waiting = false;
    return std::exchange(m_answer, std::nullopt);
}

void Submission::Offer(int code, const QString& taskId, int trackIndex, int clipIndex)
{
    if (m_waiting && !m_answer)
        m_answer = Answer{code, taskId, trackIndex, clipIndex};
}

QNetworkReply* Download(QNetworkAccessManager& network, const QString& url, const Tag& tag)
{
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(kDownloadTimeoutMs);
    QNetworkReply* reply = network.get(request);
    // A subtitle file is small; an endless body fails instead of filling the memory.
    cloud::LimitReplyBody(reply, cloud::kMaxReplyBytes);
    reply->setProperty(kTrackProperty, tag.trackIndex);
    reply->setProperty(kClipProperty, tag.clipIndex);
    reply->setProperty(kRunProperty, tag.run);
    return reply;
}

Tag TagOf(const QNetworkReply& reply)
{
    return {reply.property(kTrackProperty).toInt(), reply.property(kClipProperty).toInt(),
            reply.property(kRunProperty).toInt()};
}

std::optional<QString> Transcription(QNetworkReply& reply)
{
    if (reply.error() != QNetworkReply::NoError)
        return std::nullopt;
    const QByteArray body = reply.readAll();
    if (!cloud::ArrivedWhole(reply, body.size()))
        return std::nullopt;
    return QString::fromUtf8(body);
}

} // namespace speechrecognition
