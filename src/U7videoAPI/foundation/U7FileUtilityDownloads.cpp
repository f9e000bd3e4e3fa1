#include "foundation/U7FileUtility.h"

#include "foundation/DirectoryUtility.h"
#include "foundation/PartialFile.h"
#include "foundation/U7DownloadThread.h"
#include "foundation/U7TempFileManager.h"

#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <map>
#include <mutex>

namespace U7FileUtility {
namespace {

constexpr int kImagePatienceMs = 300'000;
/// More than any compressed picture of a few thousand pixels a side needs (the cloud library's bound of a picture);
/// a longer body is a fault of the server's.
constexpr qint64 kMaxImageBytes = 32 * 1024 * 1024;
/// What Qt's network thread reads ahead of the reads here.
constexpr qint64 kImageReadAheadBytes = 1024 * 1024;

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

} // namespace

bool DownloadImage(const QString& pathOrUrl, QImage& image)
{
    if (pathOrUrl.isEmpty()) {
        qWarning("DownloadImage: URL is empty");
        return false;
    }
    if (IsLocalPath(pathOrUrl))
        return image.load(pathOrUrl);
    const QUrl url(pathOrUrl);
    if (!url.isValid()) {
        qWarning() << "DownloadImage: Invalid URL:" << pathOrUrl;
        return false;
    }

    QNetworkAccessManager network;
    network.setTransferTimeout(kImagePatienceMs);
    QNetworkReply* reply = network.get(QNetworkRequest(url));
    // Read as it comes and bounded, so that an endless body ends as a failure instead of filling the memory. The read
    // buffer is set again once the head has come, as Qt's network thread may not have begun the request before.
    QByteArray body;
    const auto bound = [reply] { reply->setReadBufferSize(kImageReadAheadBytes); };
    bound();
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, bound);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, &body] {
        body += reply->readAll();
        if (body.size() > kMaxImageBytes)
            reply->abort();
    });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    if (reply->error() != QNetworkReply::NoError) {
        qWarning() << "DownloadImage: Network error:" << reply->errorString() << "URL:" << pathOrUrl;
        return false;
    }
    body += reply->readAll();
    if (!reply->isFinished() || !image.loadFromData(body)) {
        qWarning() << "DownloadImage: Failed to load image from data, URL:" << pathOrUrl;
        return false;
    }
    return true;
}

bool DownloadFile(const QString& url, const QString& targetPath)
{
    PartialFile file(targetPath);
    bool downloaded = false;
    QEventLoop loop;
    U7DownloadThread download;
    QObject::connect(&download, &U7DownloadThread::downloadFinished, &loop, [&](bool success) {
        downloaded = success;
        loop.quit();
    });
    download.Download(url, file.Path());
    loop.exec();
    return downloaded && file.Commit();
}

QString ToLocalFile(const QString& pathOrUrl, QString& folder)
{
    if (IsLocalPath(pathOrUrl))
        return pathOrUrl;
    if (folder.isEmpty())
        folder = U7TempFileManager::GetInstance().GetTempDir("tolocalfile");
    DirectoryUtility::createDirectory(folder);

    static LocalCopies copies;
    const QString target = copies.PlaceFor(pathOrUrl, folder);
    return QFileInfo(target).isFile() || DownloadFile(pathOrUrl, target) ? target : pathOrUrl;
}

} // namespace U7FileUtility
