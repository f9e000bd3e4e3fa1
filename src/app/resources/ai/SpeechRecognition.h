#pragma once

#include <QString>

#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

/// What the subtitle page and the subtitle generator share of the cloud's speech recognition: one blocking submission
/// that takes only its own answer, the pause in which the waits deliver events, and the download of a transcription
/// tagged with its clip and run. GUI thread.
namespace speechrecognition {

/// Waits `ms` while events are delivered, so that answers and downloads arrive meanwhile.
void Pause(int ms);

/// The service's answer to one submission.
struct Answer {
    int code = 0;
    QString taskId;
    int trackIndex = 0;
    int clipIndex = 0;

    bool Accepted() const { return code == 0 && !taskId.isEmpty(); }
};

/// The answers of the service reach every listener; a submission keeps the first that comes while it waits, so that
/// an answer outside one, which belongs to another caller, is not taken for it. The owner relays
/// `U7VideoApp::submitAudioToStrFinished` to `Offer`.
class Submission {
public:
    /// Blocks until the service has answered. Empty when the call ended without an answer, as an expired login does.
    std::optional<Answer> Submit(const QString& file, int trackIndex, int clipIndex, const QString& fromLang,
                                 const QString& toLang);
    void Offer(int code, const QString& taskId, int trackIndex, int clipIndex);

private:
    bool m_waiting = false;
    std::optional<Answer> m_answer;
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
