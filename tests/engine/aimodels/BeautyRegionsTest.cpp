#include "beauty/BeautyInference.h"
#include "beauty/U7BeautyRetouchEngine.h"
#include "faces/U7FacePrivacyEngine.h"
#include "support/EngineFaces.h"
#include "support/ModelServer.h"
#include "support/Sandbox.h"

#include <opencv2/imgproc.hpp>

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <optional>

namespace {

using namespace beauty;
using Engine = U7BeautyRetouchEngine;
using enum BeautyParam;

/// The parts of the photograph that the sliders name or must leave alone, drawn from the face mesh of the real
/// landmark model.
enum class Region { Eyes, Mouth, Outline, Chin, Skin, Rims, Around, Background, Count };
constexpr const char* kRegionNames[] = {"eyes", "mouth", "outline",         "chin",
                                        "skin", "rims",  "around the face", "background"};
constexpr auto kRegionCount = static_cast<std::size_t>(Region::Count);
using Regions = std::array<cv::Mat, kRegionCount>;
using Figures = std::array<double, kRegionCount>;

cv::Mat ToBgr(const QImage& rgba)
{
    cv::Mat bgr;
    cv::cvtColor(cv::Mat(rgba.height(), rgba.width(), CV_8UC4, const_cast<uchar*>(rgba.constBits()),
                         static_cast<std::size_t>(rgba.bytesPerLine())),
                 bgr, cv::COLOR_RGBA2BGR);
    return bgr;
}

struct DetectedFace {
    FaceTrack face;
    Landmarks landmarks;
};

/// The photograph's face as the detector finds it and as the real landmark model then sees it in the crop that the
/// retouch cuts around it, whatever model the retouch itself has.
std::optional<DetectedFace> DetectAndMesh(const QImage& photo)
{
    U7FacePrivacyEngine& detector = U7FacePrivacyEngine::Instance();
    if (!detector.EnsureLoaded(nullptr))
        return std::nullopt;
    const auto found =
        detector.DetectRgba(photo.constBits(), photo.width(), photo.height(), static_cast<int>(photo.bytesPerLine()));
    if (found.size() != 1)
        return std::nullopt;
    DetectedFace result;
    FaceTrack& face = result.face;
    const auto w = static_cast<float>(photo.width()), h = static_cast<float>(photo.height());
    face.box = {found[0].x * w, found[0].y * h, found[0].w * w, found[0].h * h};
    for (std::size_t i = 0; i < face.points.size(); ++i)
        face.points[i] = {found[0].landmarks[2 * i], found[0].landmarks[2 * i + 1]};
    ModelSlot slot;
    if (!slot.session.Load(test::SharedModelAs(Engine::kLandmarkerFile), U7OnnxSessionOptions{}))
        return std::nullopt;
    slot.firstInputShape = slot.session.Inputs().front().shape;
    const AlignedCrop crop = CropAlignedFace(ToBgr(photo), face, 256);
    if (!RunFaceLandmarks(slot, crop.image, result.landmarks))
        return std::nullopt;
    cv::transform(result.landmarks, result.landmarks, crop.toImage);
    return result;
}

std::optional<Landmarks> RealLandmarks(const QImage& photo)
{
    const std::optional<DetectedFace> found = DetectAndMesh(photo);
    return found ? std::optional(found->landmarks) : std::nullopt;
}

cv::Mat Hull(cv::Size size, const Landmarks& points, IndexList list)
{
    std::vector<cv::Point> corners;
    for (const int index : list)
        corners.emplace_back(cvRound(At(points, index).x), cvRound(At(points, index).y));
    std::vector<cv::Point> hull;
    cv::convexHull(corners, hull);
    cv::Mat mask = cv::Mat::zeros(size, CV_8UC1);
    cv::fillConvexPoly(mask, hull, 255);
    return mask;
}

cv::Mat Grown(const cv::Mat& mask, float by, int operation = cv::MORPH_DILATE)
{
    const int side = 2 * std::max(1, cvRound(by)) + 1;
    cv::Mat grown;
    cv::morphologyEx(mask, grown, operation, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(side, side)));
    return grown;
}

