/*
 * Runs a download worker on a thread of its own: requests reach it as queued calls, and its
 * signals are passed on as this object's. The thread starts with the first download.
 */
#include "foundation/U7DownloadThread.h"

#include "foundation/DownloadWorker.h"

U7DownloadThread::U7DownloadThread(QObject* parent) : QObject(parent), m_worker(DownloadWorker::Make())
{
    m_worker->moveToThread(&m_thread);
    connect(m_worker.get(), &DownloadWorker::downloadFinished, this, &U7DownloadThread::downloadFinished);
    connect(m_worker.get(), &DownloadWorker::progressChanged, this, &U7DownloadThread::progressChanged);
}

U7DownloadThread::~U7DownloadThread()
{
    if (!m_thread.isRunning())
        return;
    // The worker's timer and sockets can only be stopped on their own thread.
    m_worker.release()->deleteLater();
    // The thread still carries out the pending deletion as it finishes; waiting keeps `m_thread`
    // from being destroyed while it runs.
    m_thread.quit();
    m_thread.wait();
}

void U7DownloadThread::Download(const QString& url, const QString& savePath, DownloadKind kind)
{
    // Does nothing when the thread runs already.
    m_thread.start();
    QMetaObject::invokeMethod(
        m_worker.get(), [worker = m_worker.get(), url, savePath, kind] { worker->startDownload(url, savePath, kind); },
        Qt::QueuedConnection);
}

void U7DownloadThread::Cancel()
{
    QMetaObject::invokeMethod(m_worker.get(), &DownloadWorker::cancelDownload, Qt::QueuedConnection);
}
