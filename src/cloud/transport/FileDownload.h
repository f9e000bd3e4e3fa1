#pragma once

#include <QObject>
#include <QPointer>

class QNetworkAccessManager;

namespace cloud {
class HttpExchange;
struct HttpOutcome;
} // namespace cloud

/// Streams one address at a time into a file, on the thread it lives on. Each download ends with exactly one
/// downloadFinished; one that does not succeed leaves what had arrived in the file.
class FileDownload : public QObject {
    Q_OBJECT

public:
    explicit FileDownload(QObject* parent = nullptr);

    /// Cancels a running download first. An existing file is emptied.
    void startDownload(const QString& url, const QString& savePath);
    void cancelDownload();

Q_SIGNALS:
    /// `bytesTotal` is -1 when the server names no length.
    void progressChanged(qint64 bytesReceived, qint64 bytesTotal);
    /// `message` is for the user.
    void downloadFinished(bool success, const QString& url, const QString& message);
    void downloadStarted();
    /// Nothing has arrived for five minutes; downloadFinished follows.
    void downloadTimeout();

private:
    void handleDownloadFinished(const cloud::HttpOutcome& outcome);

    QNetworkAccessManager* m_networkManager;
    QPointer<cloud::HttpExchange> m_exchange;
    QString m_url;
};
