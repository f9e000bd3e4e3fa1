/*
 * Drives a draft's play thread from the test's thread and judges it by what comes back: signals
 * for time, end and presented frames, the pixels of stills, and sound recorded from the speaker.
 * Signals that the play thread emits reach the counters through the event queue, so a test that
 * counts frames first waits for the thread's requests and then runs the events. Holding the
 * scene's lock or an open edit keeps a frame unfinished, which makes overlapping requests
 * repeatable.
 */
#include "playback/U7PlayThread.h"

#include "Audio/U7AudioRecordHelper.h"
#include "PlatformWindow.h"
#include "editing/SceneEditScope.h"
#include "playback/ImageRingBuffer.h"
#include "playback/sound/U7AudioPlayer.h"
#include "support/Draft.h"
#include "support/Media.h"
#include "support/Sandbox.h"
#include "support/SceneHeld.h"
#include "support/Servers.h"
#include "support/Sound.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using test::Frame;

namespace {

class Playback : public testing::Test {
protected:
    Playback()
    {
        // With a window the preview draws through the default backend, as the editor's does.
        draft->InitializeOutput(std::make_shared<platform::NativeWindow>(0, QSize(64, 36)));
        // With the listener as context, a signal from another thread is queued to this one, so the
        // counters need no lock but change only while events run.
        QObject::connect(draft.Cutter(), &U7Cutter::endPlay, &listener, [this] { ++ends; });
        QObject::connect(draft.Cutter(), &U7Cutter::updateTime, &listener,
                         [this](const U7Time& time) { times.push_back(time.getFrameNo()); });
    }
    // The switch belongs to the program, not to the draft.
    ~Playback() override { U7PreviewScene::SetLoopSelectedRange(m_looped); }

    // Needs a bound output: without one the draft has no play thread to dereference.
    U7PlayThread& PlayThread() const { return *draft->GetPlayThread(); }

    // Lets earlier requests finish and delivers their signals before clearing the counters.
    // Otherwise a late time from an earlier preview could come first in `times` and be taken for
    // the start of this play.
    void Start(PlayContent content = PlayContent::All)
    {
        PlayThread().WaitForRequests();
        QCoreApplication::processEvents();
        times.clear();
        ends = 0;
        draft->StartPlay(content);
    }

    bool Ends() const
    {
        return test::WaitUntil([this] { return ends > 0; });
    }

    test::Draft draft;
    // Destroyed before the draft, which cuts the connections, so nothing signalled while the draft
    // closes reaches counters that are already gone.
    QObject listener;
    std::vector<int> times;
    int ends = 0;

private:
    // Read before the test's body runs, so it holds the setting from before the test.
    const bool m_looped = U7PreviewScene::IsLoopSelectedRange();
};

/// What the speaker plays during a call, from its first sound to its last.
test::Samples Listen(const std::function<void()>& play)
{
    // Recording starts 300 ms before the call and goes on 500 ms after it, so that neither the
    // first sound nor a late end is cut off; the silence around them is trimmed below.
    U7AudioRecordHelper microphone;
    EXPECT_TRUE(microphone.start(test::ScratchPath("heard.m4a"), {}));
    test::RunEventsFor(300ms);
    play();
    test::RunEventsFor(500ms);
    microphone.stop();

    const test::Samples heard = test::DecodeSound(microphone.outputFilePath());
    const auto isSound = [](int sample) { return sample > 1000; };
    const auto first = std::ranges::find_if(heard, isSound);
    // In a silent recording `first` is the end while the backward search gives the beginning.
    // Taking the later of the two makes the range empty instead of reversed.
    return {first, std::max(first, std::find_if(heard.rbegin(), heard.rend(), isSound).base())};
}

} // namespace

TEST_F(Playback, RunsToTheLastFrameOnceAndThenStartsAgainFromTheFirst)
{
    draft.Add(test::MakeVideo("footage.mp4", {.frames = 20, .sound = "sine=440"}));
    for (const PlayContent content : {PlayContent::All, PlayContent::Audio}) {
        Start(content);
        ASSERT_TRUE(Ends());
        EXPECT_EQ(times.back(), 19);
        // Twenty frames are numbered 0 to 19, and the last may be reported only once.
        EXPECT_EQ(std::ranges::count(times, 19), 1);
        EXPECT_TRUE(std::ranges::is_sorted(times));
        EXPECT_FALSE(draft->IsPlaying());
        // Puts the position just past frame 19, so the round with sound alone has to go back
        // before it can play to the end again.
        draft->Preview(Frame(20));
    }
}

