#include "transport/FileDownload.h"

#include "transport/HttpExchange.h"
#include "transport/HttpKit.h"

#include <QFile>
#include <QNetworkAccessManager>

using cloud::HttpExchange;
using cloud::HttpOutcome;

namespace {

constexpr std::chrono::minutes kSilenceLimit(5);

} // namespace

FileDownload::FileDownload(QObject* parent) : QObject(parent), m_networkManager(cloud::NewDirectManager(this)) {}

void FileDownload::startDownload(const QString& url, const QString& savePath)
{
    cancelDownload();
    m_url = url;
    auto file = std::make_unique<QFile>(savePath);
    if (!file->open(QIODevice::WriteOnly)) {
        Q_EMIT downloadFinished(false, url, tr("无法创建文件: ") + savePath);
        return;
    }
    m_exchange = new HttpExchange(m_networkManager->get(cloud::MakeRequest(QUrl(url))));
    m_exchange->LimitSilence(kSilenceLimit);
    m_exchange->StreamTo(std::move(file), HttpExchange::PartialFile::Keep);
    connect(m_exchange, &HttpExchange::downloadProgress, this, &FileDownload::progressChanged);
    connect(m_exchange, &HttpExchange::finished, this, &FileDownload::handleDownloadFinished);
    Q_EMIT downloadStarted();
}

void FileDownload::cancelDownload()
{
    if (const auto exchange = std::exchange(m_exchange, nullptr)) {
        exchange->Abandon();
        Q_EMIT downloadFinished(false, m_url, tr("下载已取消"));
    }
}

void FileDownload::handleDownloadFinished(const HttpOutcome& outcome)
{
    m_exchange.clear();
    const QString url = m_url;
    switch (outcome.kind) {
    case HttpOutcome::Success: Q_EMIT downloadFinished(true, url, tr("下载完成")); break;
    case HttpOutcome::Failed: Q_EMIT downloadFinished(false, url, tr("下载错误: ") + outcome.errorText); break;
    case HttpOutcome::Timeout:
        Q_EMIT downloadTimeout();
        Q_EMIT downloadFinished(false, url, tr("下载超时"));
        break;
    }
}