cv::Mat Without(cv::Mat mask, const cv::Mat& other)
{
    mask.setTo(0, other);
    return mask;
}

Regions RegionsOf(cv::Size size, const Landmarks& points)
{
    const float face = Length(At(points, mesh::kChin) - At(points, mesh::kForehead));
    std::vector<cv::Point> outline;
    for (const int index : mesh::kFaceOval)
        outline.emplace_back(cvRound(At(points, index).x), cvRound(At(points, index).y));
    cv::Mat oval = cv::Mat::zeros(size, CV_8UC1);
    cv::fillPoly(oval, std::vector{outline}, 255);

    const cv::Mat eyeOutlines = Hull(size, points, mesh::kEyeA) | Hull(size, points, mesh::kEyeB);
    const cv::Mat lips = Hull(size, points, mesh::kLips);
    const cv::Mat eyes = Grown(eyeOutlines, face * 0.02f);
    cv::Mat chin = cv::Mat::zeros(size, CV_8UC1);
    cv::circle(chin, At(points, mesh::kChin), cvRound(face * 0.1f), 255, cv::FILLED);
    // Both sides of the jaw between the cheekbones and the chin, which a narrower face draws in.
    cv::Mat jaw = cv::Mat::zeros(size, CV_8UC1);
    for (const int index : {361, 288, 397, 365, 379, 132, 58, 172, 136, 150})
        cv::circle(jaw, At(points, index), cvRound(face * 0.05f), 255, cv::FILLED);
    // The cheeks and the forehead: inside the outline, away from its edge and from the eyes, brows, nose and mouth.
    const cv::Mat features = Grown(Hull(size, points, mesh::kBrowA) | Hull(size, points, mesh::kBrowB) | lips |
                                       Hull(size, points, std::array{168, 98, 327, 2}),
                                   face * 0.04f) |
                             Grown(eyes, face * 0.03f);
    const cv::Mat skin = Without(Grown(oval, face * 0.08f, cv::MORPH_ERODE), features);
    // The skin just around the eyes and lips, where a retouch that stops at them shows its edge.
    const cv::Mat rims = Without(Grown(eyeOutlines | lips, face * 0.07f), Grown(eyeOutlines | lips, face * 0.01f));
    const cv::Mat around = Without(Grown(oval, face * 0.15f), Grown(oval, face * 0.03f));
    // Far enough from the face that no reshaping reaches it.
    cv::Mat background;
    cv::bitwise_not(Grown(oval, face * 0.45f), background);
    return {eyes, Hull(size, points, mesh::kInnerLips), Without(jaw, chin), chin, skin, rims, around, background};
}

/// The mean difference of the pictures' channels over each region; with `signedGrey`, the mean change of brightness.
Figures Differences(const cv::Mat& before, const cv::Mat& after, const Regions& regions, bool signedGrey = false)
{
    cv::Mat difference;
    if (signedGrey) {
        cv::Mat greyBefore, greyAfter;
        cv::cvtColor(before, greyBefore, cv::COLOR_BGR2GRAY);
        cv::cvtColor(after, greyAfter, cv::COLOR_BGR2GRAY);
        cv::subtract(greyAfter, greyBefore, difference, cv::noArray(), CV_32F);
    } else {
        cv::absdiff(before, after, difference);
    }
    Figures figures{};
    for (std::size_t r = 0; r < kRegionCount; ++r) {
        const cv::Scalar mean = cv::mean(difference, regions[r]);
        figures[r] = signedGrey ? mean[0] : (mean[0] + mean[1] + mean[2]) / 3;
    }
    return figures;
}

std::string Text(const Figures& figures)
{
    std::string text;
    for (std::size_t r = 0; r < kRegionCount; ++r)
        text += std::string(kRegionNames[r]) + " " + QString::number(figures[r], 'f', 2).toStdString() + ", ";
    text.resize(text.size() - 2);
    return text;
}

void Save(const cv::Mat& bgr, const QString& path)
{
    cv::Mat rgb;
    cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
    QImage(rgb.data, rgb.cols, rgb.rows, static_cast<qsizetype>(rgb.step), QImage::Format_RGB888).save(path);
}

