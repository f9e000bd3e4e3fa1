#pragma once

#include "foundation/DownloadWorker.h"

#include <QFile>
#include <QString>

#include <chrono>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

/// Streams one address into one file on the thread it lives on, straight from the address: no proxy, no service
/// headers. A body is bounded by the cloud's largest download unless its caller names a bound.
class U7FileDownloadWorker : public DownloadWorker {
    Q_OBJECT

public:
    explicit U7FileDownloadWorker(std::chrono::milliseconds inactivityLimit = std::chrono::minutes(5));
    ~U7FileDownloadWorker() override;

public Q_SLOTS:
    void startDownload(const QString& url, const QString& savePath, std::optional<qint64> maxBytes = {}) override;
    void cancelDownload() override;

private:
    void ensureNetworkObjects();
    void handleReadyRead();
    void handleDownloadProgress(qint64 received, qint64 total);
    void handleDownloadFinished();
    void handleTimeout();
    void EndTransfer();
    void Finish(bool success, const QString& message);
    void Fail(const QString& reason);

    std::chrono::milliseconds m_inactivityLimit;
    QNetworkAccessManager* m_network = nullptr;
    QTimer* m_timer = nullptr;
    QNetworkReply* m_reply = nullptr;
    QFile m_file{this};
    QString m_url;
    qint64 m_received = 0; ///< Bytes of this download written to the file.
    qint64 m_maxBytes = 0; ///< The bound of the running download, given by startDownload.
};
