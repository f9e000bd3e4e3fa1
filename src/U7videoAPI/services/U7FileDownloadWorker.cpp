/*
 * Fulfils the DownloadWorker calls by handing them to one FileDownload, whose signals it relays as
 * its own. The first startDownload makes that object and later ones reuse it. Until then
 * cancelDownload does nothing and EndedAtClose answers false.
 */
#include "services/U7FileDownloadWorker.h"

#include "transport/FileDownload.h"

U7FileDownloadWorker::U7FileDownloadWorker(std::chrono::milliseconds inactivityLimit)
    : m_inactivityLimit(inactivityLimit)
{
}

U7FileDownloadWorker::~U7FileDownloadWorker()
{
    // A download that still runs ends without a report: nobody is left to hear it.
    if (m_download)
        m_download->disconnect(this);
}

void U7FileDownloadWorker::ensureDownload()
{
    // Connecting a second time would relay each report twice, so the object and its connections
    // are made together, once.
    if (m_download)
        return;
    m_download = new FileDownload(this, m_inactivityLimit);
    connect(m_download, &FileDownload::downloadStarted, this, &DownloadWorker::downloadStarted);
    connect(m_download, &FileDownload::downloadTimeout, this, &DownloadWorker::downloadTimeout);
    connect(m_download, &FileDownload::downloadFinished, this, &DownloadWorker::downloadFinished);
    connect(m_download, &FileDownload::progressChanged, this, &DownloadWorker::progressChanged);
}

void U7FileDownloadWorker::startDownload(const QString& url, const QString& savePath, DownloadKind kind)
{
    // Has to come first, as m_download is null until the first start.
    ensureDownload();
    m_download->startDownload(url, savePath, kind);
}

bool U7FileDownloadWorker::EndedAtClose() const
{
    return m_download && m_download->EndedAtClose();
}

QString U7FileDownloadWorker::CutText() const
{
    return cloud::DownloadCutText();
}

void U7FileDownloadWorker::cancelDownload()
{
    if (m_download)
        m_download->cancelDownload();
}
