/*
 * Passes hand-made model outputs to the beauty decoders and compares what they read with values
 * worked out by hand. Output wraps a shape and its flat values, so these tests need no model at
 * all. Another test checks the geometry of the aligned face crop, and the last one sends a
 * photograph through the real person detector, followed by a generated pose model.
 */
#include "BeautyFace.h"

#include "beauty/BeautyInference.h"
#include "beauty/U7BeautyRetouchEngine.h"
#include "support/EngineFaces.h"
#include "support/ModelServer.h"

#include <opencv2/imgproc.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace beauty;

U7OnnxOutput Output(std::vector<std::int64_t> shape, std::vector<float> values)
{
    U7OnnxOutput output;
    output.type = U7OnnxType::Float;
    output.shape = std::move(shape);
    output.values = std::move(values);
    return output;
}

TEST(BeautyInference, MeshOutputsAreReadAsPixelsOrFractionsOfTheCrop)
{
    // Small values are fractions of a crop 256 pixels wide, so 0.25 and 0.5 become 64 and 128; 100
    // and 30 are pixels already and stay. The layout follows from the number of values, two or
    // three for each point.
    const struct {
        std::size_t valuesPerPoint;
        float x, y; ///< Of every point.
        bool read;
        cv::Point2f expected;
    } cases[] = {
        {3, 0.25f, 0.5f, true, {64, 128}},
        {2, 0.25f, 0.5f, true, {64, 128}},
        {3, 100, 30, true, {100, 30}},
        {2, 100, 30, false, {}}, // one value short of 478 x 2
    };
    for (const auto& [perPoint, x, y, read, expected] : cases) {
        std::vector<float> values;
        for (int i = 0; i < kLandmarkCount; ++i) {
            values.push_back(x);
            values.push_back(y);
            // A third value that must neither shift the points after it nor count when telling
            // pixels from fractions.
            if (perPoint == 3)
                values.push_back(-7);
        }
        if (!read)
            values.pop_back();
        const auto count = static_cast<std::int64_t>(values.size());
        Landmarks points;
        EXPECT_EQ(DecodeFaceLandmarks(Output({1, count}, values), points), read);
        if (read) {
            ASSERT_EQ(points.size(), static_cast<std::size_t>(kLandmarkCount));
            EXPECT_EQ(points.front(), expected);
            EXPECT_EQ(points.back(), expected);
        }
    }
}

TEST(BeautyInference, ParsingOutputsInEitherLayoutGiveTheSameClassesAndTiesGoToTheLowerClass)
{
    constexpr int kClasses = 19, kSide = 128;
    std::vector<float> first(kClasses * kSide * kSide, 0), last(first.size(), 0);
    // Writes one score into both layouts: classes first, then rows and columns, or rows and
    // columns first with the classes innermost.
    const auto set = [&](int c, int y, int x, float score) {
        first[(c * kSide + y) * kSide + x] = score;
        last[(y * kSide + x) * kClasses + c] = score;
    };
    set(11, 5, 7, 3);
    set(18, 100, 2, 1);
    set(4, 60, 60, 2);
    set(9, 60, 60, 2);
    for (const cv::Mat& labels : {DecodeFaceParsing(Output({1, kClasses, kSide, kSide}, first)),
                                  DecodeFaceParsing(Output({1, kSide, kSide, kClasses}, last))}) {
        ASSERT_EQ(labels.size(), cv::Size(kSide, kSide));
        EXPECT_EQ(labels.at<std::uint8_t>(5, 7), 11);
        EXPECT_EQ(labels.at<std::uint8_t>(100, 2), 18);
        EXPECT_EQ(labels.at<std::uint8_t>(60, 60), 4);
        // Where all classes score 0 the tie goes to class 0.
        EXPECT_EQ(labels.at<std::uint8_t>(0, 0), 0);
    }
    // The number of values is right, but a shape of three dimensions is refused with an empty
    // matrix.
    EXPECT_TRUE(DecodeFaceParsing(Output({1, kClasses, kSide * kSide}, first)).empty());
}

