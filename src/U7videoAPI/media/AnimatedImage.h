#pragma once

#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QFile;
class QImageReader;

/// The frames of one picture file, still or animated, in RGBA8888. A small animation is decoded once and kept; a large
/// one is decoded again as it plays. Used by one thread at a time.
class AnimatedImage {
public:
    /// Null when the file cannot be read. A frame without a delay of its own lasts `fallbackDelayMs`.
    static std::unique_ptr<AnimatedImage> Open(const QString& path, int fallbackDelayMs = 0);
    ~AnimatedImage();

    /// True for a format without frames, such as PNG or JPEG.
    bool IsStill() const { return m_still; }
    int FrameCount() const { return static_cast<int>(m_frameEnds.size()); }
    /// Of the first frame.
    QSize Size() const { return m_size; }
    /// One loop, in ms.
    std::int64_t Length() const { return m_frameEnds.back(); }

    /// The frame whose span holds that time of the loop; the first before time 0 and when no frame has a span.
    int FrameIndexAt(std::int64_t ms) const;
    /// An index beyond the last frame gives the last frame.
    QImage Frame(int index);

private:
    explicit AnimatedImage(QString path);
    bool Scan(int fallbackDelayMs);
    void Rewind();
    QImage ReadNext();

    QString m_path;
    bool m_still = true;
    QSize m_size;
    std::vector<std::int64_t> m_frameEnds;
    /// Every frame, or none when they are too many to keep.
    std::vector<QImage> m_frames;

    /// What `m_reader` reads from, which outlives it.
    std::unique_ptr<QFile> m_file;
    std::unique_ptr<QImageReader> m_reader;
    QImage m_lastRead;
    int m_lastReadIndex = -1;
};
