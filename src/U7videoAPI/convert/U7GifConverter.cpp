/*
 * Samples a video at even steps of output time and writes the pictures as GIF frames. Settings are
 * first completed from the video's own size and length, since the range check and the speed both
 * depend on the completed values. The frames then go through `AtomicFile`, so the destination
 * changes only when encoding reports success.
 */
#include "convert/U7GifConverter.h"

#include "AtomicFile.h"
#include "convert/GifWriter.h"
#include "media/U7VideoContext.h"

#include <QDebug>

#include <algorithm>

namespace {

using Settings = U7GifConverter::GifConvertSettings;

/// With every default filled in.
Settings Resolved(Settings settings, const VideoParam& video)
{
    const auto fallBack = [](auto& value, auto otherwise) { value = value > 0 ? value : otherwise; };
    fallBack(settings.width, video.width);
    fallBack(settings.height, video.height);
    fallBack(settings.startMs, 0);
    fallBack(settings.endMs, video.durationMs);
    // Must come before the output duration is filled in, which is taken from the cut range: an end
    // of 12000 in a 10000 ms video counts as 10000.
    settings.endMs = std::min(settings.endMs, video.durationMs);
    fallBack(settings.outputDurationMs, settings.endMs - settings.startMs);
    fallBack(settings.frameRate, Settings{}.frameRate);
    return settings;
}

bool Fail(const char* message)
{
    qDebug("%s", message);
    return false;
}

bool EncodeGif(U7VideoContext& video, const Settings& settings, const std::function<bool()>& isCancelled,
               QIODevice& file)
{
    const QSize size(settings.width, settings.height);
    // GIF delays are in hundredths of a second, so 10 frames a second give 10; rates above 100
    // would give 0 and are raised to 1.
    GifWriter writer(file, size, std::max(1, 100 / settings.frameRate));
    if (!writer.Begin())
        return Fail("Failed to initialize GIF writer");

    const int intervalMs = std::max(1, 1000 / settings.frameRate);
    // A 10000 ms range shown in 5000 ms gives 2.0, so the frame at output time 100 comes from 200
    // ms after the start.
    const double speed =
        static_cast<double>(settings.endMs - settings.startMs) / static_cast<double>(settings.outputDurationMs);
    int written = 0;
    for (std::int64_t outputMs = 0; outputMs < settings.outputDurationMs; outputMs += intervalMs) {
        if (isCancelled && isCancelled())
            return false;
        const std::int64_t ms = settings.startMs + static_cast<std::int64_t>(static_cast<double>(outputMs) * speed);
        video.Play(ms);
        const QImage frame = video.CopyPlayFrame();
        if (frame.isNull()) {
            qDebug() << "Failed to get frame at time" << ms;
            // A picture that cannot be read is left out and does not end the conversion; only a
            // failed write does.
            continue;
        }
        if (!writer.WriteFrame(frame.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation))) {
            qDebug() << "Failed to write frame" << written;
            return false;
        }
        ++written;
    }
    return written > 0 ? writer.End() : Fail("No frames extracted");
}

} // namespace

bool U7GifConverter::ConvertVideoToGif(const QString& source, const QString& destination,
                                       const GifConvertSettings& settings)
{
    U7VideoContext video;
    if (!video.Initialize(source))
        return Fail("Failed to initialize video context");
    const Settings resolved = Resolved(settings, video.GetVideoParam());
    if (resolved.startMs >= resolved.endMs)
        return Fail("Invalid time range");
    return AtomicFile::Write(destination,
                             [&](QIODevice& file) { return EncodeGif(video, resolved, isCancelled, file); }) ||
           Fail("Failed to encode GIF");
}
