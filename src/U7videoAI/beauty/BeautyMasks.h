#pragma once

#include "beauty/BeautyCache.h"

#include <opencv2/core.hpp>

#include <vector>

/// Masks drawn from face landmarks and the small picture operations that the beauty passes share. Masks are 8-bit,
/// one channel, 0 outside and up to 255 inside; pictures are 8-bit BGR. `origin` is subtracted from every landmark,
/// for drawing into a part of a picture that starts there.
namespace beauty {

/// The listed landmarks, less the origin, rounded to whole pixels; numbers beyond the mesh are skipped.
std::vector<cv::Point> RoundedPoints(const Landmarks& points, cv::Point2f origin, IndexList list);

void FillLandmarkHull(cv::Mat& mask, const Landmarks& points, cv::Point2f origin, IndexList list);
void FillLandmarkPolygon(cv::Mat& mask, const Landmarks& points, cv::Point2f origin, IndexList list);
void FillLipsMask(cv::Mat& mask, const Landmarks& points, cv::Point2f origin);
/// The polygon through the listed landmarks, softened.
cv::Mat SoftPolygonMask(cv::Size size, const Landmarks& points, IndexList list);
/// The band that the listed contour sweeps when moved `distance` pixels along the unit `direction`, softened.
cv::Mat SweptLandmarkMask(cv::Size size, const Landmarks& points, IndexList list, cv::Point2f direction,
                          float distance);
/// The teeth-coloured pixels inside the mouth mask.
cv::Mat TeethMask(const cv::Mat& image, const cv::Mat& mouthMask);
bool MaskHasPixels(const cv::Mat& mask, int count);
/// Brightens, in place, the pixels under the mask that are darker than their surroundings: lines and shadows.
void LiftDarkDetails(cv::Mat& image, const cv::Mat& mask, float strength);
/// The rectangle a face's passes work in: its outline (or its detector box before it has landmarks) with a margin,
/// inside the picture.
cv::Rect FaceRoiFromLandmarks(const FaceTrack& face, int width, int height);

/// Blends `source` into `destination` where the mask is set, scaled by `strength` (0..1).
void BlendByMask(cv::Mat& destination, const cv::Mat& source, const cv::Mat& mask, float strength);
/// Lightens the masked pixels by up to `gain` x 255 steps of lightness; with a divisor above 0 also takes a part of
/// that from their yellow.
void BrightenInLab(cv::Mat& image, const cv::Mat& mask, float gain, int yellowDivisor);
/// A smooth copy, made at a fraction of the size and enlarged again.
cv::Mat LowPassCopy(const cv::Mat& image, int factor);
/// A soft stroke along the listed landmarks.
cv::Mat StrokeMask(cv::Size size, const Landmarks& points, IndexList list, int thickness);
/// The largest of several masks, pixel by pixel.
cv::Mat MaxOf(const cv::Mat& a, const cv::Mat& b);

} // namespace beauty
