#pragma once

#include "convert/StreamReencoder.h"

/// What compressing and converting have in common: every stream of a file goes through a `StreamReencoder` into the
/// container that the destination's suffix names. A failure leaves the destination as it was.
struct FileReencoder {
    VideoTuning tuneVideo;
    std::function<bool()> isCancelled;
    bool bestVideoStreamOnly = false;
    /// Refuses a file with a stream that FFmpeg cannot decode, instead of copying that stream.
    bool knownStreamsOnly = false;

    bool Run(const QString& source, const QString& destination) const;
};
