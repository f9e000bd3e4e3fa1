#include "clipmodel/U7Track.h"
#include "clips/U7VideoClip.h"
#include "compositor/FrameComposer.h"
#include "editing/U7Cutter.h"
#include "editing/commands/U7AdjustClipPosCommand.h"
#include "editing/commands/U7MirrorClipCommand.h"
#include "editing/commands/U7RemoveClipCommand.h"
#include "playback/ImageRingBuffer.h"
#include "playback/U7Muxer.h"
#include "playback/U7PlayThread.h"
#include "session/U7TemplateScene.h"
#include "support/Draft.h"
#include "support/EngineExport.h"
#include "support/EngineSlowComposition.h"
#include "support/EngineTemplates.h"
#include "support/Media.h"
#include "support/Sandbox.h"
#include "support/SlowFrames.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QImage>

#include <atomic>
#include <cstddef>
#include <functional>
#include <new>
#include <thread>
#include <utility>

using namespace std::chrono_literals;
using test::Frame;
using test::Since;
using test::SlowComposition;

namespace {

/// The longest that an edit may wait for a frame that the play thread composes: the frame gives way to it after the
/// clip that it draws, and none of the clips takes longer than `kPerClip`. The bound is the behaviour, with room for a
/// busy machine; waiting for the whole frame takes ten times as long.
constexpr auto kLongestWait = 1s;
constexpr auto kPerClip = 500ms;
constexpr int kStillNumber = 77;

/// The number that the still in the ring shows once the play thread's requests are done; -1 when there is none.
int NumberIn(const test::Draft& draft, ImageRingBuffer& ring)
{
    const QImage still = draft.TakeStill(ring);
    return still.isNull() ? -1 : test::NumberOf(still);
}

/// A numbered still on the lowest track, covered by a numbered video, with clear pictures above: each frame draws the
/// video and `overlays` pictures.
class AFrameGivesWay : public testing::Test {
protected:
    explicit AFrameGivesWay(int overlays = 19, int videoFrames = 60)
    {
        draft->InitializeOutput(nullptr);
        const QString still = test::MakePicture("still.png", {1920, 1080}, kStillNumber);
        EXPECT_TRUE(draft.Add(still));
        video = draft.Add(test::MakeVideo("footage.mp4", {.frames = videoFrames}));
        const QString clear = test::MakePatchPicture("clear.png");
        for (int overlay = 0; overlay < overlays; ++overlay)
            EXPECT_TRUE(draft.Add(clear));
        PlayThread().WaitForRequests();
    }
    ~AFrameGivesWay() override
    {
        FrameComposer::SetTestDelay({});
        draft->StopPlayAndWait();
        PlayThread().WaitForRequests();
    }

    U7PlayThread& PlayThread() const { return *draft->GetPlayThread(); }

    /// Waits until the play thread draws a clip of the draft.
    bool DrawingAClip() const { return test::DrawingAClip(draft); }

