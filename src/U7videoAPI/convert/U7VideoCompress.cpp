/*
 * Hands `FileReencoder` a callback that lowers the video encoder's bit rate and sets its key frame
 * distance, each only when its setting is positive.
 */
#include "convert/U7VideoCompress.h"

#include "convert/FileReencoder.h"

#include <algorithm>

namespace av = u7video::av;

namespace {

constexpr std::int64_t kLowestBitrate = 5000;

/// The stream's own, else the whole file's.
std::int64_t SourceBitrate(const av::FormatInput& input, const AVStream& stream)
{
    if (stream.codecpar->bit_rate > 0)
        return stream.codecpar->bit_rate;
    if (input->bit_rate > 0)
        return input->bit_rate;
    const std::int64_t durationMs = input.DurationMs(stream);
    // Bytes times 8000 over milliseconds gives bits per second: 1,000,000 bytes in 10,000 ms are
    // 800,000.
    return durationMs > 0 ? av_rescale(avio_size(input->pb), 8000, durationMs) : 0;
}

} // namespace

U7VideoCompress::U7VideoCompress(const QString& source, const QString& destination)
    : sourcePath(source), destinationPath(destination)
{
}

bool U7VideoCompress::Compress()
{
    const auto tuneVideo = [this](AVCodecContext& encoder, const av::FormatInput& input, const AVStream& stream) {
        // An unknown source rate is 0 and ends at the floor, as does 20,000 divided by 10.
        if (bitrateDivisor > 0)
            encoder.bit_rate = std::max(kLowestBitrate, SourceBitrate(input, stream) / bitrateDivisor);
        if (keyFrameInterval > 0)
            encoder.gop_size = keyFrameInterval;
    };
    return FileReencoder{tuneVideo, isCancelled}.Run(sourcePath, destinationPath);
}
