#include "media/ThumbnailDiskCache.h"

#include "PlatformOpen.h"

#include "AtomicFile.h"
#include "foundation/DirectoryUtility.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDirIterator>
#include <QImageIOPlugin>
#include <QPluginLoader>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kJpegQuality = 70;
constexpr qint64 kMostBytes = qint64{1} << 30;
constexpr qint64 kBytesAfterPruning = kMostBytes / 2;
/// How a JPEG file begins, which every file that Write makes is.
constexpr char kJpegStart[] = "\xFF\xD8\xFF";
/// How it ends. The JPEG reader takes a file cut short for a whole one and fills in what is missing with grey, which
/// would then be shown, and kept, as the thumbnail.
constexpr char kJpegEnd[] = "\xFF\xD9";

/// Qt's own JPEG plug-in, loaded alone; null without it. QImageReader and QImageWriter load every image plug-in that
/// comes before the JPEG one in their folder, with the libraries of its format, even when they are told the format:
/// a plain film would map a dozen libraries that it never uses, TIFF and SVG among them.
QImageIOPlugin* JpegPlugin()
{
    static QImageIOPlugin* const plugin = [] {
        QPluginLoader loader("imageformats/qjpeg");
        QObject* const instance = loader.instance();
        // Qt's own loaders share this object and move it to the main thread, which only the thread it lives in may do.
        if (instance && QCoreApplication::instance())
            instance->moveToThread(QCoreApplication::instance()->thread());
        return qobject_cast<QImageIOPlugin*>(instance);
    }();
    return plugin;
}

/// The JPEG handler of that plug-in on the device, as QImageReader and QImageWriter would use it; null without it.
std::unique_ptr<QImageIOHandler> JpegHandler(QIODevice& device)
{
    QImageIOPlugin* const plugin = JpegPlugin();
    return std::unique_ptr<QImageIOHandler>(plugin ? plugin->create(&device, "jpeg") : nullptr);
}

/// A file in another format, which Write never makes, is still read by whichever plug-in Qt finds for it.
QImage ReadImage(QByteArray bytes)
{
    if (!bytes.startsWith(kJpegStart))
        return QImage::fromData(bytes);
    if (!bytes.endsWith(kJpegEnd))
        return {};
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const std::unique_ptr<QImageIOHandler> handler = JpegHandler(buffer);
    if (!handler)
        return QImage::fromData(bytes);
    QImage image;
    return handler->canRead() && handler->read(&image) ? image : QImage();
}

bool WriteJpeg(const QImage& image, QIODevice& file)
{
    const std::unique_ptr<QImageIOHandler> handler = JpegHandler(file);
    if (!handler)
        return image.save(&file, "JPEG", kJpegQuality);
    handler->setOption(QImageIOHandler::Quality, kJpegQuality);
    return handler->write(image);
}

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
    if (!platform::OpenForReading(file))
        return {};
    file.setFileTime(QDateTime::currentDateTimeUtc(), QFile::FileModificationTime);
    return ReadImage(file.readAll());
}

void ThumbnailDiskCache::Write(const ThumbnailKey& key, const QImage& image) const
{
    const QString path = DiskPath(key);
    if (DirectoryUtility::createDirectory(QFileInfo(path).path()))
        std::ignore = AtomicFile::Write(path, [&](QIODevice& file) { return WriteJpeg(image, file); });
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
