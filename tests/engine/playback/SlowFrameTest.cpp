#include "playback/U7PlayThread.h"

#include "PlatformWindow.h"
#include "clips/FrameDecodes.h"
#include "clips/U7VideoClip.h"
#include "editing/SceneEditScope.h"
#include "editing/U7MaterialPreview.h"
#include "editing/commands/U7MirrorClipCommand.h"
#include "editing/commands/U7RemoveClipCommand.h"
#include "media/U7ThumbnailStore.h"
#include "media/U7VideoContext.h"
#include "playback/ImageRingBuffer.h"
#include "playback/U7Muxer.h"
#include "playback/sound/SoundPlan.h"
#include "render/RenderImageBuffer.h"
#include "session/U7ProjectManager.h"
#include "session/U7VideoAPI.h"
#include "support/Draft.h"
#include "support/Media.h"
#include "support/Sandbox.h"
#include "support/SlowFrames.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <functional>
#include <thread>

using namespace std::chrono_literals;
using test::Frame;

namespace {

constexpr int kStillNumber = 77;

/// A video clip that tells when it is deleted.
class WatchedVideo : public U7VideoClip {
public:
    WatchedVideo(const U7Material* material, std::function<void()> deleted)
        : U7VideoClip(material), m_deleted(std::move(deleted))
    {
    }
    ~WatchedVideo() override { m_deleted(); }
    WatchedVideo(const WatchedVideo&) = delete;
    WatchedVideo& operator=(const WatchedVideo&) = delete;

private:
    std::function<void()> m_deleted;
};

/// A numbered still on the lowest track, covered by a numbered video, with a frame of the monitor that takes ten
/// seconds to decode. No thumbnails are made ahead, so that the decoders open are the frames' own.
class SlowFrame : public testing::Test {
protected:
    SlowFrame()
    {
        U7ThumbnailStore::Instance()->EnableWarmup(false);
        draft->InitializeOutput(std::make_shared<platform::NativeWindow>(0, QSize(64, 36)));
        const QString still = test::ScratchPath("still.png");
        test::NumberedPicture({1920, 1080}, kStillNumber).save(still);
        EXPECT_TRUE(draft.Add(still));
        video = draft.Add(test::MakeVideo("footage.mp4"));
        PlayThread().WaitForRequests();
    }
    ~SlowFrame() override
    {
        FrameDecodes::SetTestDelay({});
        SharedVideoMedia::SetTestDecodeDelay({});
        PlayThread().WaitForRequests();
        U7ThumbnailStore::Instance()->EnableWarmup(true);
    }

    U7PlayThread& PlayThread() const { return *draft->GetPlayThread(); }

    /// Puts a video of `material`, which calls `deleted` as it is deleted, in the place of the fixture's video, and
    /// waits until the play thread has drawn the change; whether it could.
    bool PutInPlaceOfTheVideo(const U7Material& material, std::function<void()> deleted)
    {
        auto watched = std::make_unique<WatchedVideo>(&material, std::move(deleted));
        if (!video || !watched->Initialize(draft->GetPreviewSettings()))
            return false;
        {
            const std::lock_guard lock(draft->Mutex());
            if (!video->GetTrack()->ReplaceClip(video, std::move(watched)))
                return false;
        }
        PlayThread().WaitForRequests();
        return true;
    }

    /// The number that a still of the timeline shows at that time.
    int ShownAt(const U7Time& time) const
    {
        const QImage still = draft.Still(time);
        return still.isNull() ? -1 : test::NumberOf(still);
    }

    test::Draft draft;
    U7TrackClip* video = nullptr;
};

} // namespace

