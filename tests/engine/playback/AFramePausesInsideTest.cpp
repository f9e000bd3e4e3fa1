#include "clipmodel/SceneBaseContainer.h"
#include "clipmodel/U7Track.h"
#include "clips/U7TemplateClip.h"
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
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QImage>

#include <atomic>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

using namespace std::chrono_literals;
using test::Frame;
using test::Since;
using test::SlowComposition;

// A frame that has begun again for waiters as often as it may pauses between its clips instead: inside a template's
// scene too, between the uploads of its videos, and a still that paused so is drawn again rather than show two states
// of the draft at once.

namespace {

/// The longest that an edit may wait for a frame that pauses: one clip's drawing, with room for a busy machine. Waiting
/// for the rest of the frame takes many times as long.
constexpr auto kLongestWait = 1s;
constexpr auto kPerClip = 500ms;
constexpr int kStillNumber = 77;
constexpr int kClipsInATemplate = 20;

class APausingFrame : public testing::Test {
protected:
    APausingFrame() { draft->InitializeOutput(nullptr); }
    ~APausingFrame() override
    {
        FrameComposer::SetTestDelay({});
        FrameComposer::SetTestUploadDelay({});
        draft->StopPlayAndWait();
        PlayThread().WaitForRequests();
    }

    U7PlayThread& PlayThread() const { return *draft->GetPlayThread(); }

    U7TrackClip* AddBackground() { return draft.Add(test::MakePicture("still.png", {1920, 1080}, kStillNumber)); }

    /// Runs `edit`, which meets a paused frame: it is to wait no longer than one clip's drawing. Records the wait.
    void TimeTheEdit(const std::function<void()>& edit)
    {
        const auto began = std::chrono::steady_clock::now();
        edit();
        const std::chrono::milliseconds waited = Since(began);
        EXPECT_LT(waited, kLongestWait) << waited.count() << " ms";
        RecordProperty("waited_ms", static_cast<int>(waited.count()));
    }

    /// What the draft holds, saved as a template file and taken out of the draft again by undoing its `added` clips.
    QString SaveAsTemplate(const QString& name, int added)
    {
        const QString file = test::ScratchPath(name);
        EXPECT_TRUE(test::SaveAsTemplate(file));
        for (int undone = 0; undone < added; ++undone)
            draft.Undo();
        return file;
    }

    /// Waits until the play thread draws a clip of the draft.
    bool DrawingAClip() const { return test::DrawingAClip(draft); }

    /// Holds of a thread that only reads the draft, as the autosave's, each while the frame draws: the frame begins
    /// again for each, and after them it pauses. False when the frame was not drawing before one.
    bool UseUpTheFramesBeginnings() const
    {
        for (int hold = 0; hold < FrameGivesWay::kMostTimes; ++hold) {
            if (!DrawingAClip())
                return false;
            const std::scoped_lock lock(draft->Mutex());
        }
        return DrawingAClip();
    }

    /// The number shown by the still in the ring, -1 when there is none.
    int NumberIn(ImageRingBuffer& ring) const
    {
        const U7PreviewSetting canvas = draft->GetPreviewSettings();
        U7Time shown;
        const std::uint8_t* pixels = nullptr;
        if (!ring.Pop(shown, pixels))
            return -1;
        return test::NumberOf({pixels, canvas.width, canvas.height, QImage::Format_RGBA8888});
    }

