#pragma once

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
};

/// Sees one network reply to its end, and reports that end exactly once unless it is abandoned or its network manager
/// is destroyed first. It decides where a request of cloud::Redirects::SecureOrLoopback may be redirected. A body that
/// it holds in memory is bounded (cloud::kMaxReplyBytes unless LimitBody says otherwise): a longer one, announced or
/// arrived, ends the exchange as a failure, however slowly or endlessly it comes. It belongs to the reply and goes with
/// it, so hold it in a QPointer. Lives on the reply's thread.
class HttpExchange : public QObject {
    Q_OBJECT

public:
    enum class PartialFile { Keep, Remove };

    explicit HttpExchange(QNetworkReply* reply);
    ~HttpExchange() override;

    /// Times out after this long, however the transfer is going.
    void LimitDuration(std::chrono::milliseconds limit);
    /// Times out when no data has moved for this long.
    void LimitSilence(std::chrono::milliseconds limit);
    /// Ends the exchange as a failure once the body, announced or arrived, is longer than this; a negative bound is
    /// none, for a body that goes into a file.
    void LimitBody(qint64 maxBytes);
    /// Writes the body into the open file as it arrives, holding no more than one read of it in memory; the bound of a
    /// body held in memory no longer applies. The file is closed before the end is reported, and a failed write ends
    /// the exchange as a failure.
    void StreamTo(std::unique_ptr<QFile> file, PartialFile partialFile);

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
    void OnReadyRead();
    void OnReplyFinished();
    void OnTimeout();
    void RefuseRedirect(const QUrl& to);
    void CheckBodySize(qint64 received);
    QByteArray ReadWhatArrived();
    bool WriteWhatArrived();
    void FailWriting();
    void Finish(const HttpOutcome& outcome);
    void ReleaseFile(bool complete);

    QNetworkReply* const m_reply;
    QTimer m_timer;
    std::unique_ptr<QFile> m_file;
    QByteArray m_body; ///< What has arrived of a body that is not streamed into a file.
    PartialFile m_partialFile = PartialFile::Keep;
    qint64 m_written = 0;
    qint64 m_maxBody;
};

} // namespace cloud
