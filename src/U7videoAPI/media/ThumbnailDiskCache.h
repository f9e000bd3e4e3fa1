#pragma once

#include <QImage>
#include <QString>

/// Names one thumbnail. The file time makes the thumbnails of a changed file unreachable.
struct ThumbnailKey {
    QString mediaId;
    qint64 fileTime = 0;
    int height = 0;
    qint64 timeMs = 0;

    bool operator==(const ThumbnailKey&) const = default;
};

std::size_t qHash(const ThumbnailKey& key, std::size_t seed = 0);

/// Thumbnails as JPEG files that survive restarts. Every failure just means a miss.
class ThumbnailDiskCache {
public:
    explicit ThumbnailDiskCache(QString folder);

    /// Null on a miss; a hit counts as a use.
    QImage Read(const ThumbnailKey& key) const;
    void Write(const ThumbnailKey& key, const QImage& image) const;
    /// When the files exceed 1 GiB, deletes the least recently used down to half of that.
    void Prune() const;

private:
    QString DiskPath(const ThumbnailKey& key) const;

    QString m_folder;
};
