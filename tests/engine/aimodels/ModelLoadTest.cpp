#include "PlatformWindow.h"
#include "aimodels/U7FacePrivacyAnalyzer.h"
#include "aimodels/U7FacePrivacyParams.h"
#include "aimodels/U7LocalAi.h"
#include "beauty/U7BeautyRetouchEngine.h"
#include "media/U7ThumbnailStore.h"
#include "playback/ImageRingBuffer.h"
#include "playback/U7PlayThread.h"
#include "support/Draft.h"
#include "support/EngineFaces.h"
#include "support/ModelServer.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using Engine = U7BeautyRetouchEngine;

/// The real face detector and landmark model and a stand-in of the face parser; empty, or why the test is skipped.
QString InstallFaceStageModels()
{
    if (QString reason = test::InstallFaceModels(); !reason.isEmpty())
        return reason;
    const QString landmarker = test::SharedModelAs(Engine::kLandmarkerFile);
    if (landmarker.isEmpty())
        return "the real face landmark model is not in the shared models folder beside the source tree";
    test::InstallModel(Engine::kLandmarkerFile, landmarker);
    test::InstallModel(Engine::kParserFile, test::MakeStandInModel(Engine::kParserFile));
    return {};
}

/// A draft that shows the photograph of a face, whose beauty models load only when a frame first asks for them, and
/// then take ten seconds.
class SlowModelLoad : public testing::Test {
protected:
    SlowModelLoad()
    {
        U7ThumbnailStore::Instance()->EnableWarmup(false);
        draft->InitializeOutput(std::make_shared<platform::NativeWindow>(0, QSize(64, 36)));
        skipped = InstallFaceStageModels();
        if (!skipped.isEmpty())
            return;
        face = draft.Add(test::Astronaut());
        PlayThread().WaitForRequests();
    }
    ~SlowModelLoad() override
    {
        U7LocalAi::SetTestLoadDelay({});
        PlayThread().WaitForRequests();
        U7ThumbnailStore::Instance()->EnableWarmup(true);
        U7FacePrivacyAnalyzer::Instance()->Shutdown();
    }

    U7PlayThread& PlayThread() const { return *draft->GetPlayThread(); }

    test::Draft draft;
    QString skipped;
    U7TrackClip* face = nullptr;
};

/// How many pixels differ by more than a few levels between two stills of one size.
int Differing(const QImage& a, const QImage& b)
{
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            differing +=
                std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 6;
        }
    }
    return differing;
}

// The first frame that asks for a retouch loads its models as the frame's work, without the scene's lock: an edit made
// meanwhile returns at once, and the still that comes shows the retouch.
TEST_F(SlowModelLoad, AnEditReturnsWhileTheFirstRetouchedFrameLoadsItsModelsAndTheFrameShowsTheRetouch)
{
    if (!skipped.isEmpty())
        GTEST_SKIP() << skipped.toStdString();
    ASSERT_TRUE(face);
    const QImage plain = draft.Still({});
    ASSERT_FALSE(plain.isNull());
    ASSERT_FALSE(Engine::Instance().HasFaceModels());

    U7LocalAi::SetTestLoadDelay(10s);
    draft.Set(face, {{"beauty_enabled", "1"}, {"beauty_smooth", "90"}, {"beauty_eye_size", "100"}});
    const auto ring = draft.StillRing();
    PlayThread().RenderImage({}, ring);
    ASSERT_TRUE(test::WaitUntil(U7LocalAi::LoadingUnderTestDelay, 20s)) << "no frame loaded the models";

    const std::chrono::milliseconds held = test::TimeOf([&] { draft.Set(face, {{"beauty_smooth", "80"}}); });
    EXPECT_LT(held, 1s) << "the edit waited " << held.count() << " ms for the models to load";
    EXPECT_EQ(ring->Size(), 0U) << "the still was not in flight during the edit";

    U7LocalAi::SetTestLoadDelay({});
    const QImage still = draft.TakeStill(*ring);
    ASSERT_FALSE(still.isNull());
    EXPECT_TRUE(Engine::Instance().HasFaceModels());
    EXPECT_GT(Differing(plain, still), 20) << "the still shows the face untouched";
    // Once the models are there, the frame is the one the draft as edited shows.
    EXPECT_EQ(Differing(still, draft.Still({})), 0);
}

// Turning face privacy on asks for the clip's face analysis, whose models are first checked by loading them: the edit
// returns at once, and the analysis runs once they are checked.
TEST_F(SlowModelLoad, AnEditThatAsksForAFaceAnalysisReturnsWhileItsModelsAreChecked)
{
    if (!skipped.isEmpty())
        GTEST_SKIP() << skipped.toStdString();
    ASSERT_TRUE(face);
    U7LocalAi::SetTestLoadDelay(10s);
    const std::chrono::milliseconds held = test::TimeOf([&] {
        draft.Set(face, {{U7FacePrivacyParams::kEnabled, "1"}});
    });
    EXPECT_LT(held, 1s) << "the edit waited " << held.count() << " ms for the face models";

    U7LocalAi::SetTestLoadDelay({});
    EXPECT_TRUE(
        test::WaitUntil([&] { return U7FacePrivacyAnalyzer::Instance()->HasReadyResult(face->GetIDString()); }, 60s))
        << "the analysis never ran";
}

} // namespace
