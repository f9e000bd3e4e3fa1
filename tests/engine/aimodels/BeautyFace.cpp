/*
 * Paints an artificial face from landmark points, so that beauty code can be tried without a
 * photograph. A Python script supplies the mesh once, FaceAt scales and moves it into a picture,
 * and DrawFace paints the parts over one another from the ground up to the teeth. Colours are in
 * BGR order. The noise starts from a fixed seed, so the same size and points give the same
 * picture.
 */
#include "BeautyFace.h"

#include "beauty/BeautyMasks.h"
#include "support/Program.h"
#include "support/Sandbox.h"

#include <opencv2/imgproc.hpp>

#include <QTextStream>

#include <gtest/gtest.h>

namespace test {

using namespace beauty;

namespace {

beauty::Landmarks ReadMesh()
{
    // The option -B keeps Python from writing bytecode files into the source tree.
    const Finished printed = Run({PythonProgram(), "-B", SourcePath("tests/support/models/face_mesh.py")});
    if (!printed.succeeded)
        qFatal("the face mesh could not be drawn");
    Landmarks points;
    QTextStream stream(printed.output);
    // Stops at kLandmarkCount points and ignores any further output. Too few points end the whole
    // process, as the index lists would otherwise reach beyond the mesh.
    while (points.size() < static_cast<std::size_t>(kLandmarkCount) && !stream.atEnd()) {
        float x = 0, y = 0;
        stream >> x >> y;
        points.emplace_back(x, y);
    }
    if (points.size() != static_cast<std::size_t>(kLandmarkCount))
        qFatal("the face mesh has the wrong number of points");
    return points;
}

void Fill(cv::Mat& picture, const Landmarks& points, IndexList list, const cv::Scalar& colour)
{
    const std::vector<cv::Point> outline = RoundedPoints(points, {0, 0}, list);
    cv::fillPoly(picture, std::vector{outline}, colour, cv::LINE_AA);
}

// Leaves the line open, unlike Fill, whose polygon closes itself.
void Stroke(cv::Mat& picture, const Landmarks& points, IndexList list, const cv::Scalar& colour, int thickness)
{
    const std::vector<cv::Point> line = RoundedPoints(points, {0, 0}, list);
    cv::polylines(picture, std::vector{line}, false, colour, thickness, cv::LINE_AA);
}

} // namespace

const Landmarks& FaceMeshInCrop()
{
    // The script runs on the first call only, and the reference stays valid until the process
    // ends.
    static const Landmarks mesh = ReadMesh();
    return mesh;
}

Landmarks FaceAt(cv::Point2f eyesMiddle, float eyeDistance)
{
    // The crop is 4.2 eye distances wide. With eyes 50 pixels apart it measures 210, so the mesh
    // point (0.6, 0.5) lands 21 pixels right of the middle between the eyes.
    const float side = eyeDistance * 4.2f;
    Landmarks points = FaceMeshInCrop();
    for (cv::Point2f& p : points)
        p = eyesMiddle + (p - cv::Point2f(0.5f, 0.5f)) * side;
    return points;
}

cv::Mat DrawFace(cv::Size size, const Landmarks& points)
{
    cv::Mat picture(size, CV_8UC3, cv::Scalar(90, 100, 110));
    // A fixed texture, so that smoothing and sharpening have detail to act on.
    cv::Mat grain(size, CV_8UC3);
    cv::RNG noise(7);
    // The upper bound is exclusive, so up to 23 is added to each channel.
    noise.fill(grain, cv::RNG::UNIFORM, 0, 24);
    picture += grain;

    Fill(picture, points, mesh::kFaceOval, cv::Scalar(120, 150, 200));
    cv::Mat skinGrain(size, CV_8UC3);
    noise.fill(skinGrain, cv::RNG::UNIFORM, 0, 16);
    cv::Mat face = cv::Mat::zeros(size, CV_8UC1);
    FillLandmarkPolygon(face, points, {0, 0}, mesh::kFaceOval);
    // The mask limits this second grain to the face; the ground keeps only the first.
    cv::subtract(picture, skinGrain, picture, face);

    // One part in 200 of the width but never below 2: a picture 800 pixels wide gets lines of 4, a
    // small one still shows its folds.
    const int line = std::max(2, cvRound(size.width / 200.0));
    Stroke(picture, points, mesh::kFoldA, cv::Scalar(85, 105, 150), line);
    Stroke(picture, points, mesh::kFoldB, cv::Scalar(85, 105, 150), line);
    Stroke(picture, points, mesh::kUnderEyeA, cv::Scalar(95, 115, 160), 2 * line);
    Stroke(picture, points, mesh::kUnderEyeB, cv::Scalar(95, 115, 160), 2 * line);
    Fill(picture, points, mesh::kBrowA, cv::Scalar(40, 45, 55));
    Fill(picture, points, mesh::kBrowB, cv::Scalar(40, 45, 55));
    for (const auto& [eye, iris] : {std::pair{IndexList(mesh::kEyeA), IndexList(mesh::kIrisA)},
                                    std::pair{IndexList(mesh::kEyeB), IndexList(mesh::kIrisB)}}) {
        Fill(picture, points, eye, cv::Scalar(215, 225, 230));
        // The first index of an iris list is its centre and the second a point on its rim, so
        // their distance is the radius.
        const cv::Point2f middle = At(points, iris[0]);
        const float radius = Length(At(points, iris[1]) - middle);
        cv::circle(picture, middle, cvRound(radius), cv::Scalar(60, 80, 110), cv::FILLED, cv::LINE_AA);
    }
    constexpr std::array kRidge = {168, 6, 197, 195, 5, 4, 1};
    Stroke(picture, points, kRidge, cv::Scalar(100, 130, 180), line);
    constexpr std::array kNostrils = {64, 98, 97, 2, 326, 327, 294};
    Stroke(picture, points, kNostrils, cv::Scalar(80, 100, 140), line);
    Fill(picture, points, mesh::kOuterLipOutline, cv::Scalar(90, 80, 190));
    Fill(picture, points, mesh::kInnerLips, cv::Scalar(40, 30, 70));
    // The teeth: a band across the open mouth, a little yellow.
    cv::Mat mouth = cv::Mat::zeros(size, CV_8UC1);
    FillLandmarkPolygon(mouth, points, {0, 0}, mesh::kInnerLips);
    // Shrinks the mouth by about a pixel, so a dark rim of the inner lips stays visible around the
    // teeth.
    cv::erode(mouth, mouth, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(3, 3)));
    picture.setTo(cv::Scalar(185, 215, 225), mouth);
    return picture;
}

} // namespace test
