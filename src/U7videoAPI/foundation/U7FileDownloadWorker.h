#pragma once

#include "transport/FileDownload.h"

#include <QFile>
#include <QObject>
#include <QString>

#include <chrono>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

/// Streams one address into one file on the thread it lives on.
class U7FileDownloadWorker : public QObject {
    Q_OBJECT

public:
    explicit U7FileDownloadWorker(std::chrono::milliseconds inactivityLimit = std::chrono::minutes(5));
    ~U7FileDownloadWorker() override;

public Q_SLOTS:
    /// A download that still runs is cancelled first. A body longer than `maxBytes` fails.
    void startDownload(const QString& url, const QString& savePath, qint64 maxBytes = cloud::kMaxDownloadBytes);
    void cancelDownload();

Q_SIGNALS:
    void downloadStarted();
    void downloadTimeout();
    /// Once for each download, after its file is closed. The message is for the user.
    void downloadFinished(bool success, QString url, QString message);
    /// An error page of the server's is no progress.
    void progressChanged(qint64 bytesReceived, qint64 bytesTotal);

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
    qint64 m_maxBytes = cloud::kMaxDownloadBytes;
};
