#include "support/EngineFaces.h"

#include "aimodels/U7ModelStore.h"
#include "faces/U7FacePrivacyEngine.h"
#include "support/ModelServer.h"
#include "support/Program.h"

#include <QCoreApplication>
#include <QFile>

#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>

namespace {

using Engine = U7FacePrivacyEngine;
using Embedding = std::vector<float>;

float Cosine(const Embedding& a, const Embedding& b)
{
    EXPECT_EQ(a.size(), b.size());
    return a.size() == b.size() ? std::inner_product(a.begin(), a.end(), b.begin(), 0.0f) : 0;
}

Embedding Embed(const test::RgbaFrame& frame, const Engine::Detection& face)
{
    Embedding e;
    EXPECT_TRUE(Engine::Instance().EmbedRgba(frame.Data(), frame.Width(), frame.Height(), 0, face, e));
    return e;
}

/// The older YuNet export, which this platform's own OpenCV detector reads: the reference the program's detector is
/// held to. Empty when it is absent.
std::vector<Engine::Detection> OlderExportFaces(const QImage& rgba)
{
    const QString older = test::SharedModelFile("face_detection_yunet_120x160.onnx");
    if (older.isEmpty())
        return {};
    cv::Mat bgr;
    cv::cvtColor(cv::Mat(rgba.height(), rgba.width(), CV_8UC4, const_cast<uchar*>(rgba.constBits()),
                         static_cast<std::size_t>(rgba.bytesPerLine())),
                 bgr, cv::COLOR_RGBA2BGR);
    const auto detector = cv::FaceDetectorYN::create(older.toStdString(), "", bgr.size(), 0.82f, 0.3f, 5000);
    cv::Mat rows;
    detector->detect(bgr, rows);
    std::vector<Engine::Detection> faces;
    for (int r = 0; r < rows.rows; ++r) {
        const float* row = rows.ptr<float>(r);
        Engine::Detection& face = faces.emplace_back();
        face.x = row[0];
        face.y = row[1];
        face.w = row[2];
        face.h = row[3];
        std::copy_n(row + 4, face.landmarks.size(), face.landmarks.begin());
        face.score = row[14];
    }
    return faces;
}

TEST(FaceDetection, FindsThePhotographsFaceAndItsPointsWhereTheOlderExportDoes)
{
    VELDRA_INSTALL_FACE_MODELS();
    const QImage photo = QImage(test::Astronaut()).convertToFormat(QImage::Format_RGBA8888);
    const std::vector<Engine::Detection> reference = OlderExportFaces(photo);
    if (reference.empty())
        GTEST_SKIP() << "the older detector export is not in the shared models folder beside the source tree";
    ASSERT_EQ(reference.size(), 1u);

    const auto faces = Engine::Instance().DetectRgba(photo.constBits(), photo.width(), photo.height(), 0);
    ASSERT_EQ(faces.size(), 1u);
    const Engine::Detection& face = faces[0];
    const Engine::Detection& older = reference[0];
    EXPECT_GT(face.score, 0.9f);
    constexpr float kPixels = 6;
    EXPECT_NEAR(face.x * 512, older.x, kPixels);
    EXPECT_NEAR(face.y * 512, older.y, kPixels);
    EXPECT_NEAR(face.w * 512, older.w, kPixels);
    EXPECT_NEAR(face.h * 512, older.h, kPixels);
    for (std::size_t i = 0; i < face.landmarks.size(); ++i)
        EXPECT_NEAR(face.landmarks[i], older.landmarks[i], kPixels) << "point " << i / 2;

    // The image-left eye, then the other; the nose below them; the image-left mouth corner, then the other, lowest.
    const auto point = [&](int i) { return QPointF(face.landmarks[i * 2], face.landmarks[i * 2 + 1]); };
    EXPECT_LT(point(0).x() + 20, point(1).x());
    EXPECT_LT(point(3).x() + 20, point(4).x());
    EXPECT_GT(point(2).y(), std::max(point(0).y(), point(1).y()) + 10);
    EXPECT_GT(std::min(point(3).y(), point(4).y()), point(2).y() + 10);
    EXPECT_GT(point(2).x(), point(0).x());
    EXPECT_LT(point(2).x(), point(1).x());
}

TEST(FaceDetection, FindsTheFaceOfAFullHdFrameInFrameUnits)
{
    VELDRA_INSTALL_FACE_MODELS();
    // The photograph's face spans about 94 x 117 of its 512 pixels, from (178, 58).
    const QPoint at(1100, 300);
    constexpr int kWidth = 1024;
    const test::RgbaFrame frame = test::FaceFrame({1920, 1080}, at, kWidth);
    const auto faces = Engine::Instance().DetectRgba(frame.Data(), frame.Width(), frame.Height(), 0);
    ASSERT_EQ(faces.size(), 1u);
    const Engine::Detection& face = faces[0];
    EXPECT_EQ(face.imageWidth, 1920);
    EXPECT_EQ(face.imageHeight, 1080);
    EXPECT_NEAR(face.x * 1920, at.x() + 178 * 2, 24);
    EXPECT_NEAR(face.y * 1080, at.y() + 58 * 2, 24);
    EXPECT_NEAR(face.w * 1920, 94 * 2, 30);
    // The eyes lie in the box's upper half, in pixels of the whole frame; this detector names the image-left eye
    // first.
    const float left = face.x * 1920;
    const float top = face.y * 1080;
    for (int eye : {0, 1}) {
        EXPECT_GT(face.landmarks[eye * 2], left);
        EXPECT_LT(face.landmarks[eye * 2], left + face.w * 1920);
        EXPECT_GT(face.landmarks[eye * 2 + 1], top);
        EXPECT_LT(face.landmarks[eye * 2 + 1], top + face.h * 1080 / 2);
    }
    EXPECT_LT(face.landmarks[0], face.landmarks[2]);
    EXPECT_LT(face.landmarks[6], face.landmarks[8]);
}

struct PlacedFace {
    const char* where;
    QPoint at;
    int photoWidth;
    QSize frame{1920, 1080};
};

void PrintTo(const PlacedFace& face, std::ostream* out)
{
    *out << face.where;
}

class FaceOfAFrame : public testing::TestWithParam<PlacedFace> {};

TEST_P(FaceOfAFrame, IsFoundOnceWhereItIs)
{
    VELDRA_INSTALL_FACE_MODELS();
    const auto [where, at, photoWidth, size] = GetParam();
    const test::RgbaFrame frame = test::FaceFrame(size, at, photoWidth);
    const auto faces = Engine::Instance().DetectRgba(frame.Data(), frame.Width(), frame.Height(), 0);
    ASSERT_EQ(faces.size(), 1u);
    // The photograph's face spans about 94 x 117 of its 512 pixels, from (178, 58).
    const float scale = photoWidth / 512.0f;
    const float tolerance = 4 + 94 * scale / 6;
    EXPECT_NEAR(faces[0].x * size.width(), at.x() + 178 * scale, tolerance);
    EXPECT_NEAR(faces[0].y * size.height(), at.y() + 58 * scale, tolerance);
    EXPECT_NEAR(faces[0].w * size.width(), 94 * scale, tolerance);
    EXPECT_NEAR(faces[0].h * size.height(), 117 * scale, tolerance);
}

// Small faces of about 47 x 58 pixels in a full HD frame, also where the halves of the frame that are looked at apart
// overlap, and a face too large for either half; the same in a portrait frame, whose halves lie one above the other,
// and in frames that are looked at whole or in windows without being shrunk.
INSTANTIATE_TEST_SUITE_P(Of, FaceOfAFrame,
                         testing::Values(PlacedFace{"small at the left", {300, 300}, 256},
                                         PlacedFace{"small in the middle", {1180, 300}, 256},
                                         PlacedFace{"small at the right", {1600, 700}, 256},
                                         PlacedFace{"small at the bottom", {800, 900}, 256},
                                         PlacedFace{"large across the middle", {-763, -344}, 3922},
                                         PlacedFace{"portrait small at the top", {300, 200}, 256, {1080, 1920}},
                                         PlacedFace{"portrait small in the middle", {500, 1200}, 256, {1080, 1920}},
                                         PlacedFace{"portrait small at the bottom", {700, 1600}, 256, {1080, 1920}},
                                         PlacedFace{
                                             "portrait large across the middle", {-1184, 56}, 3922, {1080, 1920}},
                                         PlacedFace{"square small in a corner", {1200, 1200}, 256, {1440, 1440}},
                                         PlacedFace{"square small in the middle", {580, 560}, 256, {1440, 1440}},
                                         PlacedFace{"small frame looked at whole", {200, 150}, 256, {480, 360}},
                                         PlacedFace{"frame a little wider than a window", {640, 200}, 256, {900, 500}}),
                         [](const auto& info) {
                             std::string name = info.param.where;
                             std::ranges::replace(name, ' ', '_');
                             return name;
                         });

TEST(FaceEmbedding, TellsOnePersonFromAnotherWhateverTheSizeOrHowThePointsAreNamed)
{
    VELDRA_INSTALL_FACE_MODELS();
    QString missing;
    const QString otherPerson = test::OtherPerson(&missing);
    if (otherPerson.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    Engine& engine = Engine::Instance();
    const test::RgbaFrame small = test::FaceFrame({640, 360}, {40, 20}, 300);
    const test::RgbaFrame large = test::FaceFrame({640, 360}, {250, 0}, 380);
    const test::RgbaFrame other = test::FaceFrame({640, 360}, {60, -80}, 512, otherPerson);
    const auto smallFaces = engine.DetectRgba(small.Data(), small.Width(), small.Height(), 0);
    const auto largeFaces = engine.DetectRgba(large.Data(), large.Width(), large.Height(), 0);
    const auto otherFaces = engine.DetectRgba(other.Data(), other.Width(), other.Height(), 0);
    ASSERT_EQ(smallFaces.size(), 1u);
    ASSERT_EQ(largeFaces.size(), 1u);
    ASSERT_EQ(otherFaces.size(), 1u);
    const Embedding a = Embed(small, smallFaces[0]);
    // As long as the network's output: this embedder gives 128 values.
    ASSERT_EQ(a.size(), 128u);
    EXPECT_NEAR(std::sqrt(Cosine(a, a)), 1, 1e-4);
    EXPECT_GT(Cosine(a, Embed(large, largeFaces[0])), 0.8f);
    EXPECT_LT(Cosine(a, Embed(other, otherFaces[0])), 0.4f);

    // The same points named the other way round (the eyes and the mouth corners swapped) describe the same face.
    Engine::Detection swapped = smallFaces[0];
    for (const auto& [i, j] : {std::pair(0, 1), std::pair(3, 4)}) {
        std::swap(swapped.landmarks[i * 2], swapped.landmarks[j * 2]);
        std::swap(swapped.landmarks[i * 2 + 1], swapped.landmarks[j * 2 + 1]);
    }
    EXPECT_GT(Cosine(a, Embed(small, swapped)), 0.999f);
}

TEST(FaceModels, AMissingModelIsLookedForAgainUntilItArrives)
{
    const QString detector = test::SharedModelAs(Engine::kDetectorFile);
    if (detector.isEmpty())
        GTEST_SKIP() << "the real face detector is not in the shared models folder beside the source tree";
    Engine& engine = Engine::Instance();
    const test::RgbaFrame frame = test::FaceFrame({640, 360}, {40, 20}, 300);

    std::string error;
    EXPECT_FALSE(engine.EnsureLoaded(&error));
    EXPECT_EQ(error, "YuNet model not found (face_detection_yunet_2023mar.onnx).");
    EXPECT_TRUE(engine.DetectRgba(frame.Data(), frame.Width(), frame.Height(), 0).empty());

    test::InstallModel(Engine::kDetectorFile, detector);
    ASSERT_TRUE(engine.EnsureLoaded(&error));
    EXPECT_FALSE(engine.HasEmbedder());
    const auto faces = engine.DetectRgba(frame.Data(), frame.Width(), frame.Height(), 0);
    ASSERT_EQ(faces.size(), 1u);
    Embedding e(8, 1.0f);
    EXPECT_FALSE(engine.EmbedRgba(frame.Data(), frame.Width(), frame.Height(), 0, faces[0], e));
    EXPECT_TRUE(e.empty());

    // An embedder that arrives later, as when another feature loaded the detector first, is taken up at once; its
    // vectors are as long as it declares (the stand-in gives 512 values).
    test::InstallModel(Engine::kEmbedderFile, test::MakeStandInModel(Engine::kEmbedderFile));
    EXPECT_TRUE(engine.EmbedRgba(frame.Data(), frame.Width(), frame.Height(), 0, faces[0], e));
    EXPECT_TRUE(engine.HasEmbedder());
    EXPECT_EQ(e.size(), 512u);
}

TEST(FaceModels, AnotherDetectorsFileIsRefusedWithTheReasonUntilTheRightOneArrives)
{
    const QString detector = test::SharedModelAs(Engine::kDetectorFile);
    const QString older = test::SharedModelFile("face_detection_yunet_120x160.onnx");
    if (detector.isEmpty() || older.isEmpty())
        GTEST_SKIP() << "the real face detector or its older export is not in the shared models folder beside the "
                        "source tree";
    Engine& engine = Engine::Instance();
    const test::RgbaFrame frame = test::FaceFrame({640, 360}, {40, 20}, 300);

    // The older export has another input size and other outputs: it loads on the runtime, but its answers cannot be
    // read as faces.
    test::InstallModel(Engine::kDetectorFile, older);
    std::string error;
    EXPECT_FALSE(engine.EnsureLoaded(&error));
    EXPECT_THAT(error, testing::HasSubstr("not YuNet's 2023mar release"));
    EXPECT_TRUE(engine.DetectRgba(frame.Data(), frame.Width(), frame.Height(), 0).empty());

    test::InstallModel(Engine::kDetectorFile, detector);
    EXPECT_TRUE(engine.EnsureLoaded(&error)) << error;
    EXPECT_EQ(engine.DetectRgba(frame.Data(), frame.Width(), frame.Height(), 0).size(), 1u);
}

TEST(FaceDetection, DropsWhatDoesNotLookLikeAFace)
{
    // A face of 100 x 120 pixels in a 1000 x 1000 frame, eyes at y 40, nose at 70, mouth at 95.
    Engine::Detection face;
    face.imageWidth = face.imageHeight = 1000;
    face.x = 0.1f;
    face.y = 0.1f;
    face.w = 0.1f;
    face.h = 0.12f;
    face.score = 0.9f;
    face.landmarks = {130, 140, 170, 140, 150, 170, 133, 195, 167, 195};
    ASSERT_TRUE(Engine::IsPlausibleFace(face));

    const struct {
        const char* what;
        std::function<void(Engine::Detection&)> change;
    } cases[] = {
        {"a low score", [](auto& f) { f.score = 0.7f; }},
        {"a box of 20 x 30 pixels", [](auto& f) { f.w = 0.02f, f.h = 0.03f; }},
        {"a box twice as wide as high", [](auto& f) { f.w = 0.24f; }},
        {"the nose beside the eyes' midpoint by more than half the box", [](auto& f) { f.landmarks[4] = 205; }},
        {"the mouth above the eyes", [](auto& f) { f.landmarks[7] = f.landmarks[9] = 130; }},
        {"an eye far outside the box", [](auto& f) { f.landmarks[1] = 40; }},
    };
    for (const auto& [what, change] : cases) {
        Engine::Detection changed = face;
        change(changed);
        EXPECT_FALSE(Engine::IsPlausibleFace(changed)) << what;
    }
}

constexpr char kEndsWithTheEngine[] = "VELDRA_ENDS_WITH_THE_FACE_ENGINE";

/// Run by the process's end after everything that the face engine's first use set up has been torn down.
void AskForTheEngineAtTheEnd()
{
    std::printf("The engine answered as the process ended: %d\n", Engine::Instance().EnsureLoaded(nullptr));
    std::fflush(stdout);
}

// A worker may still ask for faces while the process ends, and the inference library's own state is gone by then,
// so the engine stays as it is until the very end.
TEST(FaceEngine, StaysForALateCallerWhileTheProcessEnds)
{
    if (qEnvironmentVariableIsSet(kEndsWithTheEngine)) {
        VELDRA_INSTALL_FACE_MODELS();
        std::atexit(AskForTheEngineAtTheEnd);
        const test::RgbaFrame frame = test::FaceFrame({640, 480}, {100, 100}, 256);
        EXPECT_EQ(Engine::Instance().DetectRgba(frame.Data(), frame.Width(), frame.Height(), 0).size(), 1u);
        return;
    }
    VELDRA_INSTALL_FACE_MODELS();
    qputenv(kEndsWithTheEngine, "1");
    const test::Finished program = test::Run(
        {QCoreApplication::applicationFilePath(), "--gtest_filter=FaceEngine.StaysForALateCallerWhileTheProcessEnds"});
    const QString output = QString::fromUtf8(program.output + program.errors);
    EXPECT_TRUE(program.succeeded) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test.")) << output.toStdString();
    EXPECT_TRUE(output.contains("The engine answered as the process ended: 1")) << output.toStdString();
}

} // namespace
