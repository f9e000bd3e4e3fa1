#pragma once

#include "DownloadBounds.h"

#include <QNetworkReply>
#include <QObject>
#include <QPointer>

#include <chrono>

class QNetworkAccessManager;

namespace cloud {
class HttpExchange;
struct HttpOutcome;

/// The most of a download's body that waits in memory between the network and the disk: one read. The network is not
/// read further until it has been written.
constexpr qint64 kMaxUnwrittenBytes = 4 * 1024 * 1024;

/// Why a download failed, in words for the user, translated: what the network layer or the server's status says,
/// without its own texts, which quote addresses and name protocols. `url` names the file where that helps.
QString DownloadFailureText(QNetworkReply::NetworkError error, int httpStatus, const QUrl& url);
/// The words for a body longer than `maxBytes`.
QString DownloadTooLargeText(qint64 maxBytes);
/// The words, as a failed download gives them, for one that seemed whole but proved cut where the server closed.
QString DownloadCutText();
/// The words for a download that would leave less free space than the reserve (FreeSpace::Reserve).
QString DownloadNoRoomText();
/// Why a download of `kind` failed, in words for the user: past its bound, short of room, the network's or the
/// server's fault, a file that could not be written.
QString DownloadFailureReason(const HttpOutcome& outcome, DownloadKind kind);
/// The body's length as the server announced it; -1 when it did not.
qint64 AnnouncedLength(const QNetworkReply& reply);
/// Whether a reply's bytes are an error page of the server's rather than the file: they are no progress.
bool RepliesWithError(const QNetworkReply& reply);
/// Why a local address cannot be downloaded although something is there, in words for the user; empty for a regular
/// file, a missing one and any address that is not local. A FIFO, a device or a folder is refused before it is opened:
/// opening a FIFO waits for a writer that may never come, on a thread that nothing can then stop, and a device may
/// never end.
QString LocalFileRefusal(const QUrl& url);

} // namespace cloud

/// Streams one address at a time into a file, on the thread it lives on. Each download ends with exactly one
/// downloadFinished. The body goes into a part file beside the file, which takes the file's name only once it has all
/// come with a good status: one that does not succeed leaves nothing under that name. Each download is bounded as its
/// kind says (BoundsOf), in its length, the free space that it leaves and its silence.
class FileDownload : public QObject {
    Q_OBJECT

public:
    /// A download times out when nothing has arrived for `silenceLimit`, or for its kind's silence if that is shorter.
    explicit FileDownload(QObject* parent = nullptr, std::chrono::milliseconds silenceLimit = std::chrono::minutes(5));

    /// Cancels a running download first. An existing file stays until a whole one replaces it.
    void startDownload(const QString& url, const QString& savePath, DownloadKind kind);
    void cancelDownload();
    /// Whether the last download that succeeded had a body of no announced length and no chunks, which ended where the
    /// server closed, so that nothing told whether all of it came. Asked while its downloadFinished is heard.
    bool EndedAtClose() const { return m_endedAtClose; }

Q_SIGNALS:
    /// `bytesTotal` is -1 when the server names no length. An error page of the server's is no progress.
    void progressChanged(qint64 bytesReceived, qint64 bytesTotal);
    /// `message` is for the user.
    void downloadFinished(bool success, const QString& url, const QString& message);
    void downloadStarted();
    /// Nothing has arrived for the silence limit; downloadFinished follows.
    void downloadTimeout();

private:
    void handleDownloadProgress(qint64 received, qint64 total);
    void handleDownloadFinished(const cloud::HttpOutcome& outcome);

    QNetworkAccessManager* m_networkManager;
    QPointer<cloud::HttpExchange> m_exchange;
    QString m_url;
    bool m_endedAtClose = false;
    DownloadKind m_kind = DownloadKind::Subtitle;
    std::chrono::milliseconds m_silenceLimit;
};
