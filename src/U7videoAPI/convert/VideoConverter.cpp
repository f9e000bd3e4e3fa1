/*
 * Leaves the re-encoding to FileReencoder, with the source stream's stated bit rate for video and,
 * for .flv destinations, the best video stream only.
 */
#include "convert/VideoConverter.h"

#include "convert/FileReencoder.h"

bool VideoConverter::transcode(const QString& source, const QString& destination)
{
    const FileReencoder job{
        .tuneVideo = [](AVCodecContext& encoder, const auto&,
                        const AVStream& stream) { encoder.bit_rate = stream.codecpar->bit_rate; },
        .isCancelled = isCancelled,
        .bestVideoStreamOnly = destination.endsWith(".flv", Qt::CaseInsensitive),
        .knownStreamsOnly = true,
    };
    return job.Run(source, destination);
}