    test::Draft draft;
    U7TrackClip* video = nullptr;
};

struct FrameKind {
    const char* name;
    /// Whether it is a still, which tells no one that it is being drawn.
    bool still;
    /// Begins a frame on the play thread; a still goes into the ring.
    std::function<void(test::Draft& draft, std::shared_ptr<ImageRingBuffer> ring)> begin;
};

struct Call {
    const char* name;
    std::function<void(test::Draft& draft, U7TrackClip* video)> run;
};

std::ostream& operator<<(std::ostream& stream, const FrameKind& kind)
{
    return stream << kind.name;
}

std::ostream& operator<<(std::ostream& stream, const Call& call)
{
    return stream << call.name;
}

const FrameKind kFrameKinds[] = {
    {"Preview", false, [](test::Draft& draft, const auto&) { draft->Preview(Frame(5)); }},
    {"Playback", false, [](test::Draft& draft, const auto&) { draft->StartPlay(PlayContent::Video); }},
    {"Still", true,
     [](test::Draft& draft, auto ring) { draft->GetPlayThread()->RenderImage(Frame(5), std::move(ring)); }},
};

const Call kCalls[] = {
    {"AnEdit",
     [](test::Draft& draft, U7TrackClip* video) { draft.Run(new U7MirrorClipCommand(draft.Cutter(), video)); }},
    {"AReleaseOfATrim",
     [](test::Draft& draft, U7TrackClip* video) {
         auto* trim =
             new U7AdjustClipPosCommand(draft.Cutter(), video, video->GetTrackPos(), video->GetDuration(), false);
         trim->SetNewPos(video->GetTrackPos(), Frame(40));
         draft.Run(trim);
     }},
    {"APressOfPlay", [](test::Draft& draft, U7TrackClip*) { draft->StartPlay(PlayContent::All); }},
    // What the monitor's menu asks when Ctrl+E opens it.
    {"TheMenusQuestion",
     [](test::Draft& draft, U7TrackClip* video) {
         draft->SelectTrackClip({video});
         EXPECT_FALSE(draft->GetSelectImageClipsOnCurTime().empty());
     }},
};

class WhileAFrameComposesSlowly : public AFrameGivesWay,
                                  public testing::WithParamInterface<std::tuple<FrameKind, Call>> {};

} // namespace

TEST_P(WhileAFrameComposesSlowly, ACallReturnsAfterOneClipsDrawingAtTheMost)
{
    ASSERT_TRUE(video);
    const auto& [kind, call] = GetParam();
    const auto ring = draft.StillRing();
    std::optional<SlowComposition> slow(std::in_place, kPerClip);
    kind.begin(draft, ring);
    // Well into the frame's clips, whose first takes as long as any.
    std::this_thread::sleep_for(kPerClip + 400ms);
    ASSERT_TRUE(kind.still ? ring->Size() == 0 : PlayThread().IsUserMediaBusy()) << "the frame is not in flight";

    const auto began = std::chrono::steady_clock::now();
    call.run(draft, video);
    const std::chrono::milliseconds waited = Since(began);
    EXPECT_LT(waited, kLongestWait) << waited.count() << " ms";
    RecordProperty("waited_ms", static_cast<int>(waited.count()));
    slow.reset();
    draft->StopPlayAndWait();
    EXPECT_TRUE(PlayThread().WaitForRequests());
}