    test::Draft draft;
};

struct FrameKind {
    const char* name;
    bool still;
};

constexpr FrameKind kPreview{"Preview", false};
constexpr FrameKind kStill{"Still", true};

struct Call {
    const char* name;
    std::function<void(test::Draft& draft, U7TrackClip* background, U7TrackClip* nested)> run;
    /// What a still shows after it.
    int shown;
};

const Call kCalls[] = {
    {"AnEditBelow",
     [](test::Draft& draft, U7TrackClip* background, U7TrackClip*) {
         draft.Run(new U7MirrorClipCommand(draft.Cutter(), background));
     },
     5},
    {"DeletingTheTemplate",
     [](test::Draft& draft, U7TrackClip*, U7TrackClip* nested) {
         draft.Run(new U7RemoveClipCommand(draft.Cutter(), {nested}, {}));
     },
     kStillNumber},
    {"TrimmingTheTemplate",
     [](test::Draft& draft, U7TrackClip*, U7TrackClip* nested) {
         auto* trim =
             new U7AdjustClipPosCommand(draft.Cutter(), nested, nested->GetTrackPos(), nested->GetDuration(), false);
         trim->SetNewPos(nested->GetTrackPos(), Frame(3));
         draft.Run(trim);
     },
     kStillNumber},
    {"UndoingItsAdd", [](test::Draft& draft, U7TrackClip*, U7TrackClip*) { draft.Undo(); }, kStillNumber},
};

struct TemplateCase {
    FrameKind kind;
    Call call;
    /// 1 for a template of 20 clips, 2 for a template of two that holds such a template.
    int depth;
};

std::ostream& operator<<(std::ostream& stream, const TemplateCase& param)
{
    return stream << param.kind.name << "_" << param.call.name << "_" << param.depth;
}

std::vector<TemplateCase> TemplateCases()
{
    std::vector<TemplateCase> cases;
    for (const FrameKind& kind : {kPreview, kStill}) {
        for (const Call& call : kCalls)
            cases.push_back({kind, call, 1});
    }
    for (const FrameKind& kind : {kPreview, kStill}) {
        cases.push_back({kind, kCalls[1], 2});
        cases.push_back({kind, kCalls[3], 2});
    }
    return cases;
}

/// The numbered still, under a template whose scene holds the numbered video and 19 clear pictures above it, or under a
/// template whose scene holds a clear picture and such a template above it.
class WithATemplate : public APausingFrame {
protected:
    void AddTemplate(int depth)
    {
        EXPECT_TRUE(draft.Add(test::MakeVideo("footage.mp4", {.frames = 60})));
        const QString clear = test::MakePatchPicture("clear.png");
        for (int added = 1; added < kClipsInATemplate; ++added)
            EXPECT_TRUE(draft.Add(clear));
        const QString file = SaveAsTemplate("inner.tpl", kClipsInATemplate);
        // A template file holds no template, so the template that holds one is of a clear picture, and the other is
        // put in its scene by hand.
        QString outerFile = file;
        if (depth == 2) {
            EXPECT_TRUE(draft.Add(clear));
            outerFile = SaveAsTemplate("outer.tpl", 1);
        }
        background = AddBackground();
        EXPECT_TRUE(U7TemplateScene::ImportTemplate(outerFile));
        nested = draft->GetClip(1, 0);
        if (depth == 2 && nested)
            PutInItsScene(dynamic_cast<U7TemplateClip&>(*nested), file);
        PlayThread().WaitForRequests();
    }

    void PutInItsScene(U7TemplateClip& outer, const QString& file)
    {
        const std::scoped_lock lock(draft->Mutex());
        const U7Material material(ResourceType::Template, file, "inner");
        auto inner = std::make_unique<U7TemplateClip>(&material);
        SceneBaseContainer& scene = *outer.GetSubSceneContainer();
        ASSERT_TRUE(inner->Initialize(scene.GetPreviewSettings()));
        // As a draft's load appends its tracks.
        struct Loading : SceneBaseContainer {
            using SceneBaseContainer::AppendTrack;
        };
        U7Track* track = (scene.*&Loading::AppendTrack)(std::make_unique<U7Track>(ResourceType::Template));
        auto* placed = dynamic_cast<U7TemplateClip*>(track->InsertClip(std::move(inner), U7Time()));
        ASSERT_TRUE(placed);
        placed->SetParentSceneContainer(&scene);
        placed->AddToScene();
    }

    U7TrackClip* background = nullptr;
    U7TrackClip* nested = nullptr;
};

class ATemplateInAPausingFrame : public WithATemplate, public testing::WithParamInterface<TemplateCase> {
protected:
    ATemplateInAPausingFrame() { AddTemplate(GetParam().depth); }
};

} // namespace

// Past the frame's beginnings again, an edit made while the frame draws a template's clips waits for one of them at the
// most, whatever it does to the template, and the frame then shown is of the edited draft.
TEST_P(ATemplateInAPausingFrame, AnEditWaitsForOneOfItsClipsAndTheEditedDraftIsShown)
{
    const TemplateCase& param = GetParam();
    ASSERT_TRUE(background && nested);
    ASSERT_EQ(test::NumberOf(draft.Still(Frame(5))), 5) << "the template does not show its video";
    const auto ring = draft.StillRing();

    int presented = 0;
    QObject listener;
    QObject::connect(draft.Cutter(), &U7Cutter::previewFramePresented, &listener, [&] { ++presented; });
    std::optional<SlowComposition> slow(std::in_place, kPerClip);
    if (param.kind.still)
        PlayThread().RenderImage(Frame(5), ring);
    else
        draft->Preview(Frame(5));
    ASSERT_TRUE(UseUpTheFramesBeginnings()) << "the frame ended before it paused";
    // Past the background, the template clips themselves (and the clear picture below the inner one) and into the
    // innermost scene's clips.
    std::this_thread::sleep_for(kPerClip * (2 * param.depth) + 400ms);
    ASSERT_TRUE(param.kind.still ? ring->Size() == 0 : PlayThread().IsUserMediaBusy()) << "the frame is not in flight";

    TimeTheEdit([&] { param.call.run(draft, background, nested); });

    draft->ArmPreviewPresentedNotify();
    slow.reset();
    ASSERT_TRUE(PlayThread().WaitForRequests());
    if (param.kind.still)
        EXPECT_EQ(NumberIn(*ring), param.call.shown) << "the still that met the edit is not of the edited draft";
    else
        EXPECT_TRUE(test::WaitUntil([&] { return presented > 0; })) << "no frame of the edited draft was shown";
    draft->StopPlayAndWait();
    ASSERT_TRUE(PlayThread().WaitForRequests());
    ring->Clear();
    PlayThread().RenderImage(Frame(5), ring);
    ASSERT_TRUE(PlayThread().WaitForRequests());
    EXPECT_EQ(NumberIn(*ring), param.call.shown);
}

