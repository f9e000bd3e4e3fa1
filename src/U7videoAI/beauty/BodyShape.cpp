/*
 * Reshapes a body by moving its key points and warping the picture to follow them.
 * ApplyBodyReshape takes the points from the frame cache, has MoveBodyKeypoints compute their
 * targets, and warps the smallest suitable part of the picture. Between searches, the cached
 * points serve several frames, so the shape is computed from slightly older positions.
 */
#include "beauty/BeautyPasses.h"

#include <cmath>

namespace beauty {

namespace {

using enum BeautyParam;

// Body points by their place in the body order.
constexpr int kNose = 0;
constexpr int kLastHeadPoint = 4;
// The loops below run over ranges of these numbers, so points lying between two named ones move as
// well.
constexpr int kLeftShoulder = 5;
constexpr int kRightShoulder = 6;
constexpr int kLeftHip = 11;
constexpr int kRightHip = 12;
constexpr int kLeftKnee = 13;
constexpr int kLastPoint = 16;

/// The pose is found again on this many frames of a clip.
constexpr int kPoseCadence = 6;

// Values outside 0 to 100 are clamped, so 150 acts as 1.
float Amount(const U7BeautyRetouchState& state, BeautyParam param)
{
    return static_cast<float>(std::clamp(state[param], 0, 100)) / 100;
}

} // namespace

void MoveBodyKeypoints(std::array<cv::Point2f, BodyPose::kPointCount>& points, const U7BeautyRetouchState& state)
{
    // Taken before any point moves. Slimming pulls both shoulders evenly towards this centre, so
    // it still holds when the head is scaled around it.
    const cv::Point2f shoulders = (points[kLeftShoulder] + points[kRightShoulder]) * 0.5f;
    if (state[BodySlim] > 0) {
        const float pull = Amount(state, BodySlim) * 0.18f;
        // Only x changes: at full slimming, a point 50 pixels from the centre moves 9 closer.
        for (int i = kLeftShoulder; i <= kRightHip; ++i)
            points[i].x += pull * (shoulders.x - points[i].x);
    }
    if (state[LongLeg] > 0) {
        const float hips = (points[kLeftHip].y + points[kRightHip].y) / 2;
        const float stretch = Amount(state, LongLeg) * 0.12f;
        // Stretches downwards from the hips, which stay in place: at full value, a knee 200 pixels
        // below them drops by 24.
        for (int i = kLeftKnee; i <= kLastPoint; ++i)
            points[i].y += stretch * (points[i].y - hips);
    }
    if (state[SmallHead] > 0) {
        const float scale = 1 - Amount(state, SmallHead) * 0.18f;
        for (int i = kNose; i <= kLastHeadPoint; ++i)
            points[i] = (points[i] - shoulders) * scale + shoulders;
    }
}

void ApplyBodyReshape(cv::Mat& image, FrameCache& cache, int frameIndex, const U7BeautyRetouchState& state,
                      const BodyPoseRunner& findPose)
{
    // The result is not needed: a failed search leaves the earlier body, and `valid` decides below
    // whether there is one to use.
    if (frameIndex % kPoseCadence == 0 || !cache.body.valid)
        findPose(image, cache.body);
    if (!cache.body.valid)
        return;
    const std::array<cv::Point2f, BodyPose::kPointCount> source = cache.body.points;
    std::array<cv::Point2f, BodyPose::kPointCount> destination = source;
    MoveBodyKeypoints(destination, state);

    float largest = 0;
    float left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
    bool outside = false;
    const auto w = static_cast<float>(image.cols), h = static_cast<float>(image.rows);
    for (std::size_t i = 0; i < source.size(); ++i) {
        const cv::Point2f step = destination[i] - source[i];
        // These are squared lengths, so the limit of 0.25 below means half a pixel. If no point
        // moves that far, the warp is skipped.
        largest = std::max(largest, Dot(step, step));
        for (const cv::Point2f& p : {source[i], destination[i]}) {
            left = std::min(left, p.x);
            top = std::min(top, p.y);
            right = std::max(right, p.x);
            bottom = std::max(bottom, p.y);
            outside = outside || p.x < -2 || p.y < -2 || p.x > w + 2 || p.y > h + 2;
        }
    }
    if (largest < 0.25f)
        return;
    const float boxWidth = std::max(right - left, 1.0f), boxHeight = std::max(bottom - top, 1.0f);
    // The margin gives the warp room to fade out: a body 100 pixels wide gets 64 on each side, not
    // 35.
    const float marginX = std::max(boxWidth * 0.35f, 64.0f), marginY = std::max(boxHeight * 0.35f, 64.0f);
    const cv::Rect box =
        cv::Rect(static_cast<int>(std::floor(left - marginX)), static_cast<int>(std::floor(top - marginY)),
                 static_cast<int>(std::ceil(2 * marginX + boxWidth)),
                 static_cast<int>(std::ceil(2 * marginY + boxHeight))) &
        cv::Rect(0, 0, image.cols, image.rows);
    // The whole picture is warped when the body reaches over 2 pixels beyond it, when the clipped
    // box is too thin, or when the box covers 85 % of the picture anyway.
    const bool whole = outside || box.width <= 7 || box.height <= 7 ||
                       static_cast<double>(box.area()) >= 0.85 * image.cols * image.rows;
    const cv::Rect area = whole ? cv::Rect(0, 0, image.cols, image.rows) : box;
    const cv::Point2f corner(static_cast<float>(area.x), static_cast<float>(area.y));

    PointList from, to;
    // The anchors are equal in both lists, which pins the border so that the warped part still
    // meets the picture around it.
    AddBorderAnchors(from, to, area.width, area.height);
    for (std::size_t i = 0; i < source.size(); ++i) {
        // Both lists must stay paired by position and count from the corner of `area`, because the
        // warp sees only that part.
        from.push_back(source[i] - corner);
        to.push_back(destination[i] - corner);
    }
    cv::Mat region = image(area);
    WarpWithCache(region, cache.bodyWarp, from, to);
}

} // namespace beauty
