/*
 * Turns the address of a demo into a local file and hands it to the requester's callback. Fetch
 * first drops the pending download, then looks for a file that is already there, and only then
 * queues a download. The queue's signals lead to Ended, which matches them by task id. A file
 * passes from m_pending to m_kept when it arrives or to m_dropped when it is cancelled, and the
 * destructor removes what those two hold.
 */
#include "shell/controls/VoiceDemoFetch.h"

#include "api/Downloads.h"
#include "clipmodel/CloudMediaManager.h"
#include "foundation/U7FileUtility.h"
#include "foundation/U7TempFileManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QUuid>

VoiceDemoFetch::VoiceDemoFetch(QObject* parent) : QObject(parent) {}

VoiceDemoFetch::~VoiceDemoFetch()
{
    // Drop comes first: it moves the pending file to m_dropped, whose files the second loop
    // removes.
    Drop();
    for (const QString& file : std::as_const(m_kept))
        QFile::remove(file);
    for (const QString& file : std::as_const(m_dropped))
        QFile::remove(file);
}

QString VoiceDemoFetch::Present(const QString& address) const
{
    // A kept file may have been deleted since; then the address is downloaded again and its entry
    // replaced.
    if (const QString kept = m_kept.value(address); !kept.isEmpty() && QFileInfo::exists(kept))
        return kept;
    if (const QUrl url(address); url.isLocalFile())
        return url.toLocalFile();
    // A copy in the cache of cloud media, or a local path as it stands.
    return CloudMediaManager::GetInstance().GetLocalFile(address);
}

void VoiceDemoFetch::Fetch(const QString& address, QObject* requester, Done done)
{
    // Even the same requester hears of its earlier request, with both strings empty.
    if (std::optional<Pending> earlier = Drop(); earlier && earlier->requester)
        earlier->done({}, {});
    // The callback runs before Fetch returns here, so a caller sets up its waiting state
    // beforehand.
    if (const QString present = Present(address); !present.isEmpty())
        return done(present, {});

    if (!m_downloads) {
        m_downloads = DownloadTaskManager::getInstance();
        // Queued: the queue's signals come from its own threads, and none may come before the task is recorded.
        connect(
            m_downloads, &DownloadTaskManager::taskFinished, this,
            [this](const QString& taskId) { Ended(taskId, true, {}); }, Qt::QueuedConnection);
        connect(
            m_downloads, &DownloadTaskManager::taskFailed, this,
            [this](const QString& taskId, const QString& failure) { Ended(taskId, false, failure); },
            Qt::QueuedConnection);
        connect(
            m_downloads, &DownloadTaskManager::taskCancelled, this,
            [this](const QString& taskId) { Ended(taskId, false, tr("下载已取消")); }, Qt::QueuedConnection);
    }
    // A new name each time keeps a cancelled download of the same address, which may still be
    // writing, off this one's file.
    const QString name =
        QUuid::createUuid().toString(QUuid::WithoutBraces) + '.' + U7FileUtility::GetFileSuffixFromUrl(address);
    const QString path = QDir(U7TempFileManager::GetInstance().GetTempDir("voiceDemos")).filePath(name);
    const QString taskId = m_downloads->addTask(address, path, DownloadKind::ResultSound);
    if (taskId.isEmpty())
        return done({}, tr("下载失败"));
    // The user waits for it: it goes ahead of downloads that nobody watches.
    m_downloads->startTask(taskId);
    m_pending = Pending{taskId, address, path, requester, std::move(done)};
}

void VoiceDemoFetch::Cancel(const QObject* requester)
{
    if (m_pending && m_pending->requester == requester)
        Drop();
}

void VoiceDemoFetch::Forget(const QString& address)
{
    // Only files downloaded here are deleted; a cached or local one is not in m_kept.
    if (const QString kept = m_kept.take(address); !kept.isEmpty())
        QFile::remove(kept);
}

bool VoiceDemoFetch::IsFetching(const QObject* requester) const
{
    return m_pending && m_pending->requester == requester;
}

std::optional<VoiceDemoFetch::Pending> VoiceDemoFetch::Drop()
{
    std::optional<Pending> pending = std::exchange(m_pending, std::nullopt);
    if (!pending)
        return pending;
    if (m_downloads)
        m_downloads->cancelTask(pending->taskId);
    // A download that ended just before it was cancelled has left its file; one that ends as it is cancelled leaves
    // its file when it reports, which Ended removes.
    QFile::remove(pending->path);
    m_dropped.insert(pending->taskId, pending->path);
    return pending;
}

void VoiceDemoFetch::Ended(const QString& taskId, bool fetched, const QString& failure)
{
    if (const QString dropped = m_dropped.take(taskId); !dropped.isEmpty())
        QFile::remove(dropped);
    if (!m_pending || m_pending->taskId != taskId)
        return;
    // Emptied before the callback, which may then start another Fetch without cancelling this one.
    Pending pending = *std::exchange(m_pending, std::nullopt);
    // Kept even if the requester is gone, so the next Fetch of the address finds it.
    if (fetched)
        m_kept.insert(pending.address, pending.path);
    if (pending.requester)
        pending.done(fetched ? pending.path : QString(), fetched             ? QString()
                                                         : failure.isEmpty() ? tr("下载失败")
                                                                             : failure);
}
