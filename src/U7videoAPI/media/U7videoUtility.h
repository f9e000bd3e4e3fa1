#pragma once

#include "clipmodel/U7Material.h"

#include <QString>

#include <cstdint>

class QImage;

/// Looks at a media file without building a clip. No state; any thread.
class U7videoUtility {
public:
    /// The coded size: a rotation is not applied.
    struct MediaInfo {
        int width = 0;
        int height = 0;
    };

    /// Whether the file exists and is named .mp4, .mov, .mp3, .avi, .flv or .wav.
    static bool IsValidMedia(const QString& path);
    /// Milliseconds of the first stream of that type, else of the first audio stream; 0 on any failure.
    static int GetMediaDuration(const QString& path, ResourceType type);
    /// `info` is written only on success.
    static bool GetMediaInfo(const QString& path, MediaInfo& info);
    /// Whether the first picture of a video, or the first sound of an audio file, decodes: a file may open and state
    /// its length and its tracks and yet hold nothing, as one whose samples are all empty does. Decodes one frame.
    static bool DecodesFirstFrame(const QString& path, ResourceType type);

    /// The first frame at its own size, and the video's length.
    static bool GetFrameData(const QString& path, std::int64_t& durationMs, QImage& image);
    /// The frame at a position. A positive `height` is the decoder's target size; `width` has no effect.
    static bool GetFrameData(const QString& path, std::int64_t positionMs, int width, int height, QImage& image);
};