TEST(BeautyInference, ThePersonIsTheMostConfidentBoxInsideThePicture)
{
    const cv::Size wide(832, 416);
    constexpr float kHalf = 0.5f;
    // At a scale of 0.5 letterbox pixels are doubled, so x from 100 to 200 becomes a box at 200 of
    // width 200. Equal scores go to the larger box, and a score of 0.39 is too low. A width of 4
    // gives 8 picture pixels, too narrow, while 4.5 gives 9 and passes. A box from 760 to 920 is
    // cut at the edge, 832, which leaves 72.
    const struct {
        std::vector<float> rows; ///< Of five values each, in letterbox pixels.
        bool found;
        cv::Rect box;
    } cases[] = {
        {{100, 50, 200, 150, 0.9f}, true, {200, 100, 200, 200}},
        {{10, 10, 50, 50, 0.8f, 100, 50, 200, 150, 0.8f}, true, {200, 100, 200, 200}},
        {{100, 50, 200, 150, 0.39f}, false, {}},
        {{100, 50, 104, 150, 0.9f}, false, {}},
        {{100, 50, 104.5f, 150, 0.9f}, true, {200, 100, 9, 200}},
        {{380, 50, 460, 150, 0.9f}, true, {760, 100, 72, 200}},
        // Beyond the picture's right edge altogether: nothing is left after clipping.
        {{420, 50, 480, 150, 0.9f}, false, {}},
    };
    for (const auto& [rows, found, expected] : cases) {
        SCOPED_TRACE(testing::PrintToString(rows));
        const auto count = static_cast<std::int64_t>(rows.size() / 5);
        // Starts with a recognisable value, because a failed decode must leave the caller's box as
        // it was.
        cv::Rect box(1, 2, 3, 4);
        EXPECT_EQ(DecodePersonBox(Output({1, count, 5}, rows), kHalf, wide, box), found);
        EXPECT_EQ(box, found ? expected : cv::Rect(1, 2, 3, 4));
    }
}

TEST(BeautyInference, BodyPointsComeFromTheFirstLargestBinOfEachAxis)
{
    const cv::Rect box(100, 40, 96, 128);
    const struct {
        std::vector<std::int64_t> xShape, yShape;
        int points, xBins, yBins;
    } cases[] = {
        {{1, 17, 384}, {1, 17, 512}, 17, 384, 512},
        {{17, 384}, {17, 512}, 17, 384, 512},
        {{1, 26, 100}, {1, 26, 50}, 26, 100, 50},
    };
    for (const auto& [xShape, yShape, points, xBins, yBins] : cases) {
        std::vector<float> xs(points * xBins, 0), ys(points * yBins, 0);
        for (int k = 0; k < points; ++k) {
            // Point k peaks at bin 2k across and 3k down, wrapped to the number of bins, so each
            // point has a result of its own to check.
            xs[k * xBins + (2 * k) % xBins] = 1;
            xs[k * xBins + (2 * k + 1) % xBins] = 1; // a later bin of the same score does not win
            ys[k * yBins + (3 * k) % yBins] = 1;
        }
        BodyPose pose;
        ASSERT_TRUE(DecodeBodyPose({Output(xShape, xs), Output(yShape, ys)}, box, pose));
        EXPECT_TRUE(pose.valid);
        for (int k = 0; k < BodyPose::kPointCount; ++k) {
            // A bin is half a pixel of an input of 192 x 256, whatever the number of bins. For k =
            // 5, bin 10 means 5 pixels, scaled by 96 / 192 to 2.5, so x is 102.5; bin 15 down
            // gives 7.5, then 3.75, so y is 43.75.
            EXPECT_FLOAT_EQ(pose.points[k].x, ((2 * k) % xBins) * 0.5f * 96 / 192 + 100);
            EXPECT_FLOAT_EQ(pose.points[k].y, ((3 * k) % yBins) * 0.5f * 128 / 256 + 40);
        }
    }
    BodyPose untouched;
    // One output where the two axes need two: the decoder answers false and leaves the pose
    // invalid.
    EXPECT_FALSE(DecodeBodyPose({Output({1, 17, 384}, std::vector<float>(17 * 384))}, box, untouched));
    EXPECT_FALSE(untouched.valid);
}