// The video's media are still being decoded when it is deleted: the frame finishes on what it holds of them.
TEST_F(SlowFrame, AnEditReturnsWhileAFrameIsDecodedAndTheNextFrameShowsIt)
{
    ASSERT_TRUE(video);
    ASSERT_EQ(ShownAt(Frame(5)), 5);

    FrameDecodes::SetTestDelay(10s);
    draft->Preview(Frame(5));
    ASSERT_TRUE(test::WaitUntil([&] { return PlayThread().IsUserMediaBusy(); }));
    std::this_thread::sleep_for(200ms);

    const auto began = std::chrono::steady_clock::now();
    ASSERT_TRUE(draft.Run(new U7RemoveClipCommand(draft.Cutter(), {video}, {})));
    const auto held = std::chrono::steady_clock::now() - began;
    EXPECT_LT(held, 500ms) << "the edit waited for the frame";
    EXPECT_TRUE(PlayThread().IsUserMediaBusy()) << "the frame was not in flight during the edit";

    FrameDecodes::SetTestDelay({});
    PlayThread().WaitForRequests();
    QCoreApplication::processEvents();
    EXPECT_EQ(ShownAt(Frame(5)), kStillNumber);
}

// The window's thread asks what a clip's file is, and the sound what sounds, while the play thread decodes the clip,
// holding its media for ten seconds.
TEST_F(SlowFrame, TheShapeOfAClipsFileIsReadWhileItDecodes)
{
    // On top, so that the frame decodes it.
    auto* clip = dynamic_cast<U7VideoClip*>(draft.Add(test::MakeVideo("voiced.mp4", {.sound = "sine=440"})));
    ASSERT_TRUE(clip);
    PlayThread().WaitForRequests();
    const U7PreviewSetting canvas = draft->GetPreviewSettings();
    const auto placed = clip->GetDefaultParam(canvas.width, canvas.height);
    const std::string saved = draft.Saved();

    SharedVideoMedia::SetTestDecodeDelay(10s);
    draft->Preview(Frame(40));
    ASSERT_TRUE(test::WaitUntil([&] { return PlayThread().IsUserMediaBusy(); }));
    // A call through the media's lock waits for the decode.
    std::atomic<bool> through = false;
    std::thread locked([&] {
        static_cast<void>(clip->MediaReadFailed());
        through = true;
    });
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(through) << "the decode did not hold the media";

    const auto began = std::chrono::steady_clock::now();
    EXPECT_DOUBLE_EQ(clip->GetMediaFrameRate(), 30);
    EXPECT_EQ(clip->GetImageSize(canvas.width, canvas.height), std::pair(placed.width, placed.height));
    EXPECT_FLOAT_EQ(clip->GetAspectRatio(), 320.0F / 180);
    EXPECT_FALSE(clip->IsMaterialLost());
    EXPECT_EQ(draft.Saved(), saved);
    // The sound's reading of the draft, under the scene's lock, which an edit would wait for.
    EXPECT_EQ(PlanSound(*draft.Cutter(), Frame(40), 1, 100).size(), 1U);
    EXPECT_LT(std::chrono::steady_clock::now() - began, 500ms) << "the window's thread waited for the decode";
    EXPECT_FALSE(through) << "the decode ended before the reads were made";

    SharedVideoMedia::SetTestDecodeDelay({});
    locked.join();
}