INSTANTIATE_TEST_SUITE_P(Calls, ATemplateInAPausingFrame, testing::ValuesIn(TemplateCases()),
                         [](const testing::TestParamInfo<TemplateCase>& info) {
                             std::ostringstream name;
                             name << info.param;
                             return name.str();
                         });

// An export's frame that pauses inside a template lets an edit in between the template's clips too, and one that takes
// the template away fails the film rather than leave it out.
TEST_F(WithATemplate, AnExportsFrameThatPausesInsideATemplateThatGoesFailsItsFilm)
{
    AddTemplate(1);
    ASSERT_TRUE(background && nested);
    const QString film = test::ScratchPath("film.mp4");
    std::atomic<int> progress = 0;
    std::optional<SlowComposition> slow(std::in_place, kPerClip);
    std::thread exporter = test::ExportOnAThread(film, Frame(1), progress);
    const bool paused = UseUpTheFramesBeginnings();
    EXPECT_TRUE(paused) << "the film's frame ended before it paused";
    std::this_thread::sleep_for(2 * kPerClip + 400ms);
    const auto began = std::chrono::steady_clock::now();
    const bool removed = paused && draft.Run(new U7RemoveClipCommand(draft.Cutter(), {nested}, {}));
    const std::chrono::milliseconds waited = Since(began);
    slow.reset();
    exporter.join();
    ASSERT_TRUE(removed);
    EXPECT_LT(waited, kLongestWait) << waited.count() << " ms";
    EXPECT_EQ(progress, U7Muxer::kFailed);
}

namespace {

/// The numbered still under ten square videos, none of which covers the frame: each frame uploads ten video frames.
class ManyVideosInAPausingFrame : public APausingFrame, public testing::WithParamInterface<FrameKind> {
protected:
    static constexpr int kVideos = 10;

    ManyVideosInAPausingFrame()
    {
        EXPECT_TRUE(AddBackground());
        const QString footage = test::MakeVideo("square.mp4", {.size = {180, 180}, .frames = 60});
        for (int added = 0; added < kVideos; ++added)
            videos.push_back(draft.Add(footage));
        PlayThread().WaitForRequests();
    }

    std::vector<U7TrackClip*> videos;
};

} // namespace

// Past the frame's beginnings again, an edit made while the frame uploads its videos waits for one upload at the most,
// and the frame then drawn is of the edited draft.
TEST_P(ManyVideosInAPausingFrame, AnEditWaitsForOneUploadAndTheEditedDraftIsShown)
{
    const FrameKind& kind = GetParam();
    ASSERT_TRUE(std::ranges::none_of(videos, [](const U7TrackClip* video) { return !video; }));
    // What the frame shows once the videos have gone.
    ASSERT_TRUE(draft.Run(new U7RemoveClipCommand(draft.Cutter(), videos, {})));
    const QImage edited = draft.Still(Frame(5));
    draft.Undo();
    ASSERT_NE(draft.Still(Frame(5)), edited);
    // The undo brought back clips of their own.
    for (int video = 0; video < kVideos; ++video)
        videos[video] = draft->GetClip(video + 1, 0);

    const auto ring = draft.StillRing();
    int presented = 0;
    QObject listener;
    QObject::connect(draft.Cutter(), &U7Cutter::previewFramePresented, &listener, [&] { ++presented; });
    std::optional<SlowComposition> slow(std::in_place, kPerClip, SlowComposition::What::Uploads);
    if (kind.still)
        PlayThread().RenderImage(Frame(5), ring);
    else
        draft->Preview(Frame(5));
    ASSERT_TRUE(UseUpTheFramesBeginnings()) << "the frame ended before it paused";
    std::this_thread::sleep_for(kPerClip);
    ASSERT_TRUE(kind.still ? ring->Size() == 0 : PlayThread().IsUserMediaBusy()) << "the frame is not in flight";

    bool removed = false;
    TimeTheEdit([&] { removed = draft.Run(new U7RemoveClipCommand(draft.Cutter(), videos, {})); });
    ASSERT_TRUE(removed);

    draft->ArmPreviewPresentedNotify();
    slow.reset();
    ASSERT_TRUE(PlayThread().WaitForRequests());
    if (kind.still)
        EXPECT_EQ(draft.TakeStill(*ring), edited) << "the still that met the edit is not of the edited draft";
    else
        EXPECT_TRUE(test::WaitUntil([&] { return presented > 0; })) << "no frame of the edited draft was shown";
    draft->StopPlayAndWait();
    EXPECT_EQ(draft.Still(Frame(5)), edited);
}

