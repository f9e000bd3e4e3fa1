#include "services/U7FileDownloadWorker.h"

#include "transport/FileDownload.h"
#include "transport/HttpKit.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTimer>

#include <utility>

U7FileDownloadWorker::U7FileDownloadWorker(std::chrono::milliseconds inactivityLimit)
    : m_inactivityLimit(inactivityLimit)
{
}

U7FileDownloadWorker::~U7FileDownloadWorker()
{
    EndTransfer();
}

void U7FileDownloadWorker::ensureNetworkObjects()
{
    if (m_network)
        return;
    m_network = new QNetworkAccessManager(this);
    m_network->setProxy(QNetworkProxy::NoProxy);
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(m_inactivityLimit);
    connect(m_timer, &QTimer::timeout, this, &U7FileDownloadWorker::handleTimeout);
}

void U7FileDownloadWorker::startDownload(const QString& url, const QString& savePath, std::optional<qint64> maxBytes)
{
    cancelDownload();
    ensureNetworkObjects();
    m_url = url;
    m_received = 0;
    m_maxBytes = maxBytes.value_or(cloud::kMaxDownloadBytes);
    if (const QString refusal = cloud::LocalFileRefusal(QUrl(url)); !refusal.isEmpty()) {
        Q_EMIT downloadFinished(false, url, tr("下载错误: ") + refusal);
        return;
    }
    m_file.setFileName(savePath);
    // Unbuffered, so that every write tells the truth about the disk.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        Finish(false, tr("无法创建文件: ") + savePath);
        return;
    }
    m_reply = m_network->get(QNetworkRequest(QUrl(url)));
    // Without a bound, a server faster than the disk would pile the body up in memory. Said again once the head has
    // come, as Qt's network thread drops what it is told before it has begun the request.
    m_reply->setReadBufferSize(cloud::kMaxUnwrittenBytes);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
        m_reply->setReadBufferSize(cloud::kMaxUnwrittenBytes);
        // An announced length past the bound fails before any of the body is written.
        if (cloud::AnnouncedLength(*m_reply) > m_maxBytes)
            Fail(cloud::DownloadTooLargeText(m_maxBytes));
    });
    connect(m_reply, &QNetworkReply::readyRead, this, &U7FileDownloadWorker::handleReadyRead);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &U7FileDownloadWorker::handleDownloadProgress);
    connect(m_reply, &QNetworkReply::finished, this, &U7FileDownloadWorker::handleDownloadFinished);
    m_timer->start();
    Q_EMIT downloadStarted();
}

void U7FileDownloadWorker::cancelDownload()
{
    if (m_reply)
        Finish(false, tr("下载已取消"));
}

void U7FileDownloadWorker::handleReadyRead()
{
    const QByteArray bytes = m_reply->readAll();
    if (m_received + bytes.size() > m_maxBytes) {
        Fail(cloud::DownloadTooLargeText(m_maxBytes));
        return;
    }
    if (m_file.write(bytes) != bytes.size()) {
        Fail(tr("无法写入文件：%1").arg(m_file.errorString()));
        return;
    }
    m_received += bytes.size();
}

void U7FileDownloadWorker::handleDownloadProgress(qint64 received, qint64 total)
{
    m_timer->start();
    if (!cloud::RepliesWithError(*m_reply))
        Q_EMIT progressChanged(received, total);
}

void U7FileDownloadWorker::handleDownloadFinished()
{
    if (m_reply->error() != QNetworkReply::NoError) {
        Fail(cloud::DownloadFailureText(
            m_reply->error(), m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), m_reply->url()));
        return;
    }
    handleReadyRead();
    if (!m_reply)
        return;
    // Qt can take a connection that the server closed halfway through the body for the end of the body, and report
    // the cut transfer as finished without an error (seen on a busy machine). The announced length tells. (Qt drops
    // that header when it unpacks a compressed body, whose unpacked length it does not know.)
    if (!cloud::ArrivedWhole(*m_reply, m_received)) {
        Fail(tr("连接在文件传完之前断开（%1 / %2 字节）").arg(m_received).arg(cloud::AnnouncedLength(*m_reply)));
        return;
    }
    m_file.close();
    if (m_file.error() != QFile::NoError) {
        Fail(tr("无法写入文件：%1").arg(m_file.errorString()));
        return;
    }
    Finish(true, tr("下载完成"));
}

void U7FileDownloadWorker::handleTimeout()
{
    Q_EMIT downloadTimeout();
    Finish(false, tr("下载超时"));
}

void U7FileDownloadWorker::EndTransfer()
{
    if (QNetworkReply* reply = std::exchange(m_reply, nullptr)) {
        m_timer->stop();
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    m_file.close();
}

void U7FileDownloadWorker::Fail(const QString& reason)
{
    Finish(false, tr("下载错误: ") + reason);
}

void U7FileDownloadWorker::Finish(bool success, const QString& message)
{
    EndTransfer();
    Q_EMIT downloadFinished(success, m_url, message);
}
