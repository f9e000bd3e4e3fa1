#pragma once

#include <QCache>
#include <QImage>
#include <QMutex>
#include <QString>

#include <memory>

/// The pictures and videos that text is decorated with: plates and the layers of text effects. A video keeps its
/// decoder, so playing forward decodes each frame once. The least recently used files are closed when the cache is
/// full. Safe to use from any thread.
class U7TextFxMediaCache {
public:
    static U7TextFxMediaCache& Instance();

    /// The picture size; false, with 0 x 0, for a file that cannot be read.
    bool Probe(const QString& path, int& width, int& height);
    /// Seconds; 0 for a still picture.
    double Duration(const QString& path);
    /// The frame that Sample() gives for a progress of 0..1, without decoding it.
    int FrameIndex(const QString& path, float progress);
    /// The frame at a progress of 0..1 as packed RGBA8888 with straight alpha. The image is the caller's to keep.
    /// On failure the image is null and the index -1.
    bool Sample(const QString& path, float progress, QImage& image, int& frameIndex);

private:
    struct Info;
    struct Media;

    U7TextFxMediaCache();
    ~U7TextFxMediaCache();

    Info InfoUnlocked(const QString& path);
    Media* OpenUnlocked(const QString& path);

    QMutex m_mutex;
    /// Outlives the open media, as every frame of every text asks for sizes. Failures are remembered here too.
    QCache<QString, Info> m_infos;
    QCache<QString, Media> m_open;
};