TEST(BeautyInference, AFaceIsCutUprightAroundItsEyes)
{
    cv::Mat picture(300, 300, CV_8UC3, cv::Scalar(0, 0, 0));
    FaceTrack face;
    face.box = {100, 100, 40, 40};
    // Eyes 3 pixels apart: the crop is 8 x 4.2 pixels wide, unless the box asks for more.
    face.points = {{{150, 150}, {153, 150}, {151.5f, 160}, {}, {}}};
    AlignedCrop crop = CropAlignedFace(picture, face, 256);
    // The box decides: 40 x 1.55 = 62 pixels is more than 8 x 4.2 = 33.6.
    EXPECT_NEAR(crop.toCrop.at<double>(0, 0), 256 / (40 * 1.55), 1e-6);
    face.box = {100, 100, 10, 10};
    crop = CropAlignedFace(picture, face, 256);
    // Now the box asks for only 15.5 pixels, so the least eye distance of 8 sets the width of
    // 33.6.
    EXPECT_NEAR(crop.toCrop.at<double>(0, 0), 256 / 33.6, 1e-6);

    // Upside down, the nose above the eyes: the crop turns it the right way up.
    face.points = {{{153, 150}, {150, 150}, {151.5f, 140}, {}, {}}};
    crop = CropAlignedFace(picture, face, 256);
    // The second row of the transform gives the y in the crop. The middle of the eyes must land on
    // 128, half of 256, and the nose further down.
    const auto* row = crop.toCrop.ptr<double>(1);
    const double eyesY = row[0] * 151.5 + row[1] * 150 + row[2];
    const double noseY = row[0] * 151.5 + row[1] * 140 + row[2];
    EXPECT_LT(eyesY, noseY);
    EXPECT_NEAR(eyesY, 128, 1e-6);
}

TEST(BeautyInference, TheRealPersonDetectorFindsThePhotographsPersonAndTheBodyPointsLieInItsBox)
{
    const QString detectorFile = test::SharedModelAs(U7BeautyRetouchEngine::kPersonDetectorFile);
    const QString photoFile = test::Astronaut();
    if (detectorFile.isEmpty() || photoFile.isEmpty())
        GTEST_SKIP() << "the real person detector or the photograph is not in the shared models folder beside the "
                        "source tree";
    ModelSlot detector, pose;
    ASSERT_TRUE(detector.session.Load(detectorFile, U7OnnxSessionOptions{}));
    // The generated pose model says nothing about real limbs, so further down its points are only
    // required to lie inside the box.
    ASSERT_TRUE(pose.session.Load(test::MakeStandInModel(U7BeautyRetouchEngine::kPoseFile), U7OnnxSessionOptions{}));
    // The photograph at (200, 100), 400 pixels wide, on a wider frame.
    const QImage frame = test::FaceFrame({900, 640}, {200, 100}, 400).image;
    // Wraps the pixels of the image without copying them, with its own line length. The const_cast
    // is needed because cv::Mat takes a mutable pointer; cvtColor only reads from it and writes to
    // the new picture.
    cv::Mat picture;
    cv::cvtColor(cv::Mat(frame.height(), frame.width(), CV_8UC4, const_cast<uchar*>(frame.constBits()),
                         static_cast<std::size_t>(frame.bytesPerLine())),
                 picture, cv::COLOR_RGBA2BGR);
    BodyPose found;
    ASSERT_TRUE(RunBodyPose(detector, pose, picture, found));
    // The person stands in the photograph from its top to its bottom edge, the face about (376, 198).
    const cv::Rect photo(200, 100, 400, 400);
    const cv::Rect& box = found.personBox;
    // The intersection equals the box only when the box lies wholly within the photograph.
    EXPECT_EQ(box & photo, box);
    EXPECT_TRUE(box.contains({376, 198})) << box;
    EXPECT_GT(box.height, photo.height * 0.8) << box;
    EXPECT_GT(box.width, photo.width / 2) << box;
    // In OpenCV a rectangle does not contain its right and lower edges, so a point exactly on one
    // of them would fail.
    for (const cv::Point2f& point : found.points)
        EXPECT_TRUE(cv::Rect2f(box).contains(point)) << point;
}

} // namespace
