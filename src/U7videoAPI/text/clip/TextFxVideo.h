#pragma once

#include "foundation/ffmpeg/Scaler.h"
#include "foundation/ffmpeg/StreamDecoder.h"

#include <QImage>

#include <memory>

/// A short decorative video, read by frame number. It stays at its last frame, so playing forward needs no seeks.
/// Owned by U7TextFxMediaCache and used under its lock.
class TextFxVideo {
public:
    /// Null when the file holds no video that can be decoded.
    static std::unique_ptr<TextFxVideo> Open(const QString& path);

    QSize Size() const { return m_size; }
    int FrameCount() const { return m_frameCount; }
    double DurationSec() const { return m_durationSec; }

    /// RGBA8888. Where the video ends early this is its last picture; null when it has none at all.
    QImage Frame(int index);

private:
    explicit TextFxVideo(u7video::av::StreamDecoder decoder);

    std::int64_t TimestampOf(double index) const;

    u7video::av::StreamDecoder m_decoder;
    u7video::av::Scaler m_scaler;
    QSize m_size;
    int m_frameCount = 1;
    double m_durationSec = 0;
    int m_lastIndex = -1;
    QImage m_lastPicture;
};
