/*
 * Reshapes faces by moving their landmarks and warping the picture to follow. ApplyFaceDeformation
 * joins the surroundings of all faces into one region, pairs each landmark with its place after
 * MoveFaceLandmarks, and remaps the region once for all of them. The map is kept in the frame
 * cache and used again while the point pairs stay the same. Brow height is handled last, on the
 * warped pixels and with the moved landmarks.
 */
#include "beauty/BeautyMasks.h"
#include "beauty/BeautyPasses.h"

#include <opencv2/imgproc.hpp>

namespace beauty {

namespace {

using enum BeautyParam;

/// Below this a strength counts as none.
constexpr float kNone = 0.0001f;
/// No move of the contour goes further than this part of the face's length.
constexpr float kContourLimit = 0.038f;
/// A warp whose points all move less than half a pixel (squared) is not worth making.
constexpr float kMinSquaredMove = 0.25f;

// The middle of the scale is neutral: 50 gives 0, 75 gives 0.5 and 0 gives -1.
float TwoSided(const U7BeautyRetouchState& state, BeautyParam param)
{
    return static_cast<float>(std::clamp(state[param], 0, 100) - 50) / 50;
}

// Here 0 is neutral, and the result runs from 0 to 1.
float OneSided(const U7BeautyRetouchState& state, BeautyParam param)
{
    return static_cast<float>(std::clamp(state[param], 0, 100)) / 100;
}

/// How much of the full move a point may take near the eyes, mouth and nose (the features keep their shape).
struct FeatureGuard {
    cv::Point2f eyeA, eyeB, mouth, nose;
    float size;

