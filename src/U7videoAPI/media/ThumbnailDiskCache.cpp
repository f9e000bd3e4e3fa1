#include "media/ThumbnailDiskCache.h"

#include "foundation/AtomicFile.h"
#include "foundation/DirectoryUtility.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDirIterator>

#include <algorithm>
#include <vector>

namespace {

constexpr int kJpegQuality = 70;
constexpr qint64 kMostBytes = qint64{1} << 30;
constexpr qint64 kBytesAfterPruning = kMostBytes / 2;

} // namespace

std::size_t qHash(const ThumbnailKey& key, std::size_t seed)
{
    return qHashMulti(seed, key.mediaId, key.fileTime, key.height, key.timeMs);
}

ThumbnailDiskCache::ThumbnailDiskCache(QString folder) : m_folder(std::move(folder))
{
    DirectoryUtility::createDirectory(m_folder);
}

QImage ThumbnailDiskCache::Read(const ThumbnailKey& key) const
{
    QFile file(DiskPath(key));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    file.setFileTime(QDateTime::currentDateTimeUtc(), QFile::FileModificationTime);
    return QImage::fromData(file.readAll());
}

void ThumbnailDiskCache::Write(const ThumbnailKey& key, const QImage& image) const
{
    const QString path = DiskPath(key);
    if (DirectoryUtility::createDirectory(QFileInfo(path).path()))
        std::ignore = AtomicFile::Write(path, [&](QIODevice& file) { return image.save(&file, "JPEG", kJpegQuality); });
}

void ThumbnailDiskCache::Prune() const
{
    struct File {
        qint64 modified;
        qint64 size;
        QString path;
    };
    std::vector<File> files;
    qint64 total = 0;
    for (QDirIterator walk(m_folder, {"*.jpg"}, QDir::Files, QDirIterator::Subdirectories); walk.hasNext();) {
        const QFileInfo file = walk.nextFileInfo();
        files.push_back({file.lastModified().toMSecsSinceEpoch(), file.size(), file.filePath()});
        total += file.size();
    }
    if (total <= kMostBytes)
        return;
    std::ranges::sort(files, {}, &File::modified);
    for (auto file = files.begin(); file != files.end() && total > kBytesAfterPruning; ++file) {
        if (QFile::remove(file->path))
            total -= file->size;
    }
}

QString ThumbnailDiskCache::DiskPath(const ThumbnailKey& key) const
{
    const QString identity = key.mediaId + QString("|%1|%2|v2-fullframe").arg(key.fileTime).arg(key.height);
    const QString name = QCryptographicHash::hash(identity.toUtf8(), QCryptographicHash::Sha1).toHex();
    return m_folder + QString("/%1/%2_%3.jpg").arg(name.left(2), name).arg(key.timeMs);
}