// The draft is closed while a frame of it takes longer than the close waits for it: the close returns, the clips live
// on until the play thread has left the frame, and a draft opened next is drawn.
TEST_F(SlowFrame, ADraftClosedDuringAFrameLongerThanTheWaitKeepsItsClipsUntilTheFrameIsDone)
{
    ASSERT_TRUE(video);
    const U7Material material(ResourceType::Video, test::MakeVideo("watched.mp4"), "watched");
    std::atomic<bool> deleted = false;
    std::atomic<bool> deletedInFrame = false;
    ASSERT_TRUE(PutInPlaceOfTheVideo(material, [&] {
        deletedInFrame = FrameDecodes::InTestDelay() || PlayThread().IsUserMediaBusy();
        deleted = true;
    }));

    const test::SlowFrames slow(10s);
    draft->Preview(Frame(5));
    ASSERT_TRUE(test::SlowFrames::Begun(PlayThread()));
    const auto began = std::chrono::steady_clock::now();
    draft->ClearScene(300ms);
    EXPECT_LT(std::chrono::steady_clock::now() - began, 5s) << "the close waited for the frame";
    EXPECT_EQ(draft->GetTrackCount(), 0);
    EXPECT_TRUE(FrameDecodes::InTestDelay()) << "the frame was not in flight during the close";
    EXPECT_FALSE(deletedInFrame) << "a clip was deleted while the play thread was drawing it";

    FrameDecodes::SetTestDelay({});
    EXPECT_TRUE(test::WaitUntil([&] {
        QCoreApplication::processEvents();
        return deleted.load();
    })) << "the closed draft's clips were never deleted";
    EXPECT_FALSE(deletedInFrame) << "a clip was deleted while the play thread was drawing it";

    const QString still = test::ScratchPath("next.png");
    test::NumberedPicture({1920, 1080}, 12).save(still);
    ASSERT_TRUE(draft.Add(still));
    EXPECT_EQ(ShownAt(Frame(5)), 12);
}

// The program quits at once after a close that a frame outlasted: the quit, not a later turn of the event loop that
// never comes, deletes the closed draft's clips, once the frame is done and before the services that they use end.
TEST_F(SlowFrame, AQuitAfterACloseThatAFrameOutlastedDeletesTheClosedDraftsClips)
{
    ASSERT_TRUE(video);
    const U7Material material(ResourceType::Video, test::MakeVideo("watched.mp4"), "watched");
    std::atomic<bool> deleted = false;
    std::atomic<bool> deletedInFrame = false;
    std::atomic<bool> quitReturned = false;
    ASSERT_TRUE(PutInPlaceOfTheVideo(material, [&] {
        deletedInFrame = FrameDecodes::InTestDelay();
        deleted = !quitReturned;
    }));

    const test::SlowFrames slow(10s);
    draft->Preview(Frame(5));
    ASSERT_TRUE(test::SlowFrames::Begun(PlayThread()));
    draft->ClearScene(300ms);
    ASSERT_FALSE(deleted);

    // The frame ends a moment into the quit.
    std::thread frameEnds([] {
        std::this_thread::sleep_for(1s);
        FrameDecodes::SetTestDelay({});
    });
    U7VideoAPI::Uninitialize();
    quitReturned = true;
    frameEnds.join();
    EXPECT_TRUE(deleted) << "the closed draft's clips were not deleted by the quit";
    EXPECT_FALSE(deletedInFrame) << "a clip was deleted while the play thread was drawing it";

    // Up again for what the fixture does at its end.
    U7VideoAPI::Initialize("1.5.0.0", "200");
    ASSERT_TRUE(U7ProjectManager::Instance().CreateProject("草稿", "tester"));
    ASSERT_TRUE(draft->InitializeOutput(std::make_shared<platform::NativeWindow>(0, QSize(64, 36))));
}

// A sequence of stills of a library material is drawn while the monitor lets go of the material: the material stays
// until the still under way is drawn, which shows the material, and the series ends there, as no one is to see the
// rest.
TEST_F(SlowFrame, AMaterialLetGoOfDuringItsStillsStaysUntilTheStillUnderWayIsDrawn)
{
    U7MaterialPreview::Owner preview = U7MaterialPreview::Make(draft.Cutter());
    const U7Material material(ResourceType::Video, test::MakeVideo("material.mp4", {.frames = 90}), "material");
    preview->SwitchPlayTo();
    ASSERT_TRUE(preview->PreviewMaterial(&material, draft->GetPreviewSettings()));
    preview->Pause();
    PlayThread().WaitForRequests();

    const U7PreviewSetting canvas = draft->GetPreviewSettings();
    const auto ring = std::make_shared<ImageRingBuffer>(8, std::size_t{4} * canvas.width * canvas.height);
    FrameDecodes::SetTestDelay(1s);
    draft->RenderImages(3, ring);
    std::this_thread::sleep_for(300ms);
    preview.reset();
    EXPECT_EQ(ring->Size(), 1U) << "the material went while its still was drawn";
    FrameDecodes::SetTestDelay({});
    PlayThread().WaitForRequests();
    ASSERT_EQ(ring->Size(), 1U) << "the series went on after the material went";
    U7Time shown;
    const std::uint8_t* pixels = nullptr;
    ASSERT_TRUE(ring->Pop(shown, pixels));
    EXPECT_EQ(shown, Frame(0));
    EXPECT_EQ(test::NumberOf({pixels, canvas.width, canvas.height, QImage::Format_RGBA8888}), 0);
}

