/*
 * Loads a plate's picture or video and finds the frame to show at a moment of the clip. The
 * setters keep a path only if its file is usable, and the display methods then choose by source.
 * Pictures are played by clip time, whereas videos are looked up in the shared media cache by a
 * progress value that VideoProgress() derives from the play mode.
 */
#include "text/TextPlate.h"

#include "text/U7TextFxMediaCache.h"

#include <algorithm>
#include <cmath>

namespace {

void MakeLumaAlpha(QImage& rgba)
{
    // Expects four bytes per pixel in the order R, G, B, A. The weights add up to 256, so after
    // the shift white gives 255 and pure green 149.
    for (int y = 0; y < rgba.height(); ++y) {
        uchar* pixel = rgba.scanLine(y);
        for (int x = 0; x < rgba.width(); ++x, pixel += 4)
            pixel[3] = static_cast<uchar>((pixel[0] * 77 + pixel[1] * 150 + pixel[2] * 29) >> 8);
    }
}

QSize VideoSize(const QString& path)
{
    // A new QSize is -1 by -1 and counts as empty until a size is written.
    QSize size;
    U7TextFxMediaCache::Instance().Probe(path, size.rwidth(), size.rheight());
    return size;
}

} // namespace

TextPlate::TextPlate(const PropertyIds& ids, TextBackgroundSource initialSource)
    : source(initialSource),
      alpha(ids.alpha, 100),
      radius(ids.radius, 0),
      width(ids.width, 0),
      height(ids.height, 0),
      offsetX(ids.offsetX, 0),
      offsetY(ids.offsetY, 0)
{
}

bool TextPlate::SetImage(const QString& path)
{
    const bool loaded = m_image.Load(path);
    // Both paths change together, and a failed load empties both, so LoadChangedMedia() does not
    // try the same file again.
    texture = m_loadedTexture = loaded ? path : QString();
    return loaded;
}

bool TextPlate::SetVideo(const QString& path)
{
    const bool usable = path.isEmpty() || !VideoSize(path).isEmpty();
    video = usable ? path : QString();
    return usable;
}

void TextPlate::LoadChangedMedia()
{
    if (texture != m_loadedTexture)
        SetImage(texture);
    SetVideo(video); // Only a lookup, once the media cache knows the file.
}

TextBackgroundSource TextPlate::InferredSource() const
{
    if (!video.isEmpty())
        return TextBackgroundSource::Video;
    return texture.isEmpty() ? TextBackgroundSource::Color : TextBackgroundSource::Image;
}

QSize TextPlate::MediaSize() const
{
    if (ShowsVideo())
        return VideoSize(video);
    return ShowsImage() ? QSize(m_image.GetWidth(), m_image.GetHeight()) : QSize();
}

std::optional<float> TextPlate::KeptAspect() const
{
    const QSize size = tileType == TextureTileType::KeepAspect ? MediaSize() : QSize();
    // Also keeps a zero width out of the division. Media of 1920 by 1080 give 0.5625.
    if (size.isEmpty())
        return std::nullopt;
    return static_cast<float>(size.height()) / static_cast<float>(size.width());
}

QImage TextPlate::ImageAt(const Moment& moment) const
{
    if (ShowsImage())
        return m_image.Play(std::max<std::int64_t>(moment.clipTimeMs, 0));
    QImage frame;
    int index = 0;
    // Sample() fills `frame` as part of the condition, so it has to come before the lumaAlpha
    // test.
    if (ShowsVideo() && U7TextFxMediaCache::Instance().Sample(video, VideoProgress(moment), frame, index) && lumaAlpha)
        MakeLumaAlpha(frame);
    return frame;
}

std::optional<int> TextPlate::FrameIndexAt(const Moment& moment) const
{
    // Time and progress are derived just as in ImageAt(); if they differed, the index would not
    // match the picture shown.
    if (ShowsVideo())
        return U7TextFxMediaCache::Instance().FrameIndex(video, VideoProgress(moment));
    if (ShowsImage() && m_image.IsAnimated())
        return m_image.FrameIndexAt(std::max<std::int64_t>(moment.clipTimeMs, 0));
    return std::nullopt;
}

float TextPlate::VideoProgress(const Moment& moment) const
{
    const auto timeMs = static_cast<double>(std::max<std::int64_t>(moment.clipTimeMs, 0));
    if (playMode == TextBackgroundVideoPlayMode::Stretch) {
        const auto durationMs = static_cast<double>(moment.clipDurationMs);
        // 2500 ms into a clip of 10000 ms gives 0.25; past the clip's end the progress stays at 1.
        return durationMs > 0 ? static_cast<float>(std::min(timeMs / durationMs, 1.0)) : 0;
    }
    const double cycleSec = U7TextFxMediaCache::Instance().Duration(video);
    // The duration is in seconds: 7500 ms into a 3 s video leaves 1.5 s of the current round, a
    // progress of 0.5.
    return cycleSec > 0.001 ? static_cast<float>(std::fmod(timeMs / 1000, cycleSec) / cycleSec) : 0;
}

float TextPlate::WidthFactor(OptionalFrame frame) const
{
    return static_cast<float>(ValueAt(width, frame)) / 100 + 1;
}

float TextPlate::HeightFactor(OptionalFrame frame) const
{
    return static_cast<float>(ValueAt(height, frame)) / 100 + 1;
}
