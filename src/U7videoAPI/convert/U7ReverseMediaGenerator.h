#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>

/// Makes a reversed copy of a range of a video with the ffmpeg program.
class U7ReverseMediaGenerator {
public:
    struct Result {
        bool success = false;
        bool cancelled = false;
        QString outputPath;
        QString error;
    };

    using ProgressCallback = std::function<void(int percent)>;

    /// Where that reversal belongs: in the open draft's media folder, else in the temporary folder.
    static QString DefaultOutputPath(const QString& source, std::int64_t startMs, std::int64_t durationMs,
                                     bool withAudio);
    static bool IsValidOutput(const QString& path);

    /// Blocks until the copy is there, so call it on a worker thread; `progress` is called on that thread.
    /// A finished copy is reused, and the output path never holds an unfinished one.
    static Result Generate(const QString& source, std::int64_t startMs, std::int64_t durationMs, bool withAudio,
                           const QString& outputPath, const std::atomic<bool>* cancel = nullptr,
                           const ProgressCallback& progress = {});
};
