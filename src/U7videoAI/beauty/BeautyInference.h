#pragma once

#include "beauty/BeautyCache.h"
#include "onnx/U7OnnxSession.h"

#include <opencv2/core.hpp>

#include <cstdint>
#include <vector>

/// The model runs of the beauty retouch: the face mesh and the face parser on an aligned crop of each face, and the
/// person detector and body pose on the working picture. Pictures are 8-bit BGR. Every run reports failure by its
/// result, never by an exception, and leaves what it would have written as it was.
namespace beauty {

/// One loaded model and the shape of its first input as the model declares it (free dimensions 0 or less).
struct ModelSlot {
    U7OnnxSession session;
    std::vector<std::int64_t> firstInputShape;

    bool Ready() const { return session.IsLoaded() && !session.Inputs().empty() && !session.Outputs().empty(); }
};

/// An upright square crop of `side` x `side` pixels around a face's eyes, and the transforms between it and the
/// picture.
struct AlignedCrop {
    cv::Mat image;
    cv::Mat toCrop;  ///< 2 x 3, picture to crop.
    cv::Mat toImage; ///< 2 x 3, crop to picture.
};

/// The 2 x 3 transform that turns the picture by `angle` degrees about `centre`, scales `sourceSide` to `outputSide`
/// and puts the centre in the middle of the output.
cv::Mat FaceAlignMatrix(cv::Point2f centre, double angle, double sourceSide, int outputSide);
AlignedCrop CropAlignedFace(const cv::Mat& image, const FaceTrack& face, int side);
/// The channels of a float picture one after the other.
void MatToPlanar(const cv::Mat& image, std::vector<float>& planes);

/// The 478 mesh points of the face in a 256 x 256 crop, in crop pixels.
bool RunFaceLandmarks(ModelSlot& slot, const cv::Mat& crop, Landmarks& points);
/// The parser's class of each pixel of a 512 x 512 crop, at the model's output size; empty on failure.
cv::Mat RunFaceParsing(ModelSlot& slot, const cv::Mat& crop);
/// The most confident person of the picture and their 17 body points. A failed detection leaves `pose` as it was; a
/// failed pose after a good detection keeps only the new person box.
bool RunBodyPose(ModelSlot& detector, ModelSlot& poseModel, const cv::Mat& image, BodyPose& pose);

// How each model's output is read.
bool DecodeFaceLandmarks(const U7OnnxOutput& mesh, Landmarks& points);
cv::Mat DecodeFaceParsing(const U7OnnxOutput& scores);
/// The best person of the detector's rows (in letterbox pixels, `scale` of the picture), clipped to the picture.
bool DecodePersonBox(const U7OnnxOutput& rows, float scale, cv::Size image, cv::Rect& box);
/// The body points in the person box from the pose model's x and y bins.
bool DecodeBodyPose(const std::vector<U7OnnxOutput>& outputs, const cv::Rect& box, BodyPose& pose);

} // namespace beauty