TEST_F(Playback, PausesWhereItIsAndLoopsUntilStopped)
{
    draft.Add(test::MakeVideo("footage.mp4", {.frames = 10}));
    U7PreviewScene::SetLoopSelectedRange(true);
    Start();
    // Frame 9 is the last of ten, so its second report means that the play has wrapped around.
    ASSERT_TRUE(test::WaitUntil([&] { return std::ranges::count(times, 9) >= 2; }));
    draft->Pause();
    ASSERT_TRUE(Ends());
    EXPECT_TRUE(draft->IsPause());
    const int pausedAt = draft->GetCurTime().getFrameNo();
    EXPECT_EQ(pausedAt, times.back());

    Start();
    ASSERT_TRUE(test::WaitUntil([&] { return !times.empty(); }));
    // The first time reported after the restart shows that play resumes at the pause and not at
    // frame 0.
    EXPECT_EQ(times.front(), pausedAt);
    draft->StopPlay();
    EXPECT_FALSE(draft->IsPlaying());
}

TEST_F(Playback, AnEmptySceneEndsAndASuspendedOneDoesNotStart)
{
    Start();
    EXPECT_TRUE(Ends());

    draft.Add(test::MakeVideo("footage.mp4"));
    // From here on neither a play nor a preview asked of the thread directly may set it running.
    draft->SuspendUserPreviewAndPlayback();
    Start();
    PlayThread().Preview(Frame(3));
    EXPECT_FALSE(PlayThread().IsRunning());
}

TEST_F(Playback, TenScrubsDuringOneFrameDrawOneMore)
{
    draft.Add(test::MakeVideo("footage.mp4"));
    PlayThread().WaitForRequests();
    int drawn = 0;
    QObject::connect(draft.Cutter(), &U7Cutter::previewFramePresented, &listener, [&] { ++drawn; });
    draft->ArmPreviewPresentedNotify();
    {
        const std::scoped_lock holdsTheFrameUp(draft->Mutex());
        PlayThread().Preview(Frame(1));
        // Frame 1 must have been taken up before the scrubs come. Were it still waiting, they
        // could replace it and only one frame would be drawn.
        ASSERT_TRUE(test::WaitUntil([&] { return PlayThread().IsUserMediaBusy(); }));
        for (int frame = 31; frame <= 40; ++frame)
            PlayThread().Preview(Frame(frame));
    }
    // Comes after the hold has ended, since the frame cannot be finished before that. Frame 1 and
    // one frame for the ten requests make two.
    PlayThread().WaitForRequests();
    QCoreApplication::processEvents();
    EXPECT_EQ(drawn, 2);
}

TEST_F(Playback, AFrameIsAskedForAndTheTimelineReadWhileAnotherIsDrawn)
{
    draft.Add(test::MakeVideo("footage.mp4"));
    PlayThread().WaitForRequests();
    int drawn = 0;
    QObject::connect(draft.Cutter(), &U7Cutter::previewFramePresented, &listener, [&] { ++drawn; });
    draft->ArmPreviewPresentedNotify();
    {
        // If one of the calls below waited for the scene, it could go on only once the hold was
        // over, and Held() would then no longer be true.
        const test::SceneHeld frameBeingDrawn(draft->Mutex());
        draft->Preview(Frame(3));
        EXPECT_EQ(draft->GetTimeLength(), Frame(60));
        EXPECT_EQ(draft->GetTrackCount(), 1);
        EXPECT_EQ(draft->GetClips().size(), 1U);
        EXPECT_TRUE(frameBeingDrawn.Held()) << "the window's thread waited for the frame";
    }
    PlayThread().WaitForRequests();
    QCoreApplication::processEvents();
    EXPECT_EQ(drawn, 1);
}

TEST_F(Playback, ACanvasChangeDoesNotGiveUpOnAFrameThatWaitsForTheEdit)
{
    draft.Add(test::MakeVideo("footage.mp4"));
    PlayThread().WaitForRequests();
    // Stays open until the test ends, so frame 1 cannot be finished. If it is still busy after the
    // canvas change, the change neither waited for it nor gave it up.
    const SceneEditScope edit(*draft.Cutter());
    PlayThread().Preview(Frame(1));
    ASSERT_TRUE(test::WaitUntil([&] { return PlayThread().IsUserMediaBusy(); }));
    draft->ChangeResolutionRatio(U7PreviewSetting::RatioType::Ratio9x16);
    // Waiting for that frame would freeze the editor until the wait ran out and the frame was written off.
    EXPECT_TRUE(PlayThread().IsUserMediaBusy());
}

TEST_F(Playback, StillsAreSpreadOverTheTimeline)
{
    draft.Add(test::MakeVideo("footage.mp4"));
    const U7PreviewSetting canvas = draft->GetPreviewSettings();
    // Four slots for four stills, so none is displaced before it is read; each pixel takes four
    // bytes.
    const auto ring = std::make_shared<ImageRingBuffer>(4, std::size_t{4} * canvas.width * canvas.height);
    PlayThread().RenderImageSequence(4, ring);
    PlayThread().WaitForRequests();

    // Four stills over the video's 60 frames lie 60 / 4 = 15 frames apart, starting at 0.
    for (const int expected : {0, 15, 30, 45}) {
        U7Time time;
        const std::uint8_t* pixels = nullptr;
        ASSERT_TRUE(ring->Pop(time, pixels));
        EXPECT_EQ(test::NumberOf({pixels, canvas.width, canvas.height, QImage::Format_RGBA8888}), expected);
    }
}

