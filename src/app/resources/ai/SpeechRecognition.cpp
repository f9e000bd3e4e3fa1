#include "resources/ai/SpeechRecognition.h"

#include "transport/HttpKit.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace speechrecognition {
namespace {

constexpr int kDownloadTimeoutMs = 60000;
constexpr char kTrackProperty[] = "trackIndex";
constexpr char kClipProperty[] = "clipIndex";
constexpr char kRunProperty[] = "subtitleRun";

} // namespace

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