// What an edit changes in a clip that stays is seen by the frame that was being decoded while it was made.
TEST_F(SlowFrame, AFrameBegunBeforeAnEditIsDrawnWithTheEdit)
{
    ASSERT_TRUE(video);
    const auto ring = draft.StillRing();
    FrameDecodes::SetTestDelay(10s);
    PlayThread().RenderImage(Frame(5), ring);
    // A still tells no one that it is being drawn.
    std::this_thread::sleep_for(500ms);

    const auto began = std::chrono::steady_clock::now();
    ASSERT_TRUE(draft.Run(new U7MirrorClipCommand(draft.Cutter(), video)));
    EXPECT_LT(std::chrono::steady_clock::now() - began, 500ms) << "the edit waited for the frame";
    EXPECT_EQ(ring->Size(), 0U) << "the still was not in flight during the edit";

    FrameDecodes::SetTestDelay({});
    const QImage frame = draft.TakeStill(*ring);
    ASSERT_FALSE(frame.isNull());
    // Mirrored, the lower left quarter shows what was on the right.
    const QRgb lowerLeft = frame.pixel(frame.width() / 4, frame.height() * 3 / 4);
    EXPECT_GT(qRed(lowerLeft), 128);
    EXPECT_LT(qBlue(lowerLeft), 128);
}

// An edit takes the scene's lock as this scope does; stopping playback for it is another matter.
TEST_F(SlowFrame, AnEditGetsTheSceneWhileAFrameOfPlaybackIsDecoded)
{
    ASSERT_TRUE(video);
    FrameDecodes::SetTestDelay(10s);
    draft->StartPlay(PlayContent::Video);
    ASSERT_TRUE(test::WaitUntil([&] { return PlayThread().IsPlaybackRunning(); }));
    std::this_thread::sleep_for(500ms);

    const auto began = std::chrono::steady_clock::now();
    {
        const SceneEditScope edit(*draft.Cutter());
        EXPECT_LT(std::chrono::steady_clock::now() - began, 500ms) << "the edit waited for the frame";
    }
    EXPECT_TRUE(PlayThread().IsPlaybackRunning());

    FrameDecodes::SetTestDelay({});
    draft->StopPlay();
}

// A clip given a file that no decoder has read yet, then played: the decoder is opened, and the file read, only by the
// frame's decodes, which the stand-in delay precedes, and never while the clips are gathered under the scene's lock.
TEST_F(SlowFrame, AFrameOpensItsDecodersOnlyOutOfTheScenesLock)
{
    ASSERT_TRUE(video);
    const QString other = test::MakeVideo("other.mp4", {.frames = 60, .options = {"-vf", "negate"}});
    ASSERT_TRUE(draft->RelinkClipFile(video, U7Material(ResourceType::Video, other, "other")));
    const int openBefore = U7VideoContext::OpenDecoderCount();

    FrameDecodes::SetTestDelay(10s);
    draft->StartPlay(PlayContent::Video);
    ASSERT_TRUE(test::WaitUntil([&] { return PlayThread().IsPlaybackRunning(); }));
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(U7VideoContext::OpenDecoderCount(), openBefore) << "a decoder was opened while the clips were gathered";

    FrameDecodes::SetTestDelay({});
    EXPECT_TRUE(test::WaitUntil([&] { return U7VideoContext::OpenDecoderCount() > openBefore; }));
    draft->StopPlay();
}

