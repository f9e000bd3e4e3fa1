// What a thread that holds the scene's lock does where it would wait for the play, sound or export threads, in a build
// without the check that ends the process there: it leaves the wait out, or puts off what has to wait until its hold is
// over, and nothing is freed from under those threads meanwhile.

#include "PlatformWindow.h"
#include "editing/U7MaterialPreview.h"
#include "foundation/SceneLock.h"
#include "media/U7ThumbnailStore.h"
#include "playback/U7PlayThread.h"
#include "playback/export/PipelineStage.h"
#include "playback/sound/PreviewAudio.h"
#include "support/Draft.h"
#include "support/Media.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

using namespace std::chrono_literals;
using test::Frame;

namespace {

using Clock = std::chrono::steady_clock;

/// A draft of a numbered video with sound, with the check of waits off as in a build without it.
class HeldScene : public testing::Test {
protected:
    HeldScene()
    {
        scene_waits::SetChecksSceneWaitsForTests(false);
        U7ThumbnailStore::Instance()->EnableWarmup(false);
        video = draft.Add(test::MakeVideo("footage.mp4", {.frames = 90, .sound = "sine=440"}));
    }
    ~HeldScene() override
    {
        scene_waits::SetChecksSceneWaitsForTests(std::nullopt);
        U7ThumbnailStore::Instance()->EnableWarmup(true);
    }

    SceneLock& Scene() const { return draft->Mutex(); }

    test::Draft draft;
    U7TrackClip* video = nullptr;
};

/// A job of an export's stage that runs until it is let go, or for ten seconds.
class HeldJob {
public:
    bool operator()()
    {
        std::unique_lock lock(m_mutex);
        m_running = true;
        m_changed.notify_all();
        return m_changed.wait_for(lock, 10s, [this] { return m_released; });
    }
    void WaitUntilRunning()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, 10s, [this] { return m_running; });
    }
    void Release()
    {
        const std::scoped_lock lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_running = false;
    bool m_released = false;
};

} // namespace

// The bound is what lets the encoder write its next frame into one that it handed over before, so a job that finds no
// room fails rather than wait or go beyond it.
TEST_F(HeldScene, AnExportsStageNeitherWaitsForRoomNorGoesBeyondItsBound)
{
    HeldJob held;
    PipelineStage stage(2);
    ASSERT_TRUE(stage.Post([&] { return held(); }));
    held.WaitUntilRunning();
    std::atomic<int> ran = 0;
    const auto job = [&] { return ++ran > 0; };
    {
        const std::scoped_lock hold(Scene());
        const Clock::time_point began = Clock::now();
        EXPECT_TRUE(stage.Post(job)) << "a job that found room was refused";
        EXPECT_FALSE(stage.Post(job)) << "a job went beyond the stage's bound";
        EXPECT_FALSE(stage.Post(job)) << "the stage took jobs after one failed";
        EXPECT_FALSE(stage.Drain()) << "the stage was taken for drained while a job ran";
        EXPECT_LT(Clock::now() - began, 2s) << "the stage was waited for";
    }
    held.Release();
    EXPECT_FALSE(stage.Drain()) << "a stage that refused a job was taken for whole";
    EXPECT_EQ(ran, 1);
}

TEST_F(HeldScene, ThePreviewsSoundStartsAndEndsWithoutWaitingForItsThreads)
{
    ASSERT_TRUE(video);
    std::optional<PreviewAudio> sound;
    {
        const std::scoped_lock hold(Scene());
        const Clock::time_point began = Clock::now();
        // Its producer waits for the scene to read the first sound, and its end for that producer.
        sound.emplace(*draft.Cutter(), Frame(0));
        sound.reset();
        EXPECT_LT(Clock::now() - began, 400ms) << "the sound's threads were waited for";
    }
    // Ended as the hold ended; a new sound plays as usual.
    sound.emplace(*draft.Cutter(), Frame(0));
    sound->PrepareForFrame(0ms);
    sound.reset();
}

