#include "playback/U7PlayThread.h"

#include "PlatformWindow.h"
#include "aimodels/U7FacePrivacyAnalyzer.h"
#include "aimodels/U7FacePrivacyParams.h"
#include "clips/CpuFrameEffects.h"
#include "clips/FrameDecodes.h"
#include "clips/U7VideoClip.h"
#include "editing/commands/U7MirrorClipCommand.h"
#include "media/U7ThumbnailStore.h"
#include "playback/ImageRingBuffer.h"
#include "playback/U7Muxer.h"
#include "support/Draft.h"
#include "support/EngineFaces.h"
#include "support/Media.h"
#include "support/Sandbox.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <tuple>

using namespace std::chrono_literals;
using test::Frame;

namespace {

using Params = U7FacePrivacyParams;

enum class Kind { Video, Picture };

/// A video with a face in the middle of frame 5, or a picture with such a face, to be hidden under a solid cover by
/// hiding that takes ten seconds when it is asked for.
class SlowEffects : public testing::TestWithParam<Kind> {
protected:
    SlowEffects()
    {
        U7ThumbnailStore::Instance()->EnableWarmup(false);
        draft->InitializeOutput(std::make_shared<platform::NativeWindow>(0, QSize(64, 36)));
        const bool picture = GetParam() == Kind::Picture;
        video = draft.Add(picture ? test::MakePicture("face.png", {1920, 1080}, 5) : test::MakeVideo("faces.mp4"));
        PlayThread().WaitForRequests();
        if (!video)
            return;
        plain = draft.Still(Frame(5));
        const auto* clip = dynamic_cast<const U7VideoClip*>(video);
        // A picture is analysed whole, as one picture.
        const auto analysed = clip ? std::tuple(clip->GetPlaybackDecodePath(), clip->GetMaterialStartPos())
                                   : std::tuple(video->GetFilepath(), std::int64_t{0});
        EXPECT_TRUE(U7FacePrivacyAnalyzer::Instance()->RestoreResultFromParams(
            video->GetIDString(), std::get<0>(analysed), std::get<1>(analysed), video->GetRawDuration(),
            test::OneFaceAnalysed(Frame(5).toNormalTime())));
    }
    ~SlowEffects() override
    {
        CpuFrameEffects::SetTestDelay({});
        FrameDecodes::SetTestDelay({});
        PlayThread().WaitForRequests();
        U7ThumbnailStore::Instance()->EnableWarmup(true);
        U7FacePrivacyAnalyzer::Instance()->Shutdown();
    }

    U7PlayThread& PlayThread() const { return *draft->GetPlayThread(); }

    void HideFaces() { draft.Set(video, {{Params::kEnabled, "1"}, {Params::kStyle, "2"}}); }
    /// Hides the faces, and starts a still of frame 5, whose hiding of faces takes long; returns what it is drawn into.
    /// The still of a picture is the monitor's own frame after the edit, before which it waits.
    std::shared_ptr<ImageRingBuffer> StartSlowStill()
    {
        CpuFrameEffects::SetTestDelay(10s);
        HideFaces();
        auto ring = draft.StillRing();
        PlayThread().RenderImage(Frame(5), ring);
        // A still tells no one that it is being drawn.
        std::this_thread::sleep_for(500ms);
        return ring;
    }

    /// The colour in the face, and one far from it, of a still of the whole canvas.
    static std::pair<QRgb, QRgb> FaceAndCorner(const QImage& still)
    {
        return {still.pixel(still.width() * 2 / 5, still.height() * 2 / 5),
                still.pixel(still.width() / 10, still.height() * 3 / 10)};
    }

