#pragma once

#include <QString>

#include <cstdint>
#include <stop_token>

/// Copies a stretch of a file's sound into an AAC file. Blocks; may run on several threads at once.
class U7ExtractAudio {
public:
    /// The result is stereo at the source's sample rate, in the container that its name selects. A stretch that holds
    /// no sound gives a file without any. False when the source has no sound or the file was not written whole. A stop
    /// asked for ends the copy between blocks of sound; then, as after any failure once the file was begun, there is
    /// no file left at `destination`.
    static bool ExtractAudio(const QString& source, const QString& destination, std::int64_t startMs,
                             std::int64_t durationMs, const std::stop_token& stop = {});
};
