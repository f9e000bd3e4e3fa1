/*
 * Checks that calls made on the window's thread return quickly while the play thread is held up in
 * a slow frame, and that waits meant to outlast the frame do so. The fixture puts two clips in a
 * draft and lets the play thread settle. Its tests then slow the frames, start playback and assert
 * with SlowFrames::Begun that a frame is under way before the calls under test. Without that order
 * the calls could meet an idle thread and prove nothing. A separate death test covers waiting
 * while holding the scene.
 */
#include "editing/SceneEditScope.h"
#include "editing/commands/U7AdjustClipPosCommand.h"
#include "playback/U7PlayThread.h"
#include "support/Draft.h"
#include "support/Media.h"
#include "support/SlowFrames.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <functional>

using namespace std::chrono_literals;
using test::Frame;

namespace {

/// The longest that one call may hold the window's thread: a beat of its events. It is the behaviour asked for, not
/// a speed: the calls below must not wait for the frame at all, which takes 10 s.
constexpr auto kHeartbeat = 500ms;

// One case of the parameterized test. The name ends up in the test's own name, so it must be
// unique and free of spaces and dashes.
struct Call {
    const char* name;
    std::function<void(test::Draft& draft)> run;
};

std::ostream& operator<<(std::ostream& stream, const Call& call)
{
    return stream << call.name;
}

/// Calls made while the play thread is in the middle of a frame of playback that takes 10 s.
class WhileAFrameTakesLong : public testing::TestWithParam<Call> {
protected:
    WhileAFrameTakesLong()
    {
        draft->InitializeOutput(nullptr);
        first = draft.Add(test::MakeVideo("first.mp4"));
        draft.Add(test::MakeVideo("second.mp4"), Frame(60), 0);
        // Lets whatever the setup asked of the play thread finish before a test slows the frames.
        draft->GetPlayThread()->WaitForRequests();
    }
    ~WhileAFrameTakesLong() override
    {
        // Must go first: with the slowing still on, StopPlayAndWait could be held up by a frame of
        // 10 s. The members' destructors would come too late, as they run after this body.
        slow.reset();
        draft->StopPlayAndWait();
    }

    test::Draft draft;
    U7TrackClip* first = nullptr;
    std::optional<test::SlowFrames> slow;
};

TEST_P(WhileAFrameTakesLong, ReturnsWithinAHeartbeat)
{
    slow.emplace();
    draft->StartPlay(PlayContent::All);
    ASSERT_TRUE(test::SlowFrames::Begun(*draft->GetPlayThread()));

    const auto began = std::chrono::steady_clock::now();
    GetParam().run(draft);
    const auto took = std::chrono::steady_clock::now() - began;
    EXPECT_LT(took, kHeartbeat) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
}

INSTANTIATE_TEST_SUITE_P(
    Calls, WhileAFrameTakesLong,
    testing::Values(
        Call{"APressOfStop", [](test::Draft& draft) { draft->StopPlay(); }},
        Call{"APauseAndAPressOfPlay",
             [](test::Draft& draft) {
                 draft->Pause();
                 draft->StartPlay(PlayContent::All);
             }},
        Call{"AStopAndAPressOfPlay",
             [](test::Draft& draft) {
                 draft->StopPlay();
                 draft->StartPlay(PlayContent::All);
             }},
        Call{"AFrameAskedFor", [](test::Draft& draft) { draft->Preview(Frame(30)); }},
        Call{"ACanvasOfAnotherSize",
             [](test::Draft& draft) { draft->ChangeResolutionRatio(U7PreviewSetting::RatioType::Ratio9x16); }},
        Call{"AReleaseOfATrim",
             [](test::Draft& draft) {
                 U7TrackClip* clip = draft->GetClip(0, 0);
                 auto* trim =
                     new U7AdjustClipPosCommand(draft.Cutter(), clip, clip->GetTrackPos(), clip->GetDuration(), false);
                 trim->SetNewPos(clip->GetTrackPos(), Frame(40));
                 draft.Run(trim);
             }},
        Call{"ASplit",
             [](test::Draft& draft) { draft->CutClip(Frame(20), {draft->GetClip(0, 0)}, U7Cutter::kCutSplit); }},
        Call{"AnUndo", [](test::Draft& draft) { draft.Undo(); }}),
    [](const testing::TestParamInfo<Call>& info) { return info.param.name; });

TEST_F(WhileAFrameTakesLong, ADraftClosedWaitsUntilThePlayThreadIsOffItAndNotLonger)
{
    slow.emplace(1500ms);
    draft->StartPlay(PlayContent::All);
    ASSERT_TRUE(test::SlowFrames::Begun(*draft->GetPlayThread()));
    const auto began = std::chrono::steady_clock::now();
    // The limit of 200 ms runs out well inside the frame of 1500 ms, so this wait has to fail and
    // leave the thread running.
    EXPECT_FALSE(draft->GetPlayThread()->StopAndWait(200ms));
    EXPECT_TRUE(draft->GetPlayThread()->IsRunning()) << "a wait that ran out said that the play thread had stopped";
    EXPECT_TRUE(draft->StopPlayAndWait());
    // The frame lasts 1500 ms, but it began before the clock was read; asking for 1 s leaves 500
    // ms of slack for that.
    EXPECT_GE(std::chrono::steady_clock::now() - began, 1s) << "it reported stopped while a frame was being drawn";
    EXPECT_FALSE(draft->GetPlayThread()->IsRunning());
    EXPECT_FALSE(draft->GetPlayThread()->IsUserMediaBusy());
}

TEST_F(WhileAFrameTakesLong, PlayPressedAgainWhilePlaybackWindsDownPlaysOn)
{
    slow.emplace(300ms);
    draft->StartPlay(PlayContent::Video);
    ASSERT_TRUE(test::SlowFrames::Begun(*draft->GetPlayThread()));
    // Both calls are made during the slowed frame, so the new run is asked for before the paused
    // one has wound down.
    draft->Pause();
    draft->StartPlay(PlayContent::Video);
    EXPECT_TRUE(draft->IsPlaying());
    slow.reset();
    // The paused run gives way to the new one, which plays on; it ends only when stopped.
    test::RunEventsFor(600ms);
    EXPECT_TRUE(draft->IsPlaying());
    EXPECT_FALSE(draft->IsPause());
    draft->StopPlay();
    EXPECT_FALSE(draft->IsPlaying());
    // StopPlay does not wait for the thread: IsPlaying is false at once, while IsRunning has to be
    // polled.
    EXPECT_TRUE(test::WaitUntil([&] { return !draft->GetPlayThread()->IsRunning(); }));
}

TEST(SceneWaits, AWaitForThePlayThreadByAThreadThatHoldsTheSceneEndsTheRunNamingTheCallAndItsStack)
{
    // This style starts the test program afresh for the child instead of carrying on from a bare
    // fork, which matters in a process with several threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            test::Draft draft;
            draft->InitializeOutput(nullptr);
            const SceneEditScope edit(*draft.Cutter());
            draft->GetPlayThread()->WaitForRequests();
        },
        "U7PlayThread::WaitForRequests waits for the play thread while this thread holds a scene's lock.*"
        "U7PlayThread::PostAndWait");
}

} // namespace
