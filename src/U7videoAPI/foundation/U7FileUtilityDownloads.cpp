#include "foundation/U7FileUtility.h"

#include "PlatformOpen.h"

#include "PartialFile.h"
#include "foundation/DirectoryUtility.h"
#include "foundation/DownloadWorker.h"
#include "foundation/U7TempFileManager.h"
#include "foundation/WorkQueue.h"

#include <QDebug>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QTemporaryFile>
#include <QThread>
#include <QUrl>

#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace U7FileUtility {
namespace {

/// Remembers which address each local copy stands for, so that two addresses with one file name get two files.
class LocalCopies {
public:
    /// The place of an address in a folder: the same on every call, and nobody else's.
    QString PlaceFor(const QString& url, const QString& folder)
    {
        const std::lock_guard lock(m_mutex);
        QString name = GetFileNameFromUrl(url);
        if (name.isEmpty() || name == "." || name == "..")
            name = "download";
        const QString extension = GetFileExtension(name);
        const QString stem = QDir(folder).absoluteFilePath(name.chopped(extension.size()));
        for (int number = 0;; ++number) {
            const QString path = stem + (number > 0 ? QString("(%1)").arg(number) : QString()) + extension;
            if (!m_urls.contains(path) && QFileInfo::exists(path))
                continue;
            if (m_urls.try_emplace(path, url).first->second == url)
                return path;
        }
    }

private:
    std::mutex m_mutex;
    std::map<QString, QString> m_urls; ///< By local path.
};

struct WorkerDownload {
    bool success = false;
    QString message; ///< For the user.
};

/// How often a wait looks whether its work queue has been told to end it.
constexpr std::chrono::milliseconds kAbortCheck(20);

/// Runs one download on a thread of its own and waits for its end without running events here: the worker's own
/// limits bound the wait, and on a work queue's thread so does the queue's abort of its running waits, which cancels
/// the download (its file is closed by then, and the caller's partial file goes as for any failure).
WorkerDownload DownloadOnWorker(const QString& url, const QString& savePath, DownloadKind kind)
{
    QThread thread;
    thread.setObjectName("FileDownload");
    std::unique_ptr<DownloadWorker> worker = DownloadWorker::Make();
    worker->moveToThread(&thread);
    std::promise<WorkerDownload> ended;
    QObject::connect(
        worker.get(), &DownloadWorker::downloadFinished, worker.get(),
        [&ended, reported = false](bool success, const QString&, const QString& message) mutable {
            if (!std::exchange(reported, true))
                ended.set_value({success, message});
        },
        Qt::DirectConnection);
    thread.start();
    QMetaObject::invokeMethod(
        worker.get(), [&, worker = worker.get()] { worker->startDownload(url, savePath, kind); }, Qt::QueuedConnection);
    std::future<WorkerDownload> end = ended.get_future();
    while (end.wait_for(kAbortCheck) != std::future_status::ready) {
        if (WorkQueue::RunningWaitsAborted()) {
            // Reported once the cancel has closed the file on the worker's thread.
            QMetaObject::invokeMethod(worker.get(), &DownloadWorker::cancelDownload, Qt::QueuedConnection);
            break;
        }
    }
    const WorkerDownload result = end.get();
    // The worker's timer and sockets can only be stopped on their own thread.
    worker.release()->deleteLater();
    thread.quit();
    thread.wait();
    return result;
}

} // namespace

bool DownloadImage(const QString& pathOrUrl, QImage& image)
{
    if (pathOrUrl.isEmpty()) {
        qWarning("DownloadImage: URL is empty");
        return false;
    }
    if (IsLocalPath(pathOrUrl)) {
        image = QImageReader(platform::OpenForReading(pathOrUrl).get()).read();
        return !image.isNull();
    }
    if (!QUrl(pathOrUrl).isValid()) {
        qWarning() << "DownloadImage: Invalid URL:" << ShownFile(pathOrUrl);
        return false;
    }
    // The picture passes through a file of its own, bounded, so that an endless body fails instead of filling memory.
    QTemporaryFile file(QDir(U7TempFileManager::GetInstance().GetTempDir("downloadimage")).filePath("XXXXXX"));
    if (!file.open()) {
        qWarning() << "DownloadImage: Network error:" << file.errorString() << "URL:" << ShownFile(pathOrUrl);
        return false;
    }
    file.close();
    const WorkerDownload download = DownloadOnWorker(pathOrUrl, file.fileName(), DownloadKind::Picture);
    if (!download.success) {
        qWarning() << "DownloadImage: Network error:" << download.message << "URL:" << ShownFile(pathOrUrl);
        return false;
    }
    // The download gives the path a file of its own, which the temporary file's handle does not see.
    QFile arrived(file.fileName());
    if (!platform::OpenForReading(arrived) || !image.loadFromData(arrived.readAll())) {
        qWarning() << "DownloadImage: Failed to load image from data, URL:" << ShownFile(pathOrUrl);
        return false;
    }
    return true;
}

bool DownloadFile(const QString& url, const QString& targetPath, DownloadKind kind, QString* failure)
{
    PartialFile file(targetPath);
    const WorkerDownload download = DownloadOnWorker(url, file.Path(), kind);
    if (download.success && file.Commit())
        return true;
    if (failure) {
        *failure = download.success ? QObject::tr("文件夹“%1”已不在原处").arg(QFileInfo(targetPath).absolutePath())
                                    : download.message;
    }
    return false;
}

QString ToLocalFile(const QString& pathOrUrl, QString& folder, DownloadKind kind, QString* failure)
{
    if (IsLocalPath(pathOrUrl))
        return pathOrUrl;
    if (folder.isEmpty())
        folder = U7TempFileManager::GetInstance().GetTempDir("tolocalfile");
    DirectoryUtility::createDirectory(folder);

    static LocalCopies copies;
    const QString target = copies.PlaceFor(pathOrUrl, folder);
    return QFileInfo(target).isFile() || DownloadFile(pathOrUrl, target, kind, failure) ? target : pathOrUrl;
}

} // namespace U7FileUtility
