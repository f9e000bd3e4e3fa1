#include "support/EngineFaces.h"

#include "aimodels/U7FacePrivacyEngine.h"
#include "aimodels/U7ModelStore.h"
#include "support/ModelServer.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace {

using Engine = U7FacePrivacyEngine;
using Embedding = std::array<float, Engine::kEmbeddingSize>;

float Cosine(const Embedding& a, const Embedding& b)
{
    return std::inner_product(a.begin(), a.end(), b.begin(), 0.0f);
}

Embedding Embed(const test::RgbaFrame& frame, const Engine::Detection& face)
{
    Embedding e{};
    EXPECT_TRUE(Engine::Instance().EmbedRgba(frame.Data(), frame.Width(), frame.Height(), 0, face, e.data()));
    return e;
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

TEST(FaceEmbedding, FollowsTheFaceAndNotHowTheDetectorOrdersItsPoints)
{
    VELDRA_INSTALL_FACE_MODELS();
    Engine& engine = Engine::Instance();
    const test::RgbaFrame small = test::FaceFrame({640, 360}, {40, 20}, 300);
    const test::RgbaFrame large = test::FaceFrame({640, 360}, {250, 0}, 380);
    const auto smallFaces = engine.DetectRgba(small.Data(), small.Width(), small.Height(), 0);
    const auto largeFaces = engine.DetectRgba(large.Data(), large.Width(), large.Height(), 0);
    ASSERT_EQ(smallFaces.size(), 1u);
    ASSERT_EQ(largeFaces.size(), 1u);
    const Embedding a = Embed(small, smallFaces[0]);
    const Embedding b = Embed(large, largeFaces[0]);
    EXPECT_NEAR(std::sqrt(Cosine(a, a)), 1, 1e-4);
    EXPECT_GT(Cosine(a, b), 0.9f);

    // The same points named the other way round (the eyes and the mouth corners swapped) describe the same face.
    Engine::Detection swapped = smallFaces[0];
    for (const auto& [i, j] : {std::pair(0, 1), std::pair(3, 4)}) {
        std::swap(swapped.landmarks[i * 2], swapped.landmarks[j * 2]);
        std::swap(swapped.landmarks[i * 2 + 1], swapped.landmarks[j * 2 + 1]);
    }
    EXPECT_GT(Cosine(a, Embed(small, swapped)), 0.999f);

    // Other pixels at the same place are another face: the negative turns the vector round.
    test::RgbaFrame negative{small.image.copy()};
    negative.image.invertPixels();
    EXPECT_LT(Cosine(a, Embed(negative, smallFaces[0])), -0.99f);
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
    Embedding e;
    e.fill(1);
    EXPECT_FALSE(engine.EmbedRgba(frame.Data(), frame.Width(), frame.Height(), 0, faces[0], e.data()));
    EXPECT_EQ(e, Embedding{});

    // An embedder that arrives later, as when another feature loaded the detector first, is taken up at once.
    test::InstallModel(Engine::kEmbedderFile, test::MakeStandInModel(Engine::kEmbedderFile));
    EXPECT_TRUE(engine.EmbedRgba(frame.Data(), frame.Width(), frame.Height(), 0, faces[0], e.data()));
    EXPECT_TRUE(engine.HasEmbedder());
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

} // namespace