INSTANTIATE_TEST_SUITE_P(Frames, ManyVideosInAPausingFrame, testing::Values(kPreview, kStill),
                         [](const testing::TestParamInfo<FrameKind>& info) { return std::string(info.param.name); });

namespace {

/// The numbered still, a red patch above it, clear pictures and a blue patch on top: one edit that takes both patches
/// away, let in between them, would leave a still with the red patch alone.
class AStillThatPauses : public APausingFrame {
protected:
    static constexpr int kClearBetween = 8;

    AStillThatPauses()
    {
        EXPECT_TRUE(AddBackground());
        red = draft.Add(test::MakePatchPicture("red.png", {4, 4, 16, 10}, Qt::red));
        const QString clear = test::MakePatchPicture("clear.png");
        for (int added = 0; added < kClearBetween; ++added)
            EXPECT_TRUE(draft.Add(clear));
        blue = draft.Add(test::MakePatchPicture("blue.png", {44, 22, 16, 10}, Qt::blue));
        PlayThread().WaitForRequests();
    }

    U7TrackClip* red = nullptr;
    U7TrackClip* blue = nullptr;
};

} // namespace

TEST_F(AStillThatPauses, ShowsOneStateOfTheDraft)
{
    ASSERT_TRUE(red && blue);
    const QImage before = draft.Still(Frame(5));
    ASSERT_TRUE(draft.Run(new U7RemoveClipCommand(draft.Cutter(), {red, blue}, {})));
    const QImage after = draft.Still(Frame(5));
    draft.Undo();
    ASSERT_EQ(draft.Still(Frame(5)), before);
    ASSERT_NE(before, after);
    red = draft->GetClip(1, 0);
    blue = draft->GetClip(draft->GetTrackCount() - 1, 0);

    const auto ring = draft.StillRing();
    std::optional<SlowComposition> slow(std::in_place, kPerClip);
    PlayThread().RenderImage(Frame(5), ring);
    ASSERT_TRUE(UseUpTheFramesBeginnings()) << "the still ended before it paused";
    // Past the background and the red patch, and into the clear pictures.
    std::this_thread::sleep_for(2 * kPerClip + 200ms);
    ASSERT_EQ(ring->Size(), 0U) << "the still is not in flight";
    const auto began = std::chrono::steady_clock::now();
    ASSERT_TRUE(draft.Run(new U7RemoveClipCommand(draft.Cutter(), {red, blue}, {})));
    EXPECT_LT(Since(began), kLongestWait);
    slow.reset();

    const QImage shown = draft.TakeStill(*ring);
    ASSERT_FALSE(shown.isNull());
    EXPECT_TRUE(shown == before || shown == after) << "the still shows the draft before and after the edit at once";
    EXPECT_EQ(shown, after) << "the still was not drawn again after the edit";
}

// A still that paused is drawn again, but not while someone waits for the play thread to leave the scene, as the close
// of a draft does: that waits for the still in flight only.
TEST_F(AStillThatPauses, IsNotDrawnAgainWhileTheDraftWaitsForThePlayThreadToLeave)
{
    ASSERT_TRUE(red && blue);
    constexpr auto kStill = (kClearBetween + 3) * kPerClip;
    const auto ring = draft.StillRing();
    const SlowComposition slow(kPerClip);
    PlayThread().RenderImage(Frame(5), ring);
    ASSERT_TRUE(UseUpTheFramesBeginnings()) << "the still ended before it paused";
    std::this_thread::sleep_for(2 * kPerClip + 200ms);
    ASSERT_EQ(ring->Size(), 0U) << "the still is not in flight";
    {
        // A hold let in while the still pauses: the still may show some of what it did.
        const std::scoped_lock lock(draft->Mutex());
    }
    EXPECT_TRUE(draft->StopPlayAndWait(kStill + 2s)) << "the paused still was drawn again while the draft waited";
}