/// The face before, after and their difference four times stronger, side by side and three times as large.
void SaveComparison(const cv::Mat& before, const cv::Mat& after, const cv::Rect& face, const QString& path)
{
    cv::Mat difference;
    cv::absdiff(before(face), after(face), difference);
    difference *= 4;
    cv::Mat row;
    cv::hconcat(std::vector{before(face).clone(), after(face).clone(), difference}, row);
    cv::resize(row, row, {}, 3, 3, cv::INTER_NEAREST);
    Save(row, path);
}

/// A size of the face as the landmark model reads it from a picture.
using FaceMeasure = std::function<float(const Landmarks&)>;

float EyeArea(const Landmarks& points)
{
    const cv::Size picture(1024, 1024);
    return static_cast<float>(cv::countNonZero(Hull(picture, points, mesh::kEyeA)) +
                              cv::countNonZero(Hull(picture, points, mesh::kEyeB)));
}

float JawWidth(const Landmarks& points)
{
    return Length(At(points, 172) - At(points, 397));
}

float ChinBelowTheNose(const Landmarks& points)
{
    return Length(At(points, mesh::kChin) - At(points, mesh::kNoseTip));
}

struct SliderCase {
    BeautyParam param;
    Region changes;
    double atLeast; ///< Mean difference in the region it names.
    std::vector<Region> keeps;
    /// Regions whose mean brightness stays within a level: a retouch of texture that drew the eyes, lips or hair
    /// into the skin beside them darkened it, and left the skin at their edges a light rim.
    std::vector<Region> keepsTone = {};
    /// What the landmark model, run again on the retouched picture, finds grown (a factor above 1: at least that
    /// much) or shrunk (below 1: at most that much).
    FaceMeasure measure = {};
    float factor = 1;
};

TEST(BeautyRegions, TheRealFaceMeshLiesOnTheDetectedFace)
{
    VELDRA_INSTALL_FACE_MODELS();
    if (test::SharedModelAs(Engine::kLandmarkerFile).isEmpty())
        GTEST_SKIP() << "the real face landmark model is not in the shared models folder beside the source tree";
    const std::optional<DetectedFace> found =
        DetectAndMesh(QImage(test::Astronaut()).convertToFormat(QImage::Format_RGBA8888));
    ASSERT_TRUE(found.has_value());
    const Landmarks& landmarks = found->landmarks;
    const auto& detected = found->face.points;
    // The irises' middles and the mouth's corners of the mesh, each by the detector's point of it, in either order.
    const auto nearest = [&](cv::Point2f p, int a, int b) {
        return std::min(Length(p - At(landmarks, a)), Length(p - At(landmarks, b)));
    };
    const float face = Length(At(landmarks, mesh::kChin) - At(landmarks, mesh::kForehead));
    EXPECT_GT(face, found->face.box.height * 0.8f);
    for (const int eye : {0, 1})
        EXPECT_LT(nearest(detected[eye], mesh::kIrisA[0], mesh::kIrisB[0]), face * 0.05f) << "eye " << eye;
    // The detector's nose point lies a little below the mesh's tip, and its mouth corners a little inside the lips'.
    EXPECT_LT(Length(detected[2] - At(landmarks, mesh::kNoseTip)), face * 0.1f);
    for (const int corner : {3, 4})
        EXPECT_LT(nearest(detected[corner], mesh::kMouthCornerA, mesh::kMouthCornerB), face * 0.1f)
            << "mouth corner " << corner;
    // Upright: the forehead above the eyes, the eyes above the mouth, the mouth above the chin.
    EXPECT_LT(At(landmarks, mesh::kForehead).y, At(landmarks, mesh::kIrisA[0]).y);
    EXPECT_LT(At(landmarks, mesh::kIrisA[0]).y, At(landmarks, mesh::kUpperInnerLip).y);
    EXPECT_LT(At(landmarks, mesh::kLowerInnerLip).y, At(landmarks, mesh::kChin).y);
}