TEST_F(HeldScene, TheOutputEndsOnceTheHoldIsOverWhileThePlayThreadWaitsForTheScene)
{
    ASSERT_TRUE(video);
    ASSERT_TRUE(draft->InitializeOutput(std::make_shared<platform::NativeWindow>(0, QSize(64, 36))));
    ASSERT_TRUE(draft->GetPlayThread()->WaitForRequests());
    {
        const std::scoped_lock hold(Scene());
        // The frame waits for the scene that this thread holds.
        draft->GetPlayThread()->Preview(Frame(10));
        std::this_thread::sleep_for(200ms);
        const Clock::time_point began = Clock::now();
        draft->UninitializeOutput();
        EXPECT_LT(Clock::now() - began, 2s) << "the play thread was waited for";
        EXPECT_EQ(draft->GetPlayThread(), nullptr);
    }
    // The thread drew its frame and ended; the draft binds an output again.
    ASSERT_TRUE(draft->InitializeOutput(std::make_shared<platform::NativeWindow>(0, QSize(64, 36))));
    EXPECT_TRUE(draft->GetPlayThread()->WaitForRequests());
}

TEST_F(HeldScene, AMaterialPreviewLetGoOfUnderTheHoldLivesUntilThePlayThreadHasLeftIt)
{
    ASSERT_TRUE(video);
    ASSERT_TRUE(draft->InitializeOutput(std::make_shared<platform::NativeWindow>(0, QSize(64, 36))));
    U7MaterialPreview::Owner preview = U7MaterialPreview::Make(draft.Cutter());
    bool destroyed = false;
    QObject::connect(preview.get(), &QObject::destroyed, [&] { destroyed = true; });
    const U7Material material(ResourceType::Video, test::MakeVideo("material.mp4", {.frames = 300}), "material");
    preview->SwitchPlayTo();
    ASSERT_TRUE(preview->PreviewMaterial(&material, draft->GetPreviewSettings()));
    ASSERT_TRUE(test::WaitUntil([&] { return preview->IsPlaying(); }));
    {
        const std::scoped_lock hold(Scene());
        // The next frame of the material waits for this hold.
        std::this_thread::sleep_for(100ms);
        preview.reset();
        EXPECT_FALSE(destroyed) << "the preview was destroyed while the play thread could still draw it";
    }
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(draft->GetPlayThread()->IsRunning());
    EXPECT_TRUE(draft->GetPlayThread()->WaitForRequests());
}

// The output is ended under the same hold, after the preview was let go of: its play thread, waiting for the scene,
// still draws the preview once the hold is over, so the preview may go only after that thread has ended.
TEST_F(HeldScene, AMaterialPreviewLetGoOfBeforeTheOutputEndsOutlivesItsPlayThread)
{
    ASSERT_TRUE(video);
    auto window = std::make_shared<platform::NativeWindow>(0, QSize(64, 36));
    ASSERT_TRUE(draft->InitializeOutput(window));
    const std::weak_ptr<platform::NativeWindow> drawnOn = std::exchange(window, nullptr);
    U7MaterialPreview::Owner preview = U7MaterialPreview::Make(draft.Cutter());
    std::optional<bool> outputStood;
    QObject::connect(preview.get(), &QObject::destroyed, [&] { outputStood = !drawnOn.expired(); });
    const U7Material material(ResourceType::Video, test::MakeVideo("material.mp4", {.frames = 300}), "material");
    preview->SwitchPlayTo();
    ASSERT_TRUE(preview->PreviewMaterial(&material, draft->GetPreviewSettings()));
    ASSERT_TRUE(test::WaitUntil([&] { return preview->IsPlaying(); }));
    {
        const std::scoped_lock hold(Scene());
        std::this_thread::sleep_for(100ms);
        preview.reset();
        draft->UninitializeOutput();
    }
    ASSERT_TRUE(outputStood.has_value()) << "the preview was not destroyed once the hold was over";
    EXPECT_FALSE(*outputStood) << "the preview was destroyed while its play thread and output still stood";
    EXPECT_EQ(draft->GetPlayThread(), nullptr);
}
