#include "resources/ai/SpeechRecognition.h"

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

} // namespace speechrecognition
