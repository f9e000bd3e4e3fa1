#pragma once

#include "beauty/BeautyGeometry.h"

#include <opencv2/core.hpp>

#include <array>
#include <cstdint>
#include <vector>

/// What the beauty retouch remembers of one clip between its frames, so that the models need not run on every one.
/// Owned by the engine and reached only under its lock.
namespace beauty {

/// The remap tables of the last mesh warp and the key of the point lists they were built from (0: none).
struct WarpCache {
    std::uint64_t key = 0;
    cv::Mat mapX;
    cv::Mat mapY;

    void Reset() { *this = WarpCache{}; }
};

/// One face followed from its detection to the next detection that finds any face.
struct FaceTrack {
    /// The detector's box, in pixels of the working picture.
    cv::Rect2f box;
    /// The detector's points: the two eyes, the nose tip and the two mouth corners.
    std::array<cv::Point2f, 5> points{};
    /// All at the origin until the landmark model has run once.
    Landmarks landmarks = Landmarks(kLandmarkCount);
    bool hasLandmarks = false;
    /// The face parser's classes over the aligned 512 x 512 crop, and the transform from that crop to the picture.
    cv::Mat parseLabels;
    cv::Mat parseToImage;
    int parseGeneration = 0;
    /// The skin and protection masks over the face's rectangle, and the key of what they were made from.
    std::uint64_t maskHash = 0;
    cv::Mat skinMask;
    cv::Mat protectMask;
};

/// The 17 body points of one person, in the common body order (nose, eyes, ears, shoulders, elbows, wrists, hips,
/// knees, ankles; left before right).
struct BodyPose {
    static constexpr int kPointCount = 17;
    std::array<cv::Point2f, kPointCount> points{};
    bool valid = false;
    cv::Rect personBox;
};

/// One clip's remembered detections and warps.
struct FrameCache {
    static constexpr std::size_t kMaxFaces = 3;

    int frameCounter = 0;
    cv::Size workingSize;
    std::vector<FaceTrack> faces;
    BodyPose body;
    std::uint64_t lastUse = 0;
    WarpCache faceWarp;
    WarpCache bodyWarp;
};

} // namespace beauty
