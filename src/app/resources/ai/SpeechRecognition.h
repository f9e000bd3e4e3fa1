#pragma once

#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

/// What the subtitle page and the subtitle generator share of the cloud's speech recognition: the answer to one
/// submission and the download of a transcription tagged with its clip and run. GUI thread.
namespace speechrecognition {

/// The service's answer to one submission, which names the pair it was sent with.
struct Answer {
    int code = 0;
    QString taskId;
    int trackIndex = 0;
    int clipIndex = 0;

    bool Accepted() const { return code == 0 && !taskId.isEmpty(); }
};

/// Which clip and which run a transcription download belongs to.
struct Tag {
    int trackIndex = 0;
    int clipIndex = 0;
    int run = 0;
};

/// GETs a finished transcription on `network`, bounded in time, with the tag on the reply.
QNetworkReply* Download(QNetworkAccessManager& network, const QString& url, const Tag& tag);
Tag TagOf(const QNetworkReply& reply);
/// The text of a transcription download that has ended; none when it failed or was cut off.
std::optional<QString> Transcription(QNetworkReply& reply);

} // namespace speechrecognition
