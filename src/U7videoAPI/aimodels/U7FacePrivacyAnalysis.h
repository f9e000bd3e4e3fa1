#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

/// A face rectangle as fractions of the frame, from its top left corner. It may reach a little outside 0..1.
struct U7FaceBox {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    bool operator==(const U7FaceBox&) const = default;
};

/// One face of one frame, as the face detector found it.
struct U7FaceDetection {
    /// The box as fractions of the frame.
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;
    /// Five points (x, y) in pixels of the frame: the two eyes, the nose tip and the two mouth corners, in the
    /// detector's order.
    std::array<float, 10> landmarks{};
    float score = 0;
    int imageWidth = 0;
    int imageHeight = 0;
};

struct U7FacePrivacyTrackKey {
    /// Media time in ms.
    std::int64_t time = 0;
    U7FaceBox box;

    bool operator==(const U7FacePrivacyTrackKey&) const = default;
};

/// One face followed through a clip.
struct U7FacePrivacyTrack {
    int id = 0;
    /// RGBA, rows packed: `thumbnailWidth` x `thumbnailHeight` x 4 bytes.
    std::vector<std::uint8_t> thumbnail;
    int thumbnailWidth = 0;
    int thumbnailHeight = 0;
    /// In ascending time.
    std::vector<U7FacePrivacyTrackKey> keys;

    bool operator==(const U7FacePrivacyTrack&) const = default;
};

/// The faces found in one range of one media file.
struct U7FacePrivacyAnalysis {
    /// The `error` of an analysis that was cancelled, and of one that found no frame to look at.
    static constexpr const char* kCancelled = "cancelled";
    static constexpr const char* kNoFrames = "no_frames";

    bool ok = false;
    std::string error;
    std::vector<U7FacePrivacyTrack> tracks;
    /// Time between the frames looked at, in ms; 0 for a single picture.
    std::int64_t sampleInterval = 0;

    bool operator==(const U7FacePrivacyAnalysis&) const = default;
};