TEST_F(Playback, TheEngineShutsDownWhilePlaying)
{
    draft.Add(test::MakeVideo("footage.mp4", {.frames = 300, .sound = "sine=440"}));
    // Nothing stops this play: the fixture closes the draft in the middle of the 300 frames, and
    // the test passes if that neither hangs nor crashes.
    Start();
    EXPECT_TRUE(test::WaitUntil([&] { return times.size() > 2; }));
}

TEST(OutputStartedAside, APreviewAskedBeforeItIsUpIsDrawnOnceItIs)
{
    test::Draft draft;
    draft.Add(test::MakeVideo("footage.mp4"));
    draft->StartInitializingOutput(std::make_shared<platform::NativeWindow>(0, QSize(64, 36)));
    int drawn = 0;
    const QObject listener;
    QObject::connect(draft.Cutter(), &U7Cutter::previewFramePresented, &listener, [&] { ++drawn; });
    draft->ArmPreviewPresentedNotify();
    // Asked without waiting for the output; the request must be kept until the output can draw it.
    draft->Preview(Frame(7));
    ASSERT_TRUE(draft->GetPlayThread());
    EXPECT_TRUE(test::WaitUntil([&] { return drawn == 1; }));
    EXPECT_EQ(draft->GetCurTime(), Frame(7));
}

TEST(OutputStartedAside, AStartThatIsEndedBeforeItIsWaitedForBindsNothing)
{
    test::Draft draft;
    draft->StartInitializingOutput(std::make_shared<platform::NativeWindow>(0, QSize(64, 36)));
    draft->UninitializeOutput();
    EXPECT_FALSE(draft->OutputReady());
    EXPECT_FALSE(draft->GetOutput());
    // And it can be started again.
    draft->StartInitializingOutput(nullptr);
    EXPECT_TRUE(draft->OutputReady());
}

TEST(RealTimeSound, AToneHasNoGapsAcrossACutEvenWhileFramesAreSlow)
{
    const test::PrivateSound sound;
    test::Draft draft;
    draft->InitializeOutput(nullptr);
    // Splits the clip at frame 50, so the tone has to carry on from one clip into the next.
    draft->CutClip(Frame(50), {draft.Add(test::MakeVideo("footage.mov", {.frames = 120, .sound = "sine=440"}))}, 0);
    draft->Preview({});
    QObject listener;
    // A direct connection runs the sleep on the thread that emits the signal and so holds up the
    // play itself; a queued one would stall only the test's thread.
    QObject::connect(
        draft.Cutter(), &U7Cutter::updateTime, &listener, [] { QThread::msleep(250); }, Qt::DirectConnection);

    const test::Samples heard = Listen([&] {
        draft->StartPlay(PlayContent::All);
        EXPECT_TRUE(test::WaitUntil([&] { return !draft->IsPlaying(); }));
    });
    ASSERT_GT(heard.size(), 3u * 44100);
    EXPECT_NEAR(test::PitchOf(heard), 440, 3);
    const double level = test::LevelOf(heard);
    // Compares stretches of 441 samples, 10 ms each, with the level of the whole. The first and
    // last stretches are left out, as the tone may begin or end within them.
    for (std::size_t at = 441; at + 882 < heard.size(); at += 441)
        ASSERT_GT(test::LevelOf(std::span(heard).subspan(at, 441)), level * 0.8) << "a gap at sample " << at;
}

TEST(RealTimeSound, ThePlayerPlaysTheBlocksItIsGiven)
{
    const test::PrivateSound sound;
    const QByteArray tone = test::Ffmpeg({"-f", "lavfi", "-i", "sine=660:d=2", "-ac", "2", "-f", "s16le", "-"});
    U7Audio block;
    // The tone is made stereo to match the block, and the byte count is turned into the block's
    // sample count.
    block.Append(tone.constData(), static_cast<int>(tone.size()) / U7Audio::kBytesPerSample);

    U7AudioPlayer player;
    const test::Samples heard = Listen([&] {
        // A failure here leaves only the lambda; Listen() still finishes, and the length check
        // below then fails on the silence.
        ASSERT_TRUE(player.Initialize());
        while (block.SampleCount() > 0) {
            // Take() removes what it returns, so the loop ends when the block is used up. The
            // pause spreads the steps out instead of handing over two seconds of sound at once.
            player.Play(block.Take(U7Audio::kSamplesPerStep));
            test::RunEventsFor(33ms);
        }
    });
    ASSERT_GT(heard.size(), 11025u);
    EXPECT_NEAR(test::PitchOf(heard), 660, 15);
}
