#pragma once

#include "DownloadBounds.h"

#include <QObject>
#include <QString>
#include <QThread>

#include <memory>

class DownloadWorker;

/// Downloads one file at a time on a thread of its own, through the worker that `DownloadWorker::Make` gives (straight
/// from the address: no proxy, no service headers). Its signals arrive on the owner's thread. A failed download leaves
/// its partial file to the caller.
class U7DownloadThread : public QObject {
    Q_OBJECT

public:
    explicit U7DownloadThread(QObject* parent = nullptr);
    ~U7DownloadThread() override;

    /// Both return at once. The download is bounded as one of its `kind` (BoundsOf).
    void Download(const QString& url, const QString& savePath, DownloadKind kind);
    void Cancel();

Q_SIGNALS:
    /// Once for each download.
    void downloadFinished(bool success, QString url, QString message);
    /// The total is -1 while it is unknown.
    void progressChanged(qint64 bytesReceived, qint64 bytesTotal);

private:
    QThread m_thread;
    std::unique_ptr<DownloadWorker> m_worker;
};