    test::Draft draft;
    U7TrackClip* video = nullptr;
    QImage plain;
};

// The hiding of faces runs as the frame's work, without the scene's lock: an edit made meanwhile returns at once, and
// the still that comes shows the face hidden.
TEST_P(SlowEffects, AnEditReturnsWhileAFramesFacesAreHiddenAndTheFrameShowsThemHidden)
{
    ASSERT_TRUE(video);
    ASSERT_FALSE(plain.isNull());
    ASSERT_NE(FaceAndCorner(plain).first, qRgb(0, 0, 0));
    const auto ring = StartSlowStill();

    const auto began = std::chrono::steady_clock::now();
    ASSERT_TRUE(draft.Run(new U7MirrorClipCommand(draft.Cutter(), video)));
    const auto held = std::chrono::steady_clock::now() - began;
    EXPECT_LT(held, 1s) << "the edit waited " << std::chrono::duration_cast<std::chrono::milliseconds>(held).count()
                        << " ms for the faces to be hidden";
    EXPECT_EQ(ring->Size(), 0U) << "the still was not in flight during the edit";

    CpuFrameEffects::SetTestDelay({});
    const QImage still = draft.TakeStill(*ring);
    ASSERT_FALSE(still.isNull());
    const auto [face, corner] = FaceAndCorner(still);
    EXPECT_EQ(face, qRgb(0, 0, 0)) << "the face was shown";
    // Mirrored: the corner on the left shows what was on the right.
    EXPECT_NE(corner, FaceAndCorner(plain).second);
    EXPECT_NE(corner, qRgb(0, 0, 0));
}

// A change of the settings while the hiding made under the old ones runs: what it made is stale, and the frame shows
// the faces as the new settings say.
TEST_P(SlowEffects, SettingsChangedWhileTheFacesAreHiddenAreTheOnesTheFrameShows)
{
    ASSERT_TRUE(video);
    const auto ring = StartSlowStill();
    const auto began = std::chrono::steady_clock::now();
    draft.Set(video, {{Params::kInvert, "1"}});
    EXPECT_LT(std::chrono::steady_clock::now() - began, 1s) << "the edit waited for the faces to be hidden";

    CpuFrameEffects::SetTestDelay({});
    const QImage still = draft.TakeStill(*ring);
    ASSERT_FALSE(still.isNull());
    const auto [face, corner] = FaceAndCorner(still);
    EXPECT_EQ(face, FaceAndCorner(plain).first) << "the face was hidden as before the change";
    EXPECT_EQ(corner, qRgb(0, 0, 0)) << "all but the face was left uncovered";
}

// An export's frames are gathered as the monitor's: its faces are hidden by the frames' work, and none is left out.
TEST_P(SlowEffects, AnExportHidesTheFacesThatItsFramesWork)
{
    ASSERT_TRUE(video);
    HideFaces();
    const QString film = test::ScratchPath("hidden.mp4");
    U7Muxer muxer(*draft.Cutter(), film, U7ExportSetting{.resolution = ExportResolution::Res480P});
    int progress = 0;
    do
        progress = muxer.StepMux(false);
    while (progress >= 0 && progress < 100);
    ASSERT_EQ(progress, 100);
    const std::vector<QImage> frames = test::DecodeFrames(film, {320, 180});
    ASSERT_GT(frames.size(), 5U);
    const auto [face, corner] = FaceAndCorner(frames[5]);
    EXPECT_LT(qGray(face), 16) << "the film shows the face";
    EXPECT_GT(qGray(corner), 16);
}

// Edits that keep changing how the faces are hidden keep an export's frame from settling until its last gathering,
// which asks for no work ahead: the faces are then hidden as the frame is drawn, where that is meant.
TEST_P(SlowEffects, AnExportWhoseFramesEditsKeepUnsettledStillHidesTheFaces)
{
    ASSERT_TRUE(video);
    HideFaces();
    const QString film = test::ScratchPath("hidden.mp4");
    CpuFrameEffects::SetTestDelay(100ms);
    std::atomic<int> progress = 0;
    std::thread exporter([&] {
        U7Muxer muxer(*draft.Cutter(), film, U7ExportSetting{.resolution = ExportResolution::Res480P});
        int step = 0;
        do
            step = muxer.StepClipMux(U7Time(), Frame(8), false);
        while (step >= 0 && step < U7Muxer::kFinished);
        progress = step;
    });
    const char* const strengths[] = {"40", "60"};
    for (int edit = 0; progress == 0; ++edit)
        draft.Set(video, {{Params::kStrength, strengths[edit % 2]}});
    exporter.join();
    CpuFrameEffects::SetTestDelay({});
    ASSERT_EQ(progress, U7Muxer::kFinished);
    const std::vector<QImage> frames = test::DecodeFrames(film, {320, 180});
    ASSERT_EQ(frames.size(), 8U);
    const auto [face, corner] = FaceAndCorner(frames[5]);
    EXPECT_LT(qGray(face), 16) << "the film shows the face";
    EXPECT_GT(qGray(corner), 16);
}

INSTANTIATE_TEST_SUITE_P(Clips, SlowEffects, testing::Values(Kind::Video, Kind::Picture),
                         [](const testing::TestParamInfo<Kind>& kind) {
                             return kind.param == Kind::Video ? "Video" : "Picture";
                         });

} // namespace