TEST(BeautyRegions, EachSliderChangesTheRegionItNamesAndNoOther)
{
    VELDRA_INSTALL_FACE_MODELS();
    const QString landmarker = test::SharedModelAs(Engine::kLandmarkerFile);
    if (landmarker.isEmpty())
        GTEST_SKIP() << "the real face landmark model is not in the shared models folder beside the source tree";
    test::InstallModel(Engine::kLandmarkerFile, landmarker);
    test::InstallModel(Engine::kParserFile, test::MakeStandInModel(Engine::kParserFile));

    const QImage photo = QImage(test::Astronaut()).convertToFormat(QImage::Format_RGBA8888);
    const cv::Mat before = ToBgr(photo);
    const std::optional<Landmarks> points = RealLandmarks(photo);
    ASSERT_TRUE(points.has_value());
    const Regions regions = RegionsOf(before.size(), *points);
    cv::Mat face = cv::Mat::zeros(before.size(), CV_8UC1);
    for (const auto region : {Region::Outline, Region::Chin, Region::Skin, Region::Around})
        face |= regions[static_cast<std::size_t>(region)];

    using R = Region;
    const SliderCase cases[] = {
        {EyeSize, R::Eyes, 4, {R::Mouth, R::Outline, R::Chin, R::Skin, R::Background}, {}, EyeArea, 1.12f},
        {SlimFace, R::Outline, 4, {R::Eyes, R::Chin, R::Background}, {}, JawWidth, 0.97f},
        {Chin, R::Chin, 4, {R::Eyes, R::Mouth, R::Outline, R::Background}, {}, ChinBelowTheNose, 1.03f},
        {Smooth, R::Skin, 2, {R::Eyes, R::Mouth, R::Around, R::Background}, {R::Skin, R::Rims}},
        {Whiten, R::Skin, 2, {R::Eyes, R::Mouth, R::Around, R::Background}},
    };
    // Set VELDRA_BEAUTY_PICTURES to a folder to keep each slider's picture there for a person to look at.
    const QString pictures = qEnvironmentVariable("VELDRA_BEAUTY_PICTURES");
    if (!pictures.isEmpty())
        QDir().mkpath(pictures);
    Engine& engine = Engine::Instance();
    ASSERT_TRUE(engine.EnsureLoaded());
    for (const auto& [param, changes, atLeast, keeps, keepsTone, measure, factor] : cases) {
        const char* key = kBeautyParams[static_cast<std::size_t>(param)].key;
        SCOPED_TRACE(key);
        U7BeautyRetouchState state;
        state.faceEnabled = true;
        state.values[static_cast<std::size_t>(param)] = 100;
        QImage retouched = photo.copy();
        ASSERT_TRUE(engine.ApplyRgba(retouched.bits(), retouched.width(), retouched.height(),
                                     static_cast<int>(retouched.bytesPerLine()), state, key));
        const cv::Mat after = ToBgr(retouched);
        const Figures figures = Differences(before, after, regions);
        std::cout << key << ": " << Text(figures) << "\n";
        if (!pictures.isEmpty())
            SaveComparison(before, after, cv::boundingRect(face), pictures + "/" + key + ".png");

        const double changed = figures[static_cast<std::size_t>(changes)];
        EXPECT_GE(changed, atLeast) << Text(figures);
        for (const Region kept : keeps)
            EXPECT_LT(figures[static_cast<std::size_t>(kept)], changed / 8)
                << kRegionNames[static_cast<std::size_t>(kept)] << " of " << Text(figures);
        if (measure) {
            const std::optional<Landmarks> found = RealLandmarks(retouched);
            ASSERT_TRUE(found.has_value());
            const float ratio = measure(*found) / measure(*points);
            std::cout << "  measured again: " << ratio << " of the photograph's\n";
            if (factor > 1)
                EXPECT_GE(ratio, factor);
            else
                EXPECT_LE(ratio, factor);
        }
        const Figures tone = Differences(before, after, regions, true);
        for (const Region kept : keepsTone)
            EXPECT_LT(std::abs(tone[static_cast<std::size_t>(kept)]), 1)
                << kRegionNames[static_cast<std::size_t>(kept)] << " of the brightness changes " << Text(tone);
    }
}

} // namespace