    float At(cv::Point2f p) const
    {
        const auto guard = [&](cv::Point2f centre, float part) {
            return Guard(Length(p - centre), size * part * 0.25f, std::max(size * part * 0.9f, 1.0f));
        };
        // Each pair of constants adds up to 1, so a guard of 1 leaves the move whole and a guard
        // of 0 still lets part of it through: 0.38 by an eye, 0.55 by the mouth, 0.62 by the nose.
        const float weight = (guard(eyeA, 0.15f) * 0.62f + 0.38f) * (guard(eyeB, 0.15f) * 0.62f + 0.38f) *
                             (guard(mouth, 0.13f) * 0.45f + 0.55f) * (guard(nose, 0.1f) * 0.38f + 0.62f);
        return Clamp01(weight);
    }
};

void MoveContour(Landmarks& points, const FaceFrame& frame, float slim, float width, float chin, float forehead)
{
    // All points are read from this copy, so a point's move does not depend on which points were
    // moved before it.
    const Landmarks before = points;
    const FeatureGuard guard{Mean(before, mesh::kEyeA), Mean(before, mesh::kEyeB), Mean(before, mesh::kLips),
                             beauty::At(before, mesh::kNoseTip), frame.size};
    const cv::Point2f top = beauty::At(before, mesh::kForehead);
    const cv::Point2f bottom = beauty::At(before, mesh::kChin);
    for (std::size_t i = 0; i < before.size(); ++i) {
        const cv::Point2f p = before[i];
        const float weight = guard.At(p);
        const float down = Dot(p - top, frame.down);
        const float t = Clamp01(down / frame.size);
        // Leads from the point across to the face's centre line, so a positive factor narrows the
        // face and a negative one widens it. Points on the line get no sideways move.
        const cv::Point2f toward = (top + frame.down * down) - p;
        cv::Point2f move(0, 0);
        if (std::abs(slim) > kNone) {
            // Slimming sets in from 0.28 to 0.58 of the way down the face. Between 0.88 and 0.98
            // it drops to 45 %, so that the tip of the chin is not pinched.
            const float lower = Smoothstep((t - 0.28f) / 0.3f);
            const float tip = Smoothstep((t - 0.88f) / 0.1f);
            move += toward * ((1 - tip * 0.55f) * lower * slim * weight);
        }
        if (std::abs(width) > kNone) {
            // Width acts higher up: it rises from 0.04 to 0.18 of the way down and fades out
            // between 0.4 and 0.7.
            const float upper = Smoothstep((t - 0.04f) / 0.14f);
            const float fade = Smoothstep((t - 0.4f) / 0.3f);
            move += toward * ((1 - fade) * upper * width * weight);
        }
        if (std::abs(chin) > kNone)
            move += frame.down * (Falloff(Length(p - bottom), frame.size * 0.34f) * chin);
        if (std::abs(forehead) > kNone)
            move += frame.down * (Falloff(Length(p - top), frame.size * 0.3f) * -forehead);
        points[i] = p + Limit(move, frame.size * kContourLimit);
    }
}

/// The smallest rectangle holding both; an empty one gives way to the other.
cv::Rect Union(const cv::Rect& a, const cv::Rect& b)
{
    // The caller starts with an empty rectangle, so the first face's surroundings are taken as
    // they are and are not stretched to the origin.
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    return a | b;
}

} // namespace

// Adds the same eight points to both lists, which pins the corners and edge middles while the face
// moves. The caller adds them before any landmark and skips the first eight when it looks for the
// largest move, so their number and place matter.
void AddBorderAnchors(PointList& source, PointList& destination, int width, int height)
{
    const float right = std::max(static_cast<float>(width) - 2, 2.0f);
    const float bottom = std::max(static_cast<float>(height) - 2, 2.0f);
    const float middleX = (right + 1) / 2;
    const float middleY = (bottom + 1) / 2;
    const cv::Point2f anchors[] = {{1, 1},       {right, 1},       {right, bottom},   {1, bottom},
                                   {middleX, 1}, {right, middleY}, {middleX, bottom}, {1, middleY}};
    for (PointList* list : {&source, &destination})
        list->insert(list->end(), std::begin(anchors), std::end(anchors));
}

void MoveFaceLandmarks(Landmarks& points, const U7BeautyRetouchState& state)
{
    // Measured once, so all the steps below share the axis and size of the unmoved face, although
    // each takes the points as the step before left them.
    const FaceFrame frame = FaceFrame::Of(points);
    const float slim = TwoSided(state, SlimFace) * 0.2f * 0.34f;
    const float width = TwoSided(state, FaceWidth) * 0.2f * 0.3f;
    // Chin and forehead are in pixels, at most 6 and 5, whereas slimming and width are shares of
    // the distance to the centre line. The limit still applies: a face of size 100 moves by no
    // more than 3.8.
    const float chin = OneSided(state, Chin) * 0.5f * 12;
    const float forehead = OneSided(state, Forehead) * 0.5f * 10;
    if (std::abs(slim) > kNone || std::abs(width) > kNone || std::abs(chin) > kNone || std::abs(forehead) > kNone)
        MoveContour(points, frame, slim, width, chin, forehead);
    MoveNoseLandmarks(points, state, frame.down, frame.size);
    MoveEyeLandmarks(points, state, frame.down, frame.size, frame.normal);
    MoveMouthLandmarks(points, state, frame.down, frame.size);
    MoveBrowLandmarks(points, state, frame.down, frame.size);
}

void ApplyFaceDeformation(cv::Mat& image, FrameCache& cache, const U7BeautyRetouchState& state)
{
    const cv::Rect whole(0, 0, image.cols, image.rows);
    cv::Rect region;
    for (const FaceTrack& face : cache.faces) {
        if (!face.hasLandmarks)
            continue;
        const cv::Rect roi = FaceRoiFromLandmarks(face, image.cols, image.rows);
        // The margin gives the warp room to fade out around the face before the fixed border.
        const int margin = std::max(std::max(roi.width, roi.height) / 3, 48);
        region = Union(
            region, cv::Rect(roi.x - margin, roi.y - margin, roi.width + 2 * margin, roi.height + 2 * margin) & whole);
    }
    if (region.width < 9 || region.height < 9)
        return;

    const cv::Point2f corner(static_cast<float>(region.x), static_cast<float>(region.y));
    PointList source, destination;
    AddBorderAnchors(source, destination, region.width, region.height);
    // Holds pointers to the cached landmarks, so `cache.faces` must not be resized while this list
    // is in use.
    std::vector<std::pair<const Landmarks*, Landmarks>> moved;
    for (const FaceTrack& face : cache.faces) {
        if (!face.hasLandmarks)
            continue;
        Landmarks shifted = face.landmarks;
        MoveFaceLandmarks(shifted, state);
        for (std::size_t i = 0; i < shifted.size(); ++i) {
            source.push_back(face.landmarks[i] - corner);
            destination.push_back(shifted[i] - corner);
        }
        moved.emplace_back(&face.landmarks, std::move(shifted));
    }
    cv::Mat area = image(region);

    float largest = 0;
    for (std::size_t i = 8; i < source.size(); ++i) {
        const cv::Point2f step = destination[i] - source[i];
        largest = std::max(largest, Dot(step, step));
    }
    if (largest >= kMinSquaredMove) {
        const std::uint64_t key = HashWarpPoints(source, destination, area.cols, area.rows);
        // A stored map needs no mouth masks, so they are drawn only when a new one is made.
        if (WarpCacheMatches(cache.faceWarp, key, area.cols, area.rows)) {
            RemapCached(area, cache.faceWarp.mapX, cache.faceWarp.mapY);
        } else {
            cv::Mat oldMouth = cv::Mat::zeros(area.size(), CV_8UC1);
            cv::Mat newMouth = cv::Mat::zeros(area.size(), CV_8UC1);
            for (const auto& [before, after] : moved) {
                FillLandmarkPolygon(oldMouth, *before, corner, mesh::kInnerLips);
                FillLipsMask(newMouth, after, corner);
                // Filled on top of the lips so that the new mask holds the opening as well.
                FillLandmarkPolygon(newMouth, after, corner, mesh::kInnerLips);
            }
            if (!MaskHasPixels(oldMouth, 9)) {
                WarpWithCache(area, cache.faceWarp, source, destination);
            } else {
                // Grows the old opening by about 3 pixels on each side and the new mouth by about
                // 1.
                cv::dilate(oldMouth, oldMouth, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(7, 7)));
                cv::dilate(newMouth, newMouth, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(3, 3)));
                WarpWithCache(area, cache.faceWarp, source, destination, oldMouth, newMouth);
            }
        }
    }

    // Stands outside the test of the largest move, because brow height moves no landmarks and must
    // work when nothing else does.
    const float browHeight = TwoSided(state, BrowHeight);
    if (std::abs(browHeight) > kNone) {
        for (const auto& [before, after] : moved)
            MoveBrows(area, after, corner, browHeight);
    }
}

} // namespace beauty
