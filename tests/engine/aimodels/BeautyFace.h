#pragma once

#include "beauty/BeautyGeometry.h"

#include <opencv2/core.hpp>

namespace test {

/// The drawn face of tests/support/models/face_mesh.py, as fractions of the landmark model's crop.
const beauty::Landmarks& FaceMeshInCrop();
/// That face with its eyes `eyeDistance` pixels apart around `eyesMiddle`, upright.
beauty::Landmarks FaceAt(cv::Point2f eyesMiddle, float eyeDistance);
/// A picture of the face on a grey, lightly textured ground: skin, brows, eyes with irises, nose, folds, shadows under
/// the eyes, lips and a mouth open on its teeth. 8-bit BGR.
cv::Mat DrawFace(cv::Size size, const beauty::Landmarks& points);

} // namespace test
