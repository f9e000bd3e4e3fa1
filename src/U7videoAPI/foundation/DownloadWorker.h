#pragma once

#include "DownloadBounds.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

/// Streams one address into one file on the thread it lives on: the transfer behind `U7DownloadThread` and the cache of
/// cloud media. The folders below the services make one with `Make`, which gives the services' own
/// (`U7FileDownloadWorker`) once the engine is loaded; until then, or while a test has put `Unavailable` in its place,
/// every download fails at once without touching its file. The factory is set before anything downloads and read on
/// any thread.
class DownloadWorker : public QObject {
    Q_OBJECT

public:
    using Factory = std::function<std::unique_ptr<DownloadWorker>()>;

    /// Never null; owned by the caller, who may move it to another thread before the first download.
    static std::unique_ptr<DownloadWorker> Make();
    /// What `Make` calls. An empty factory makes unavailable workers.
    static Factory& Current();
    /// A worker for a program without the services: each download ends at once in failure, with the words for a
    /// download that could not be started.
    static std::unique_ptr<DownloadWorker> Unavailable();

public Q_SLOTS:
    /// A download that still runs is cancelled first. It is bounded as a download of its `kind` (BoundsOf): a
    /// longer body, or one that would leave too little room on the disk, fails with the words for the user.
    virtual void startDownload(const QString& url, const QString& savePath, DownloadKind kind) = 0;
    /// Ends a running download with "下载已取消"; nothing when none runs.
    virtual void cancelDownload() = 0;

public:
    /// Whether the download that just succeeded ended where the server closed, with no length announced or chunks to
    /// tell whether all of it came. Asked while its downloadFinished is heard, on the worker's thread.
    virtual bool EndedAtClose() const { return false; }
    /// The words for the user for such a download that the caller finds cut, as a failed download would give them.
    virtual QString CutText() const = 0;

Q_SIGNALS:
    void downloadStarted();
    void downloadTimeout();
    /// Once for each download, after its file is closed. The message is for the user.
    void downloadFinished(bool success, QString url, QString message);
    /// The total is -1 while it is unknown. An error page of the server's is no progress.
    void progressChanged(qint64 bytesReceived, qint64 bytesTotal);
};