// A draft as it opens, or once its files are found again: no clip has a frame yet. The first still decodes the video on
// top, which covers the frame, and opens no decoder for the videos that it hides.
TEST_F(SlowFrame, TheFirstFrameOfFreshMediaDecodesNothingThatTheTopVideoHides)
{
    ASSERT_TRUE(video);
    constexpr int kHidden = 8;
    const QString below = test::MakeVideo("below.mp4", {.frames = 20, .options = {"-vf", "negate"}});
    std::vector<U7TrackClip*> videos{video};
    for (int layer = 0; layer < kHidden; ++layer)
        videos.push_back(draft.Add(below));
    videos.push_back(draft.Add(test::MakeVideo("top.mp4", {.frames = 20})));
    for (U7TrackClip* clip : videos) {
        ASSERT_TRUE(clip);
        ASSERT_TRUE(draft->RelinkClipFile(clip, U7Material(ResourceType::Video, clip->GetFilepath(), "again")));
    }
    const int openBefore = U7VideoContext::OpenDecoderCount();

    EXPECT_EQ(ShownAt(Frame(5)), 5);
    EXPECT_LE(U7VideoContext::OpenDecoderCount() - openBefore, 2) << "the hidden videos were decoded";
}

// An export that gave up waiting for its frame goes, and the draft is edited on: the request still queued keeps the
// buffer that it answers in, and draws none of the clips that it names, which may be gone.
TEST_F(SlowFrame, AFrameAnExportGaveUpOnKeepsItsBufferAndDrawsNoClipThatWentMeanwhile)
{
    ASSERT_TRUE(video);
    FrameDecodes::SetTestDelay(10s);
    draft->Preview(Frame(5));
    ASSERT_TRUE(test::WaitUntil([&] { return PlayThread().IsUserMediaBusy(); }));

    const U7PreviewSetting canvas = draft->GetPreviewSettings();
    auto buffer = std::make_shared<RenderImageBuffer>();
    buffer->Init(canvas.width, canvas.height);
    buffer->time = Frame(5);
    buffer->clips = {video};
    PlayThread().PlayClips(buffer);
    ASSERT_FALSE(buffer->WaitForImageData(200ms)) << "the frame before was not slow";
    buffer->GiveUp();
    const std::weak_ptr<RenderImageBuffer> queued = buffer;
    buffer.reset();
    EXPECT_FALSE(queued.expired()) << "the request queued for the play thread does not keep the buffer";
    ASSERT_TRUE(draft.Run(new U7RemoveClipCommand(draft.Cutter(), {video}, {})));

    FrameDecodes::SetTestDelay({});
    ASSERT_TRUE(PlayThread().WaitForRequests());
    EXPECT_TRUE(queued.expired());
    // The play thread goes on drawing the draft as it now is.
    EXPECT_EQ(ShownAt(Frame(5)), kStillNumber);
}

// A frame of playback that does not end in time keeps an export from starting: the film's first frames would be drawn
// with the clips placed where that frame places them. The export fails, and says so, rather than write such a film.
TEST_F(SlowFrame, AnExportFailsWhenPlaybackDoesNotLeaveTheDraftInTime)
{
    ASSERT_TRUE(video);
    FrameDecodes::SetTestDelay(120s);
    draft->StartPlay(PlayContent::Video);
    // Playback that has not begun its frame yet leaves the draft as soon as it is asked to.
    ASSERT_TRUE(test::WaitUntil([&] { return FrameDecodes::InTestDelay(); }));

    U7Muxer muxer(*draft.Cutter(), test::ScratchPath("film.mp4"), {.resolution = ExportResolution::Res480P});
    EXPECT_EQ(muxer.StepMux(false), U7Muxer::kFailed);
    FrameDecodes::SetTestDelay({});
}
