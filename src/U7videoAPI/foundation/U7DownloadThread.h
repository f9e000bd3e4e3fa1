#pragma once

#include <QObject>
#include <QString>
#include <QThread>

#include <memory>
#include <optional>

class DownloadWorker;

/// Downloads one file at a time on a thread of its own, through the worker that `DownloadWorker::Make` gives (straight
/// from the address: no proxy, no service headers). Its signals arrive on the owner's thread. A failed download leaves
/// its partial file to the caller.
class U7DownloadThread : public QObject {
    Q_OBJECT

public:
    explicit U7DownloadThread(QObject* parent = nullptr);
    ~U7DownloadThread() override;

    /// Both return at once. A body longer than `maxBytes` fails; without it, the worker's own bound holds.
    void Download(const QString& url, const QString& savePath, std::optional<qint64> maxBytes = {});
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