INSTANTIATE_TEST_SUITE_P(FramesAndCalls, WhileAFrameComposesSlowly,
                         testing::Combine(testing::ValuesIn(kFrameKinds), testing::ValuesIn(kCalls)),
                         [](const testing::TestParamInfo<WhileAFrameComposesSlowly::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

namespace {

class WhileAFrameMeetsManyEdits : public AFrameGivesWay, public testing::WithParamInterface<FrameKind> {};

} // namespace

// More edits than a frame begins again for, one right after the other: once it no longer begins again, the frame lets
// each in between two clips and draws on without the clips that went meanwhile, such as one that it had yet to draw.
TEST_P(WhileAFrameMeetsManyEdits, EachWaitsForOneClipAtTheMostAndTheEditedDraftIsShownNext)
{
    ASSERT_TRUE(video);
    const FrameKind& kind = GetParam();
    const auto topmost = [&](int below) { return draft->GetClip(draft->GetTrackCount() - 1 - below, 0); };
    U7TrackClip* lastDrawn = topmost(0);
    U7TrackClip* drawnBeforeIt = topmost(1);
    ASSERT_TRUE(lastDrawn && drawnBeforeIt && lastDrawn != video && drawnBeforeIt != video);
    const std::vector<std::function<void()>> edits = [&] {
        std::vector<std::function<void()>> made(FrameGivesWay::kMostTimes,
                                                [&] { draft.Run(new U7MirrorClipCommand(draft.Cutter(), video)); });
        made.emplace_back([&] { draft.Run(new U7RemoveClipCommand(draft.Cutter(), {lastDrawn}, {})); });
        made.emplace_back([&] { draft.Undo(); });
        made.emplace_back([&] { draft.Run(new U7RemoveClipCommand(draft.Cutter(), {drawnBeforeIt}, {})); });
        made.emplace_back([&] { draft.Run(new U7RemoveClipCommand(draft.Cutter(), {video}, {})); });
        return made;
    }();

    const auto ring = draft.StillRing();
    int presented = 0;
    QObject listener;
    QObject::connect(draft.Cutter(), &U7Cutter::previewFramePresented, &listener, [&] { ++presented; });
    std::optional<SlowComposition> slow(std::in_place, kPerClip);
    kind.begin(draft, ring);
    std::this_thread::sleep_for(kPerClip + 400ms);
    ASSERT_TRUE(kind.still ? ring->Size() == 0 : PlayThread().IsUserMediaBusy()) << "the frame is not in flight";

    std::chrono::milliseconds longest{};
    for (std::size_t edit = 0; edit < edits.size(); ++edit) {
        // Each comes while the frame draws a clip, not while it gathers its clips again after the edit before.
        ASSERT_TRUE(DrawingAClip()) << "before edit " << edit + 1;
        const auto began = std::chrono::steady_clock::now();
        edits[edit]();
        const std::chrono::milliseconds waited = Since(began);
        EXPECT_LT(waited, kLongestWait) << "edit " << edit + 1 << " waited " << waited.count() << " ms";
        longest = std::max(longest, waited);
    }
    RecordProperty("longest_wait_ms", static_cast<int>(longest.count()));
    EXPECT_TRUE(kind.still ? ring->Size() == 0 : PlayThread().IsUserMediaBusy())
        << "the frame ended before the edits did, and did not meet them all";
    // Frames begun from now on are of the draft as edited; the one in flight may show some of it only.
    draft->ArmPreviewPresentedNotify();
    slow.reset();
    if (kind.still) {
        ASSERT_TRUE(PlayThread().WaitForRequests());
        EXPECT_EQ(ring->Size(), 1U) << "the still that met the edits was not drawn";
    } else {
        EXPECT_TRUE(test::WaitUntil([&] { return presented > 0; })) << "no frame of the edited draft was shown";
    }
    draft->StopPlayAndWait();
    ASSERT_TRUE(PlayThread().WaitForRequests());
    ring->Clear();
    PlayThread().RenderImage(Frame(5), ring);
    ASSERT_TRUE(PlayThread().WaitForRequests());
    EXPECT_EQ(NumberIn(draft, *ring), kStillNumber);
}

INSTANTIATE_TEST_SUITE_P(Frames, WhileAFrameMeetsManyEdits, testing::ValuesIn(kFrameKinds),
                         [](const testing::TestParamInfo<FrameKind>& info) { return std::string(info.param.name); });

// The frame that gave way is gathered again after the edit: it shows the draft as edited, not as it was when it began.
TEST_F(AFrameGivesWay, AStillBegunBeforeAnEditShowsTheEditedDraft)
{
    ASSERT_TRUE(video);
    const auto ring = draft.StillRing();
    PlayThread().RenderImage(Frame(5), ring);
    ASSERT_TRUE(PlayThread().WaitForRequests());
    ASSERT_EQ(NumberIn(draft, *ring), 5);

    std::optional<SlowComposition> slow(std::in_place, kPerClip);
    PlayThread().RenderImage(Frame(5), ring);
    std::this_thread::sleep_for(kPerClip + 400ms);
    ASSERT_EQ(ring->Size(), 0U) << "the still was not in flight during the edit";
    const auto began = std::chrono::steady_clock::now();
    ASSERT_TRUE(draft.Run(new U7RemoveClipCommand(draft.Cutter(), {video}, {})));
    EXPECT_LT(Since(began), kLongestWait);

    slow.reset();
    ASSERT_TRUE(PlayThread().WaitForRequests());
    EXPECT_EQ(NumberIn(draft, *ring), kStillNumber);
}

// An edit made again and again, each as soon as the one before ends, cannot keep a frame from its end: the frame gives
// way a few times, then draws all of its clips under one hold.
TEST_F(AFrameGivesWay, SteadyEditsDoNotStarveAFrame)
{
    ASSERT_TRUE(video);
    const auto ring = draft.StillRing();
    const SlowComposition slow(50ms);
    std::atomic<bool> done = false;
    std::thread editor([&] {
        while (!done) {
            const std::scoped_lock lock(draft->Mutex());
            std::this_thread::sleep_for(5ms);
        }
    });
    PlayThread().RenderImage(Frame(5), ring);
    // A starved frame never ends; a loaded machine stretches every 5 ms hold and sleep many times over.
    const bool drawn = test::WaitUntil([&] { return ring->Size() > 0; }, 120s);
    done = true;
    editor.join();
    ASSERT_TRUE(drawn) << "the frame never got to its end";
    EXPECT_EQ(NumberIn(draft, *ring), 5);
}

// A template's clips are drawn by a composer of its own, which gives way between them as the frame's does.
TEST(AFrameOfATemplateGivesWay, BetweenTheClipsOfItsScene)
{
    test::Draft draft;
    draft->InitializeOutput(nullptr);
    const QString still = test::MakePicture("still.png", {1920, 1080}, kStillNumber);
    const QString clear = test::MakePatchPicture("clear.png");
    const QString templateFile = test::ScratchPath("clear.tpl");
    {
        constexpr int kClipsInside = 10;
        ASSERT_TRUE(draft.Add(test::MakeVideo("footage.mp4", {.frames = 60})));
        for (int overlay = 1; overlay < kClipsInside; ++overlay)
            ASSERT_TRUE(draft.Add(clear));
        ASSERT_TRUE(test::SaveAsTemplate(templateFile));
        for (int added = 0; added < kClipsInside; ++added)
            draft.Undo();
    }
    ASSERT_TRUE(draft.Add(still));
    ASSERT_TRUE(U7TemplateScene::ImportTemplate(templateFile));
    U7TrackClip* nested = draft->GetClip(1, 0);
    ASSERT_TRUE(nested);
    U7PlayThread& playThread = *draft->GetPlayThread();
    const auto ring = draft.StillRing();
    playThread.RenderImage(Frame(5), ring);
    ASSERT_TRUE(playThread.WaitForRequests());
    ASSERT_EQ(NumberIn(draft, *ring), 5);

    std::optional<SlowComposition> slow(std::in_place, kPerClip);
    playThread.RenderImage(Frame(5), ring);
    // Past the template's own turn and into its scene's clips.
    std::this_thread::sleep_for(3 * kPerClip + 300ms);
    ASSERT_EQ(ring->Size(), 0U);
    const auto began = std::chrono::steady_clock::now();
    ASSERT_TRUE(draft.Run(new U7RemoveClipCommand(draft.Cutter(), {nested}, {})));
    EXPECT_LT(Since(began), kLongestWait);
    slow.reset();
    ASSERT_TRUE(playThread.WaitForRequests());
    EXPECT_EQ(NumberIn(draft, *ring), kStillNumber);
}

namespace {

/// A short film whose every frame draws eight clips slowly, 2 s in all, exported while another thread takes the
/// scene's lock now and then, as the autosave does.
class AnExportGivesWay : public AFrameGivesWay {
protected:
    static constexpr int kFrames = 5;
    AnExportGivesWay() : AFrameGivesWay(7, kFrames) {}

    /// Exports the draft into `film` step by step on this thread, and gives the last progress.
    int Export(const QString& film)
    {
        U7Muxer muxer(*draft.Cutter(), film, {.resolution = ExportResolution::Res480P});
        int progress = 0;
        do
            progress = muxer.StepClipMux(U7Time(), Frame(kFrames), false);
        while (progress >= 0 && progress < U7Muxer::kFinished);
        return progress;
    }
};

} // namespace

TEST_F(AnExportGivesWay, ItsFilmIsWholeAndRightAndTheSceneIsNeverHeldForAFrame)
{
    ASSERT_TRUE(video);
    const QString film = test::ScratchPath("film.mp4");
    std::atomic<bool> done = false;
    std::chrono::milliseconds longestWait{};
    int waits = 0;
    int progress = 0;
    {
        const SlowComposition slow(250ms);
        std::thread autosave([&] {
            while (!done) {
                // Less often than a frame ends, or the frame would stop its giving way and keep the lock to its end.
                std::this_thread::sleep_for(2500ms);
                const auto began = std::chrono::steady_clock::now();
                const std::scoped_lock lock(draft->Mutex());
                longestWait = std::max(longestWait, Since(began));
                ++waits;
            }
        });
        progress = Export(film);
        done = true;
        autosave.join();
    }
    ASSERT_EQ(progress, U7Muxer::kFinished);
    EXPECT_GE(waits, 4);
    EXPECT_LT(longestWait, kLongestWait) << longestWait.count() << " ms";
    RecordProperty("longest_wait_ms", static_cast<int>(longestWait.count()));

    std::vector<int> numbers;
    std::ranges::transform(test::DecodeFrames(film), std::back_inserter(numbers), test::NumberOf);
    EXPECT_EQ(numbers, (std::vector<int>{0, 1, 2, 3, 4}));
}

// A clip taken away while an export's frame gives way was played to that frame's time and is missing from what the
// frame would now draw: the film fails rather than pass such a frame for a whole one.
TEST_F(AnExportGivesWay, AClipTakenAwayWhileAFrameGivesWayFailsTheFilm)
{
    ASSERT_TRUE(video);
    const QString film = test::ScratchPath("film.mp4");
    std::atomic<int> progress = 0;
    const SlowComposition slow(250ms);
    std::thread exporter = test::ExportOnAThread(film, Frame(kFrames), progress);
    // The play thread holds the scene for longer than anything else does only while it draws a frame's clips.
    const bool drawing = test::DrawingAClip(draft);
    EXPECT_TRUE(drawing) << "no frame of the film was drawn";
    const bool removed = drawing && draft.Run(new U7RemoveClipCommand(draft.Cutter(), {video}, {}));
    exporter.join();
    ASSERT_TRUE(removed);
    EXPECT_EQ(progress, U7Muxer::kFailed);
}

namespace {

/// A video clip that tells when it is read where it may have gone: without its scene's lock, or out of the scene.
class WatchedVideo : public U7VideoClip {
public:
    WatchedVideo(const U7Material* material, U7Cutter& scene) : U7VideoClip(material), m_scene(scene) {}

    bool MediaReadFailed() const override
    {
        if (!m_scene.Mutex().HeldByThisThread() || !m_scene.GetContainer(this))
            readAway = true;
        return U7VideoClip::MediaReadFailed();
    }

    mutable std::atomic<bool> readAway = false;

private:
    U7Cutter& m_scene;
};

} // namespace

// A clip taken away by another thread as soon as its frame was gathered, before the frame was drawn, is not read
// again, and the film fails rather than draw a clip that may be gone.
TEST_F(AnExportGivesWay, AClipTakenAwayRightAfterItsFrameWasGatheredIsNotReadAndFailsTheFilm)
{
    ASSERT_TRUE(video);
    const U7Material material(ResourceType::Video, video->GetFilepath(), "watched");
    auto made = std::make_unique<WatchedVideo>(&material, *draft.Cutter());
    ASSERT_TRUE(made->Initialize(draft->GetPreviewSettings()));
    WatchedVideo* watched = made.get();
    U7Track* track = video->GetTrack();
    {
        const std::scoped_lock lock(draft->Mutex());
        ASSERT_TRUE(track->ReplaceClip(video, std::move(made)));
    }
    PlayThread().WaitForRequests();
    // Kept alive by the test, as an undo step would keep it, so that a read of it shows rather than crash.
    std::unique_ptr<U7TrackClip> taken;
    U7Muxer::SetTestGathered([&] {
        if (taken)
            return;
        std::thread editor([&] {
            const std::scoped_lock lock(draft->Mutex());
            taken = track->TakeClip(watched);
        });
        editor.join();
    });
    const QString film = test::ScratchPath("film.mp4");
    const int progress = Export(film);
    U7Muxer::SetTestGathered({});
    ASSERT_TRUE(taken) << "no frame was gathered";
    EXPECT_FALSE(watched->readAway) << "the export read a clip without the scene's lock or out of the scene";
    EXPECT_EQ(progress, U7Muxer::kFailed);
    EXPECT_FALSE(QFile::exists(film));
}

namespace {

/// A video clip made where the one before it went, as the allocator may place a clip made right after another was
/// deleted: every one lives at the same address, one at a time.
class VideoAtOneAddress : public U7VideoClip {
public:
    using U7VideoClip::U7VideoClip;
    static void* operator new(std::size_t size);
    static void operator delete(void* at);

private:
    static inline bool s_taken = false;
};

alignas(VideoAtOneAddress) std::byte g_address[sizeof(VideoAtOneAddress)];

void* VideoAtOneAddress::operator new(std::size_t size)
{
    if (size > sizeof(g_address) || std::exchange(s_taken, true))
        throw std::bad_alloc();
    return g_address;
}

void VideoAtOneAddress::operator delete(void* /*at*/)
{
    s_taken = false;
}

} // namespace

// A clip deleted right after its frame was gathered, and another made in its place at its address, is told from it by
// its id: the film fails rather than draw a clip that was never played to the frame's time.
TEST_F(AnExportGivesWay, AClipMadeAtTheAddressOfOneThatWentAfterItsFrameWasGatheredFailsTheFilm)
{
    ASSERT_TRUE(video);
    const U7Material first(ResourceType::Video, video->GetFilepath(), "first");
    const U7Material second(ResourceType::Video, video->GetFilepath(), "second");
    auto made = std::make_unique<VideoAtOneAddress>(&first);
    ASSERT_TRUE(made->Initialize(draft->GetPreviewSettings()));
    U7TrackClip* gathered = made.get();
    const QString gatheredId = made->GetIDString();
    const U7Time at = video->GetTrackPos();
    U7Track* track = video->GetTrack();
    {
        const std::scoped_lock lock(draft->Mutex());
        ASSERT_TRUE(track->ReplaceClip(video, std::move(made)));
    }
    PlayThread().WaitForRequests();
    const U7TrackClip* inItsPlace = nullptr;
    QString inItsPlaceId;
    U7Muxer::SetTestGathered([&] {
        if (inItsPlace)
            return;
        std::thread editor([&] {
            {
                const std::scoped_lock lock(draft->Mutex());
                track->TakeClip(gathered).reset();
            }
            auto another = std::make_unique<VideoAtOneAddress>(&second);
            if (!another->Initialize(draft->GetPreviewSettings()))
                return;
            inItsPlaceId = another->GetIDString();
            const std::scoped_lock lock(draft->Mutex());
            inItsPlace = track->InsertClip(std::move(another), at);
        });
        editor.join();
    });
    const QString film = test::ScratchPath("film.mp4");
    const int progress = Export(film);
    U7Muxer::SetTestGathered({});
    ASSERT_EQ(inItsPlace, gathered) << "the clip made in the place of the one that went is at another address";
    ASSERT_NE(inItsPlaceId, gatheredId);
    EXPECT_EQ(progress, U7Muxer::kFailed);
    EXPECT_FALSE(QFile::exists(film));
}

// An export's frame that no longer begins again lets each edit in between two clips as well, and a clip that went
// before it was drawn fails the film rather than leave it out.
TEST_F(AFrameGivesWay, AnExportsFrameThatMeetsManyEditsFailsItsFilmWhenAClipGoesBeforeItIsDrawn)
{
    ASSERT_TRUE(video);
    U7TrackClip* lastDrawn = draft->GetClip(draft->GetTrackCount() - 1, 0);
    ASSERT_TRUE(lastDrawn && lastDrawn != video);
    const QString film = test::ScratchPath("film.mp4");
    std::atomic<int> progress = 0;
    std::optional<SlowComposition> slow(std::in_place, kPerClip);
    std::thread exporter = test::ExportOnAThread(film, Frame(2), progress);
    std::chrono::milliseconds longest{};
    for (int edit = 0; edit <= FrameGivesWay::kMostTimes; ++edit) {
        ASSERT_TRUE(DrawingAClip()) << "before edit " << edit + 1;
        const auto began = std::chrono::steady_clock::now();
        if (edit < FrameGivesWay::kMostTimes)
            draft.Run(new U7MirrorClipCommand(draft.Cutter(), video));
        else
            EXPECT_TRUE(draft.Run(new U7RemoveClipCommand(draft.Cutter(), {lastDrawn}, {})));
        const std::chrono::milliseconds waited = Since(began);
        EXPECT_LT(waited, kLongestWait) << "edit " << edit + 1 << " waited " << waited.count() << " ms";
        longest = std::max(longest, waited);
    }
    RecordProperty("longest_wait_ms", static_cast<int>(longest.count()));
    slow.reset();
    exporter.join();
    EXPECT_EQ(progress, U7Muxer::kFailed);
}

namespace {

/// The video and nine clear pictures: a frame of ten clips.
class APausedFrame : public AFrameGivesWay {
protected:
    static constexpr int kClips = 10;
    static constexpr auto kFrame = kClips * kPerClip;

    APausedFrame() : AFrameGivesWay(kClips - 1) {}
};

} // namespace

// A monitor's frame that paused for a thread waiting for the scene is drawn again where nothing follows it, but not
// while someone waits for the play thread to leave the scene, as the close of a draft does: that waits for the frame
// in flight only, not for whole frames that no one sees.
TEST_F(APausedFrame, IsNotDrawnAgainWhileTheDraftWaitsForThePlayThreadToLeave)
{
    ASSERT_TRUE(video);
    const SlowComposition slow(kPerClip);
    draft->Preview(Frame(5));
    // The holds of a thread that only reads the draft, as the autosave does: no frame is asked for after them.
    for (int hold = 0; hold <= FrameGivesWay::kMostTimes; ++hold) {
        ASSERT_TRUE(DrawingAClip()) << "before hold " << hold + 1;
        const std::scoped_lock lock(draft->Mutex());
    }
    ASSERT_TRUE(PlayThread().IsUserMediaBusy()) << "the frame ended before it paused";
    EXPECT_TRUE(draft->StopPlayAndWait(kFrame + 2s)) << "the paused frame was drawn again while the draft waited";
}

namespace {

/// The video over the still: each still of a series draws a clip or two.
class ASeriesOfStills : public AFrameGivesWay {
protected:
    static constexpr std::size_t kStills = 20;
    static constexpr auto kStill = 2 * kPerClip;

    ASeriesOfStills() : AFrameGivesWay(0) {}

    std::shared_ptr<ImageRingBuffer> Ring() const
    {
        const U7PreviewSetting canvas = draft->GetPreviewSettings();
        return std::make_shared<ImageRingBuffer>(kStills, std::size_t{4} * canvas.width * canvas.height);
    }
};

} // namespace

// A series of stills, as the cover's strip asks for, stops after the still under way when the close of the draft waits
// for the play thread to leave it: the close waits for that still, not for the whole series, which no one is to see.
TEST_F(ASeriesOfStills, StopsAfterTheStillUnderWayWhenTheDraftCloses)
{
    ASSERT_TRUE(video);
    const auto whole = Ring();
    draft->RenderImages(kStills, whole);
    PlayThread().WaitForRequests();
    EXPECT_EQ(whole->Size(), kStills) << "a series left alone was not drawn whole";

    const auto ring = Ring();
    const SlowComposition slow(kPerClip);
    draft->RenderImages(kStills, ring);
    ASSERT_TRUE(DrawingAClip());
    const auto began = std::chrono::steady_clock::now();
    draft->ClearScene(kStills * kStill);
    const std::chrono::milliseconds waited = Since(began);
    EXPECT_LT(waited, kStill + kLongestWait) << "the close waited " << waited.count() << " ms for the series";
    RecordProperty("waited_ms", static_cast<int>(waited.count()));
    PlayThread().WaitForRequests();
    EXPECT_LE(ring->Size(), 2U) << "the series went on after the close";
}
