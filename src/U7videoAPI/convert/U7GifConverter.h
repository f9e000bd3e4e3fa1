#pragma once

#include <QString>

#include <cstdint>
#include <functional>

/// Turns a range of a video into a looping GIF, one frame at a time, on the calling thread.
class U7GifConverter {
public:
    /// A size, end or duration that is not positive means the video's own.
    struct GifConvertSettings {
        int width = 0;
        int height = 0;
        std::int64_t startMs = 0;
        std::int64_t endMs = 0;
        std::int64_t outputDurationMs = 0; ///< The range is squeezed or stretched to this.
        int frameRate = 10;
    };

    /// A failure leaves no partial file.
    bool ConvertVideoToGif(const QString& source, const QString& destination, const GifConvertSettings& settings);

    std::function<bool()> isCancelled; ///< Asked before every frame, when set.
};
