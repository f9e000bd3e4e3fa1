#pragma once

#include <QString>

#include <cstdint>

/// Copies a stretch of a file's sound into an AAC file. Blocks; may run on several threads at once.
class U7ExtractAudio {
public:
    /// The result is stereo at the source's sample rate, in the container that its name selects. A stretch that holds
    /// no sound gives a file without any. False when the source has no sound or the file was not written whole.
    static bool ExtractAudio(const QString& source, const QString& destination, std::int64_t startMs,
                             std::int64_t durationMs);
};
