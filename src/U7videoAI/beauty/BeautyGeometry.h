#pragma once

#include <opencv2/core.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <vector>

/// What every pass of the beauty retouch shares: the numbering of the face mesh, the landmark lists of its features,
/// and the small easing and limiting rules that keep each move soft and bounded. Plain functions on values.
namespace beauty {

/// The face mesh has this many points; the last ten are the irises.
inline constexpr int kLandmarkCount = 478;
/// Points of one face, in the mesh's order, in the pixels of the picture being worked on.
using Landmarks = std::vector<cv::Point2f>;
/// Landmark numbers; a number beyond the mesh is skipped wherever a list is read.
using IndexList = std::span<const int>;

namespace mesh {
inline constexpr int kForehead = 10; ///< Top of the face outline, on its centre line.
inline constexpr int kChin = 152;    ///< Bottom of the face outline.
inline constexpr int kNoseTip = 1;
inline constexpr int kNoseRoot = 168;
inline constexpr int kUpperInnerLip = 13;
inline constexpr int kLowerInnerLip = 14;
inline constexpr int kMouthCornerA = 61;
inline constexpr int kMouthCornerB = 291;
inline constexpr int kEyeAOuter = 33;
inline constexpr int kEyeAInner = 133;
inline constexpr int kEyeBOuter = 263;
inline constexpr int kEyeBInner = 362;

inline constexpr std::array kFaceOval = {10,  338, 297, 332, 284, 251, 389, 356, 454, 323, 361, 288,
                                         397, 365, 379, 378, 400, 377, 152, 148, 176, 149, 150, 136,
                                         172, 58,  132, 93,  234, 127, 162, 21,  54,  103, 67,  109};
inline constexpr std::array kEyeA = {33, 7, 163, 144, 145, 153, 154, 155, 133, 173, 157, 158, 159, 160, 161, 246};
inline constexpr std::array kEyeB = {263, 249, 390, 373, 374, 380, 381, 382, 362, 398, 384, 385, 386, 387, 388, 466};
inline constexpr std::array kIrisA = {468, 469, 470, 471, 472};
inline constexpr std::array kIrisB = {473, 474, 475, 476, 477};
inline constexpr std::array kLips = {61,  146, 91,  181, 84,  17,  314, 405, 321, 375, 291, 308, 324,
                                     318, 402, 317, 14,  87,  178, 88,  95,  185, 40,  39,  37,  0,
                                     267, 269, 270, 409, 415, 310, 311, 312, 13,  82,  81,  80,  191};
inline constexpr std::array kInnerLips = {78,  191, 80,  81,  82,  13, 312, 311, 310, 415,
                                          308, 324, 318, 402, 317, 14, 87,  178, 88,  95};
/// The outer lips as one closed outline: the lower lip from corner to corner, then the upper lip back.
inline constexpr std::array kOuterLipOutline = {61,  146, 91,  181, 84,  17, 314, 405, 321, 375,
                                                291, 409, 270, 269, 267, 0,  37,  39,  40,  185};
inline constexpr std::array kFoldA = {98, 97, 203, 206, 216, 212, 61};
inline constexpr std::array kFoldB = {327, 326, 423, 426, 436, 432, 291};
inline constexpr std::array kUnderEyeA = {33, 7, 163, 144, 145, 153, 154, 155, 133};
inline constexpr std::array kUnderEyeB = {263, 249, 390, 373, 374, 380, 381, 382, 362};
/// Each brow from its outer end (first) to its inner end (fifth) along the top, then back along the bottom.
inline constexpr std::array kBrowA = {70, 63, 105, 66, 107, 55, 65, 52, 53, 46};
inline constexpr std::array kBrowB = {300, 293, 334, 296, 336, 285, 295, 282, 283, 276};
inline constexpr int kBrowAOuter = 70;
inline constexpr int kBrowAInner = 107;
inline constexpr int kBrowBOuter = 300;
inline constexpr int kBrowBInner = 336;
} // namespace mesh

inline bool IsLandmark(int index)
{
    return index >= 0 && index < kLandmarkCount;
}

inline float Dot(cv::Point2f a, cv::Point2f b)
{
    return a.x * b.x + a.y * b.y;
}

inline float Length(cv::Point2f v)
{
    return std::sqrt(Dot(v, v));
}

inline float Clamp01(float value)
{
    return std::clamp(value, 0.0f, 1.0f);
}

/// The smooth ease 3k^2 - 2k^3 of k held to 0..1.
inline float Smoothstep(float k)
{
    k = Clamp01(k);
    return k * k * (3 - 2 * k);
}

/// 1 at distance 0, easing to 0 at `reach` and beyond.
inline float Falloff(float distance, float reach)
{
    return Smoothstep(1 - distance / reach);
}

/// 0 up to `inner`, easing to 1 over `ramp` beyond it: how freely a point may move near a feature that is kept.
inline float Guard(float distance, float inner, float ramp)
{
    return Smoothstep((distance - inner) / ramp);
}

/// The move shortened to `maxLength` when it is longer.
inline cv::Point2f Limit(cv::Point2f move, float maxLength)
{
    const float length = Length(move);
    return length > maxLength ? move * (maxLength / length) : move;
}

/// The mean of the listed landmarks that exist; the origin when none does.
inline cv::Point2f Mean(const Landmarks& points, IndexList list)
{
    cv::Point2f sum(0, 0);
    int count = 0;
    for (const int index : list) {
        if (!IsLandmark(index))
            continue;
        sum += points[static_cast<std::size_t>(index)];
        ++count;
    }
    return count > 0 ? sum * (1.0f / static_cast<float>(count)) : sum;
}

inline const cv::Point2f& At(const Landmarks& points, int index)
{
    return points[static_cast<std::size_t>(index)];
}

inline cv::Point2f& At(Landmarks& points, int index)
{
    return points[static_cast<std::size_t>(index)];
}

/// The unit normal to the left of `u`, turned so that it points against `down` (up the face).
inline cv::Point2f UpwardNormal(cv::Point2f u, cv::Point2f down)
{
    cv::Point2f normal(-u.y, u.x);
    return Dot(normal, down) > 0 ? -normal : normal;
}

/// The frame of a face: its axis from the top of the outline to the chin, and that axis's length as the size that
/// scales every move.
struct FaceFrame {
    cv::Point2f top;
    cv::Point2f down;   ///< Unit, pointing down the face.
    cv::Point2f normal; ///< (-down.y, down.x).
    float size = 1;

    static FaceFrame Of(const Landmarks& points)
    {
        FaceFrame frame;
        frame.top = At(points, mesh::kForehead);
        const cv::Point2f axis = At(points, mesh::kChin) - frame.top;
        frame.size = std::max(Length(axis), 1.0f);
        frame.down = axis * (1 / frame.size);
        frame.normal = {-frame.down.y, frame.down.x};
        return frame;
    }
};

} // namespace beauty
