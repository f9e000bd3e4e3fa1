#pragma once

#include "DownloadBounds.h"
#include "PartialFile.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

class QFile;
class QNetworkReply;

namespace cloud {

/// What a download's body must bring within its silence for the download to count as live: a slow link brings that in
/// seconds, while a trickle of a byte every few minutes, which no silence alone would ever end, times out.
constexpr qint64 kLeastDownloadProgress = 64 * 1024;

/// How an exchange ended.
struct HttpOutcome {
    enum Kind { Success, Failed, Timeout };

    Kind kind = Failed;
    QByteArray body;   ///< Also that of an error status; empty when it went into a file.
    QString errorText; ///< Fit for a log.
    int errorCode = 0; ///< A QNetworkReply::NetworkError, or wire::kFailCode when the service has no address.
    int httpStatus = 0;
    QUrl url;             ///< After redirections.
    bool tooLong = false; ///< Failed as longer than its bound.
    bool noRoom = false;  ///< Failed as its file would have left less free space than FreeSpace::Reserve.
    /// Succeeded with a body of no announced length and no chunks, which ended where the server closed: one cut off on
    /// the way would look the same.
    bool endedAtClose = false;
};

/// The file not yet whole of a download to `path` (PartialFile), open for writing: the body goes into it, and it takes
/// the name `path` only once the whole body has come with a good status (HttpExchange::StreamTo), in one rename over a
/// file already there, which stays until then. A failed, cut or abandoned download leaves nothing under that name.
struct PartFile {
    std::unique_ptr<PartialFile> part;
    std::unique_ptr<QFile> file;

    explicit operator bool() const { return file != nullptr; }
};
/// No file, with the system's words in `error`, when it cannot be made.
PartFile OpenPartFile(const QString& path, QString& error);

/// Sees one network reply to its end, and reports that end exactly once unless it is abandoned or its network manager
/// is destroyed first. It follows the redirections that the rule of a request of cloud::MakeRequest allows, each as a
/// request of its own on the reply's network manager, as bounded as the first; it then belongs to the new reply, and
/// what it reports comes from that one. A body that
/// it holds in memory is bounded (cloud::kMaxReplyBytes unless LimitBody says otherwise): a longer one, announced or
/// arrived, ends the exchange as a failure, however slowly or endlessly it comes. It belongs to the reply and goes with
/// it, so hold it in a QPointer. Lives on the reply's thread.
class HttpExchange : public QObject {
    Q_OBJECT

public:
    explicit HttpExchange(QNetworkReply* reply);
    ~HttpExchange() override;

    /// Times out after this long, however the transfer is going.
    void LimitDuration(std::chrono::milliseconds limit);
    /// Times out when no data has moved for this long. A download written into a file (StreamTo) also times out when
    /// less than kLeastDownloadProgress of its body has come in that time.
    void LimitSilence(std::chrono::milliseconds limit);
    /// Ends the exchange as a failure once the body, announced or arrived, is longer than this. Every body has a bound.
    void LimitBody(qint64 maxBytes);
    /// Writes the body into the open file as it arrives, holding no more than one read of it in memory, bounded as a
    /// download of its `kind` (BoundsOf): a longer body, announced or arrived, fails, as does one that would
    /// leave less free space on the file's volume than the reserve (FreeSpace::Reserve), and one during which
    /// nothing arrives for the kind's silence. The file is closed before the end is reported, and removed unless the
    /// exchange succeeded; a failed write ends the exchange as a failure. A whole file takes its name (or the one that
    /// `finalName` gives for the address that it finally came from, in the same folder; none when that is empty) in one
    /// rename over any file there, with the user's usual mode; a failure to give it ends the exchange as a failure too.
    void StreamTo(PartFile file, DownloadKind kind, std::function<QString(const QUrl& from)> finalName = {});
    /// Hands the body to `each` as it arrives, holding none of it; the bound of the body counts what has been handed
    /// on. What arrives after the end, or after the exchange is abandoned, is not handed on.
    void HandOn(std::function<void(const QByteArray& bytes)> each);

    /// The reply that the exchange reads now: after a redirection, not the one that it was made for.
    const QNetworkReply* Reply() const { return m_reply; }

    /// Aborts without a report.
    void Abandon();

    /// The one way to wait for a reply in the calling thread: sends with `send`, which gives the exchange of the reply,
    /// and runs a local event loop until its end. When the thread is told to quit, the end is a failure. Refused on the
    /// GUI thread (see cloud::MayWaitOnThisThread): nothing is sent and the end is a failure at once. `request` names
    /// the request in the log.
    static HttpOutcome SendAndWait(const QString& request, const std::function<HttpExchange*()>& send);

Q_SIGNALS:
    void uploadProgress(qint64 bytesSent, qint64 bytesTotal);
    void downloadProgress(qint64 bytesReceived, qint64 bytesTotal);
    void finished(const cloud::HttpOutcome& outcome);

private:
    HttpOutcome Wait();
    /// Hears the current reply.
    void Watch();
    /// True when the reply is a redirection that the exchange has followed, or refused and so ended.
    bool FollowRedirect();
    /// The request sent on `status` as its method and body have it; null when its body cannot be sent again.
    QNetworkReply* SendAgain(const QNetworkRequest& to, int status);
    void OnReadyRead();
    void OnReplyFinished();
    void OnTimeout();
    void RefuseRedirect(const QUrl& to);
    void CheckBodySize(qint64 received);
    /// False, having ended the exchange, when writing `bytes` more would leave too little free space.
    bool CheckRoom(qint64 bytes);
    QByteArray ReadWhatArrived();
    bool WriteWhatArrived();
    /// False when the exchange has ended meanwhile: past the bound of its body, or let go by the one it hands on to.
    bool HandOnWhatArrived();
    void FailWriting();
    void Finish(const HttpOutcome& outcome);
    /// Closes the file; a complete one takes its name, else it is removed. False when the name could not be given.
    bool ReleaseFile(bool complete);
    /// The name that the file takes when whole.
    QString FinalName() const;

    QNetworkReply* m_reply;
    QTimer m_timer;
    std::unique_ptr<QFile> m_file;
    std::unique_ptr<PartialFile> m_part;
    std::function<QString(const QUrl&)> m_finalName;
    QByteArray m_body; ///< What has arrived of a body that is neither streamed into a file nor handed on.
    std::function<void(const QByteArray&)> m_handOn;
    qint64 m_handedOn = 0;
    bool m_ended = false; ///< Finished or abandoned: nothing more is read.
    qint64 m_written = 0;
    /// What may still be written before the free space is read again; below 0 until it is first read.
    qint64 m_room = -1;
    qint64 m_writtenSinceRoom = 0;
    qint64 m_maxBody;
    bool m_silent = false; ///< The timer is restarted whenever data moves.
    /// The bytes of the body that must arrive, since the timer was last restarted by the body, to restart it again.
    qint64 m_leastProgress = 1;
    qint64 m_progressMark = 0; ///< Of the current reply's body, when the body last restarted the timer.
    int m_redirects = 0;
};

} // namespace cloud
