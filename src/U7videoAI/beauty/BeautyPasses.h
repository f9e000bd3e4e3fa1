#pragma once

#include "aimodels/U7BeautyRetouchState.h"
#include "beauty/BeautyCache.h"
#include "beauty/MeshWarp.h"

#include <opencv2/core.hpp>

#include <functional>

/// The passes of the beauty retouch, each over the 8-bit BGR working picture and the landmarks found in it. They run
/// one after the other under the engine's lock and report nothing: what they cannot do for a frame they leave out.
namespace beauty {

/// Skin, colour, teeth, fold, eye-bag, sharpness and eye retouch of one face, inside its rectangle. Keeps the face's
/// masks for the next frame.
void ApplyColorPass(cv::Mat& image, FaceTrack& face, const U7BeautyRetouchState& state);
/// The face's parser classes over `roi`, or empty without them.
cv::Mat ParseLabelsToRoi(const FaceTrack& face, const cv::Rect& roi, const cv::Mat& image);

/// Lifts (strength above 0) or lowers both brows by up to 4.2 % of the face's length, refilling where they were with
/// skin. The eyes never change.
void MoveBrows(cv::Mat& region, const Landmarks& points, cv::Point2f origin, float strength);

/// The same eight points on the border of a width x height area, added to both lists: they hold the border in place.
void AddBorderAnchors(PointList& source, PointList& destination, int width, int height);
/// Where the face's landmarks go for the shape values of the state: contour, nose, eyes, mouth, brows.
void MoveFaceLandmarks(Landmarks& points, const U7BeautyRetouchState& state);
void MoveNoseLandmarks(Landmarks& points, const U7BeautyRetouchState& state, cv::Point2f down, float size);
void MoveEyeLandmarks(Landmarks& points, const U7BeautyRetouchState& state, cv::Point2f down, float size,
                      cv::Point2f normal);
void MoveMouthLandmarks(Landmarks& points, const U7BeautyRetouchState& state, cv::Point2f down, float size);
void MoveBrowLandmarks(Landmarks& points, const U7BeautyRetouchState& state, cv::Point2f down, float size);
/// Reshapes every face that has landmarks with one mesh warp, then moves the brows.
void ApplyFaceDeformation(cv::Mat& image, FrameCache& cache, const U7BeautyRetouchState& state);

/// Finds the person of a picture and their body points; false when it cannot.
using BodyPoseRunner = std::function<bool(const cv::Mat& image, BodyPose& pose)>;
void MoveBodyKeypoints(std::array<cv::Point2f, BodyPose::kPointCount>& points, const U7BeautyRetouchState& state);
/// Slims, lengthens and shrinks the head of one body. Finds the body again on every sixth frame of the clip (and
/// while none is known) through `findPose`.
void ApplyBodyReshape(cv::Mat& image, FrameCache& cache, int frameIndex, const U7BeautyRetouchState& state,
                      const BodyPoseRunner& findPose);

} // namespace beauty
