#include "PlatformWindow.h"
#include "aimodels/U7FacePrivacyAnalyzer.h"
#include "aimodels/U7FacePrivacyParams.h"
#include "aimodels/U7LocalAi.h"
#include "clips/U7VideoClip.h"
#include "editing/commands/U7MirrorClipCommand.h"
#include "media/U7ThumbnailStore.h"
#include "playback/U7Muxer.h"
#include "playback/U7PlayThread.h"
#include "support/Draft.h"
#include "support/EngineFaces.h"
#include "support/Media.h"
#include "support/Sandbox.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace std::chrono_literals;
using test::Frame;

namespace {

using Params = U7FacePrivacyParams;

// An export of a video whose face is hidden, in a process that has not loaded the AI module yet, which then takes ten
// seconds to load: the export's frame loads it as its work, without the scene's lock, so an edit made meanwhile
// returns at once, and the film shows the face hidden.
TEST(AiModuleLoad, AnEditReturnsWhileAnExportLoadsTheModuleThatHidesItsFaces)
{
    U7ThumbnailStore::Instance()->EnableWarmup(false);
    test::Draft draft;
    draft->InitializeOutput(std::make_shared<platform::NativeWindow>(0, QSize(64, 36)));
    U7TrackClip* video = draft.Add(test::MakeVideo("faces.mp4"));
    ASSERT_TRUE(video);
    const auto* clip = dynamic_cast<const U7VideoClip*>(video);
    ASSERT_TRUE(clip);
    ASSERT_TRUE(U7FacePrivacyAnalyzer::Instance()->RestoreResultFromParams(
        video->GetIDString(), clip->GetPlaybackDecodePath(), clip->GetMaterialStartPos(), video->GetRawDuration(),
        test::OneFaceAnalysed(Frame(5).toNormalTime())));
    // As a draft opened only to be exported has it, with no frame shown since.
    draft->GetPlayThread()->WaitForRequests();
    video->SetParameters({{Params::kEnabled, "1"}, {Params::kStyle, "2"}});
    ASSERT_FALSE(U7LocalAi::Tried()) << "the module was loaded before the export";

    U7LocalAi::SetTestLoadDelay(10s);
    const QString film = test::ScratchPath("hidden.mp4");
    U7Muxer muxer(*draft.Cutter(), film, U7ExportSetting{.resolution = ExportResolution::Res480P});
    std::atomic<int> progress = 0;
    std::thread exporting([&] {
        while (progress >= 0 && progress < 100)
            progress = muxer.StepMux(false);
    });
    const bool loading = test::WaitUntil(U7LocalAi::LoadingUnderTestDelay, 20s);
    std::chrono::milliseconds held{};
    if (loading)
        held = test::TimeOf([&] { EXPECT_TRUE(draft.Run(new U7MirrorClipCommand(draft.Cutter(), video))); });
    U7LocalAi::SetTestLoadDelay({});
    exporting.join();
    U7ThumbnailStore::Instance()->EnableWarmup(true);
    U7FacePrivacyAnalyzer::Instance()->Shutdown();
    ASSERT_TRUE(loading) << "the export never loaded the module";
    EXPECT_LT(held, 1s) << "the edit waited " << held.count() << " ms for the module to load";

    ASSERT_EQ(progress, 100);
    const std::vector<QImage> frames = test::DecodeFrames(film, {320, 180});
    ASSERT_GT(frames.size(), 5U);
    // The face lies in the middle, where the mirror leaves it.
    EXPECT_LT(qGray(frames[5].pixel(frames[5].width() * 2 / 5, frames[5].height() * 2 / 5)), 16)
        << "the film shows the face";
}

} // namespace
