/*
 * Checks where clips end up when they are added, moved, removed, pasted or replaced, and what that
 * does to tracks, transitions, selection and canvas. A test builds a row of clips, runs an edit
 * through the cutter or a command, and compares the draft with a layout text. In "0-60 ~ 60-120 |
 * 10-70" the numbers are start and end frames, "~" is a transition between two clips and "|" parts
 * the tracks, which count from 0. An edit stays applied after ExpectStep, so a test that tries
 * several edits from one start calls Undo between them.
 */
#include "Editing.h"
#include "clips/U7VideoClip.h"
#include "editing/U7CompositeCommand.h"
#include "editing/commands/U7ChangeSceneRatioCommand.h"
#include "editing/commands/U7PasteClipCommand.h"
#include "editing/commands/U7RemoveClipSpaceCommand.h"
#include "support/EngineLateFiles.h"
#include "support/Sandbox.h"
#include "support/Wait.h"

#include <optional>

namespace {

using Placement = EditingTest;

TEST_F(Placement, TheFirstVideoStartsAtZeroAndTurnsTheCanvas)
{
    const QString upright = test::MakeVideo("upright.mp4", {.size = {180, 320}});
    ExpectStep([&] { draft.Add(upright, Frame(45)); }, "0-60");
    EXPECT_EQ(cutter->GetPreviewSettings(), U7PreviewSetting::FromSize(1080, 1920));
    // This video is no longer the draft's first, so the canvas keeps the upright width of 1080.
    draft.Add(Video(), Frame(45));
    EXPECT_EQ(cutter->GetPreviewSettings().width, 1080);
}

/// What happens between the add of a first video whose cloud file is on its way and the file's coming.
struct BeforeTheFileComes {
    // Names the test case and also steers the test body: "Nothing" alone goes on to the undo and
    // redo checks.
    const char* name;
    std::function<void(test::Draft& draft)> act;
    /// The canvas afterwards.
    U7PreviewSetting canvas;
};

// The three canvases differ from each other, so a turn too many or too few shows: the upright
// video gives 1080 x 1920, a chosen 4:3 stays 1440 x 1080, and an added text leaves 1920 x 1080.
const BeforeTheFileComes kBeforeTheFileComes[] = {
    {"Nothing", [](test::Draft&) {}, U7PreviewSetting::FromSize(1080, 1920)},
    {"TheUserChoosesARatio",
     [](test::Draft& draft) {
         ASSERT_TRUE(draft.Run(new U7ChangeSceneRatioCommand(draft.Cutter(), U7PreviewSetting::RatioType::Ratio4x3)));
     },
     U7PreviewSetting::FromSize(1440, 1080)},
    {"AnotherEdit", [](test::Draft& draft) { ASSERT_TRUE(draft.AddText("title")); },
     U7PreviewSetting::FromSize(1920, 1080)},
};

class FirstCloudVideo : public EditingTest, public testing::WithParamInterface<BeforeTheFileComes> {};

// The draft's first video, added from the library after the cache stopped waiting for its file, turns the canvas to
// its shape once the file has come, as it does with the file at hand, in the add's one undo step; a canvas that the
// user went on with in the meantime stays as it is.
TEST_P(FirstCloudVideo, TurnsTheCanvasWhenItsFileComesUnlessTheUserWentOnMeanwhile)
{
    const test::LateLibraryFile late(ResourceType::Video, test::MakeVideo("upright.mp4", {.size = {180, 320}}),
                                     "upright");
    const U7PreviewSetting before = cutter->GetPreviewSettings();
    ASSERT_EQ(before, U7PreviewSetting::FromSize(1920, 1080));

    // Empty until the callback has run, which tells a result still to come from a result of false.
    std::optional<bool> added;
    cutter->FetchAndAddClip(late.material, [&](bool result) { added = result; });
    ASSERT_TRUE(test::WaitUntil([&] { return added.has_value(); }));
    ASSERT_TRUE(*added);
    auto* video = dynamic_cast<U7VideoClip*>(cutter->GetClip(0, 0));
    ASSERT_TRUE(video && video->AwaitsMedia());
    EXPECT_EQ(cutter->GetPreviewSettings(), before);
    GetParam().act(draft);

    // The play thread reads the canvas under the draft's lock: the turn is made under it too.
    std::vector<bool> locked;
    // Declared after the vector, so it is destroyed first and cuts the connection before the
    // vector that the lambda writes to is gone.
    const QObject context;
    QObject::connect(cutter, &U7Cutter::resolutionChanged, &context,
                     [&] { locked.push_back(cutter->Mutex().HeldByThisThread()); });
    late.Release();
    ASSERT_TRUE(test::WaitUntil([&] { return !video->IsMaterialLost(); }));
    EXPECT_EQ(cutter->GetPreviewSettings(), GetParam().canvas);
    // Each also holds for an empty list, as when the canvas does not turn; the "Nothing" case
    // checks below that the signal did come.
    EXPECT_THAT(locked, testing::Each(true)) << "the canvas turned while another thread could read the draft";
    // In the other cases the last step to undo is the user's own edit, not the add.
    if (std::string(GetParam().name) != "Nothing")
        return;
    EXPECT_FALSE(locked.empty());
    // Placed as a clip added with its file at hand, which the add's redo now is.
    const ImageParam placed = video->GetImageParam(0);
    // One undo takes back both the clip and the turn, though the turn came later than the add.
    draft.Undo();
    EXPECT_EQ(cutter->GetPreviewSettings(), before);
    EXPECT_TRUE(cutter->GetClips().empty());
    draft.Redo();
    EXPECT_EQ(cutter->GetPreviewSettings(), GetParam().canvas);
    ASSERT_EQ(cutter->GetClips().size(), 1u);
    // Looked up again, as the undo emptied the draft and the earlier pointer cannot be relied on
    // after it.
    const ImageParam redone = cutter->GetClips()[0]->GetImageParam(0);
    EXPECT_EQ(std::tie(placed.x, placed.y, placed.width, placed.height),
              std::tie(redone.x, redone.y, redone.width, redone.height));
    EXPECT_EQ(late.service.Requests(late.path).size(), 1) << "the film was fetched twice";
}

INSTANTIATE_TEST_SUITE_P(Roads, FirstCloudVideo, testing::ValuesIn(kBeforeTheFileComes),
                         [](const auto& info) { return std::string(info.param.name); });

// The add ran as a part of a step that was then run but not recorded, so the step and its undo are gone while the
// clip stays. The file that comes after it must edit through no step of the past: the canvas stays as it is.
TEST_F(Placement, AFirstCloudVideoWhoseStepWasNotRecordedTurnsNothingWhenItsFileComes)
{
    const test::LateLibraryFile late(ResourceType::Video, test::MakeVideo("upright.mp4", {.size = {180, 320}}),
                                     "upright");
    const U7PreviewSetting before = cutter->GetPreviewSettings();

    // An open composite takes in the commands that run before it is run itself, so the add below
    // becomes a part of this step.
    auto* step = new U7CompositeCommand;
    step->recordInHistory = false;
    std::optional<bool> added;
    cutter->FetchAndAddClip(late.material, [&](bool result) { added = result; });
    ASSERT_TRUE(test::WaitUntil([&] { return added.has_value(); }));
    ASSERT_TRUE(*added);
    // Run gives false for a step that is not recorded, yet the clip is in the draft afterwards.
    EXPECT_FALSE(draft.Run(step));
    auto* video = dynamic_cast<U7VideoClip*>(cutter->GetClip(0, 0));
    ASSERT_TRUE(video && video->AwaitsMedia());

    late.Release();
    ASSERT_TRUE(test::WaitUntil([&] { return !video->IsMaterialLost(); }));
    EXPECT_EQ(cutter->GetPreviewSettings(), before);
    EXPECT_EQ(cutter->GetClips().size(), 1u);
}

TEST_F(Placement, ASquareFirstVideoLeavesTheCanvasAsItIs)
{
    const QSize before(cutter->GetPreviewSettings().width, cutter->GetPreviewSettings().height);
    draft.Add(test::MakeVideo("square.mp4", {.size = {240, 240}}));
    EXPECT_EQ(QSize(cutter->GetPreviewSettings().width, cutter->GetPreviewSettings().height), before);
}

// The play head stands one frame past the row's end at 60, and the video starts at 61, not at the
// nearer edge. The sound of one second covers 30 frames, 61-91, on a new track that takes index 0.
TEST_F(Placement, AOneClickAddLandsOnTheFrameOfThePlayHead)
{
    Row({0});
    const U7Material video(ResourceType::Video, Video(), "video");
    const U7Material sound(ResourceType::Audio, test::MakeSound("tone.wav", 1), "tone");
    cutter->Preview(Frame(61));
    ExpectStep([&] { cutter->AddClip(&video); }, "0-60 61-121");
    ExpectStep([&] { cutter->AddClip(&sound); }, "61-91 | 0-60 61-121");
}

// Frame 30 lies inside the first clip, so the new one goes in behind it at 60 and pushes the rest
// by its 60 frames. The first transition goes, as its clips no longer touch; the second moves
// along with its pair.
TEST_F(Placement, AClipAddedBetweenJoinedClipsPushesThemAndPartsThem)
{
    JoinedRow();
    ExpectStep([&] { draft.Add(Video(), Frame(30), 0); }, "0-60 60-120 120-180 ~ 180-240");
}

TEST_F(Placement, ARefusedAddOrMoveLeavesNothingBehind)
{
    const auto clips = JoinedRow();
    draft.AddText("title");
    ExpectRefused([&] { draft.Add(U7Material(ResourceType::Cloudfont, "font", "font")); });
    ExpectRefused([&] { draft.Add(Video(), {}, 1); });
    // The draft has two tracks here, so index 7 names none.
    ExpectRefused([&] { draft.Add(Video(), {}, 7); });
    ExpectRefused([&] { cutter->MoveClip(clips[1], {}, 1); });
    ExpectRefused([&] { cutter->MoveClip(nullptr, {}, 0); });
    ExpectRefused([&] { cutter->BatchMoveClip({{0, {0, 1}, false, {}, 1}, {0, {2}, true, {}, 1}}, 1, 0); });
    // Clip 0 exists and clip 9 does not: one bad index refuses the whole batch, so clip 0 stays
    // too.
    ExpectRefused([&] { cutter->BatchMoveClip({{0, {0, 9}, true, {}, -1}}, 1, 0); });
}

// The same clip pointers serve for each move, as the undo of a move keeps the clip objects. The
// undo of a removal differs: its clips return under new ids.
TEST_F(Placement, AMoveKeepsOnlyTransitionsWhoseClipsStillTouch)
{
    const auto clips = JoinedRow();
    // A start at 130 leaves a gap of 10 frames after 120, which ends the second transition alone.
    ExpectStep([&] { cutter->MoveClip(clips[2], Frame(130), 0); }, "0-60 ~ 60-120 130-190");
    draft.Undo();
    // A start before zero never gives a negative time: the row still begins at 0 and stays closed
    // up.
    ExpectStep([&] { cutter->MoveClip(clips[2], Frame(-5), 0); }, "0-60 60-120 120-180");
    draft.Undo();
    // Track -1 asks for a new track. The hole left at 60-120 ends both transitions.
    ExpectStep([&] { cutter->MoveClip(clips[1], Frame(10), -1); }, "0-60 120-180 | 10-70");
    draft.Undo();
    // InsertClip puts a new track at index 0 and moves the old one to index 1, where the two clips
    // left behind keep their transition.
    ExpectStep([&] { cutter->InsertClip(clips[0], Frame(10), 0); }, "10-70 | 60-120 ~ 120-180");
}

// A track goes with its last clip, whether that clip is moved away or removed, so the undo has to
// rebuild the track with both switches off and not just put the clip back.
TEST_F(Placement, AnEmptiedTrackComesBackWithItsSwitches)
{
    Row({0});
    U7TrackClip* clip = Row({100})[0];
    clip->GetTrack()->SetEnableAudio(false);
    clip->GetTrack()->SetEnableVideo(false);
    ExpectStep([&] { cutter->MoveClip(clip, Frame(100), 0); }, "0-60 100-160");
    draft.Undo();
    ExpectStep([&] { cutter->RemoveClip({clip}, {}); }, "0-60");
}

TEST_F(Placement, RemovedClipsComeBackWholeUnderNewIds)
{
    const auto clips = JoinedRow();
    draft.Set(clips[1], {{"volume", "0.25"}, {"fade_in", "0.5"}, {"user_label_color", "3"}});
    const QString id = clips[1]->GetIDString();
    // The transition before clips[1] is selected and focused as well, so the removal has to clear
    // a selected clip, a selected transition and the focus.
    cutter->SetTimelineSelection({clips[0], clips[1]}, {clips[1]->GetTransition(true)}, true);

    // A clip given twice counts once and a null is passed over. The clips behind do not move up:
    // 60-120 stays empty.
    ExpectStep([&] { cutter->RemoveClip({clips[1], clips[1], nullptr}, {}); }, "0-60 120-180");
    EXPECT_THAT(cutter->GetSelectTrackClips(), testing::ElementsAre(clips[0]));
    EXPECT_FALSE(cutter->IsSelectionFocusOnTransition());
    draft.Undo();
    EXPECT_NE(cutter->GetClip(0, 1)->GetIDString(), id);
}

TEST_F(Placement, ARemovalJoinsTheOpenComposite)
{
    const auto clips = Row({0, 60, 120});
    ExpectStep(
        [&] {
            auto* step = new U7CompositeCommand;
            cutter->RemoveClip({clips[0]}, {});
            cutter->RemoveClip({clips[2]}, {});
            // Both removals wait in the open composite, so the three clips are still there until
            // it is run.
            EXPECT_EQ(cutter->GetClips().size(), 3u);
            draft.Run(step);
        },
        "60-120");
}

TEST_F(Placement, SignalsTellOfEachChangeAndRefreshTheSceneOnce)
{
    const auto clips = Row({0, 60});
    draft.AddFade(clips[0]);
    Listen(&U7Cutter::trackAdded, "+track");
    Listen(&U7Cutter::trackRemoved, "-track");
    Listen(&U7Cutter::clipAdded, "+clip");
    Listen(&U7Cutter::clipRemoved, "-clip");
    Listen(&U7Cutter::transitionAdded, "+transition");
    Listen(&U7Cutter::transitionRemoved, "-transition");
    Listen(&U7Cutter::updateScene, "update");
    cutter->RemoveClip(clips, {});
    // Transitions go before the clips they join, and the track goes last, once it is empty. The
    // undo runs the other way, as a transition needs both its clips and a clip needs its track.
    EXPECT_EQ(TakeEvents(), "-transition -clip -clip -track update");
    draft.Undo();
    EXPECT_EQ(TakeEvents(), "+track +clip +clip +transition update");
}

TEST_F(Placement, GapsClose)
{
    const auto clips = Row({0, 70, 130, 200});
    draft.AddFade(clips[1]);
    // With false the first gap alone closes: 70-130 moves to 60-120 while 130-190 stays, so the
    // two part and their transition goes.
    ExpectStep(new U7RemoveClipSpaceCommand(cutter, false, 0), "0-60 60-120 130-190 200-260");
    draft.Undo();
    // With true every gap closes. The joined pair moves by the same 10 frames and keeps its
    // transition, and the last clip moves by 20.
    ExpectStep(new U7RemoveClipSpaceCommand(cutter, true, 0), "0-60 60-120 ~ 120-180 180-240");
    cutter->Preview(Frame(200));
    // The row is closed up by now, so there is nothing to do.
    ExpectRefused(new U7RemoveClipSpaceCommand(cutter, false, 0));
}

TEST_F(Placement, ABatchMoveCarriesTransitionsBetweenMovedClips)
{
    JoinedRow();
    ExpectStep(
        [&] {
            // The starts asked for are 90 and 155, but the second clip lands at 150, right behind
            // the first, because the transition between them comes along.
            cutter->BatchMoveClip({{0, {1, 2}, true, {Frame(90), Frame(155)}, 0}}, 30, 0);
        },
        "0-60 90-150 ~ 150-210");
    // The row's second transition has a length of 300 and its first one 700, so this is the one
    // that joined the moved pair.
    EXPECT_EQ(cutter->GetClip(0, 1)->GetTransition(false)->GetTimeLen(), 300);
}

TEST_F(Placement, ABatchMoveFindsItsTargetsThoughNewTracksShiftThem)
{
    Row({0, 60});
    Row({0});
    draft.Add(test::MakeSound("tone.wav", 1));
    // Track and clip indices count the tracks as they stand before the batch. The sound goes to a
    // new track, clip 1 of track 1 joins track 2 at 70, and clip 0 of track 1 gets a new track
    // behind that. Tracks 0 and 1 are left empty and go.
    const std::vector<BatchMoveInfo> moves{
        {0, {0}, true, {Frame(5)}, -1}, {1, {1}, true, {Frame(70)}, 2}, {1, {0}, false, {Frame(9)}, 3}};
    ExpectStep([&] { cutter->BatchMoveClip(moves, 1, 0); }, "5-35 | 0-60 70-130 | 9-69");

    // The first undo rebuilds all tracks and clips, and the second must still find the moved ones
    // among them.
    cutter->RemoveClip(cutter->GetClips(), {});
    draft.Undo();
    draft.Undo();
    EXPECT_EQ(draft.Layout(), "0-30 | 0-60 60-120 | 0-60");
}

TEST_F(Placement, ANewTransitionTakesTheLengthOfTheOneItReplaces)
{
    const auto clips = JoinedRow();
    const U7Material slide(ResourceType::Transition, "水平平移", "水平平移");
    ExpectStep([&] { EXPECT_TRUE(cutter->AddTransition(&slide, clips[0])); }, "0-60 ~ 60-120 ~ 120-180");
    EXPECT_EQ(clips[0]->GetTransition(false)->GetTimeLen(), 700);

    const U7Material unknown(ResourceType::Transition, "x", "x", ResourceSubType::Network);
    ExpectRefused([&] { EXPECT_FALSE(cutter->AddTransition(&unknown, clips[0])); });
    // The last clip of the row has none behind it to join.
    ExpectRefused([&] { EXPECT_FALSE(cutter->AddTransition(&slide, clips[2])); });
    ExpectStep([&] { cutter->RemoveClip({}, {clips[0]->GetTransition(false)}); }, "0-60 60-120 ~ 120-180");
}

TEST_F(Placement, APasteMakesOneTrackForEachCopiedOne)
{
    const auto clips = JoinedRow();
    clips[1]->SetUserLabelColor(4);
    const std::vector<U7TrackClip*> copied{clips[2], clips[1], draft.Add(test::MakeSound("tone.wav", 1), Frame(70))};
    cutter->Preview(Frame(10));

    // The copies keep their distances, with the earliest start, 60, put at the play head's 10. All
    // move by -50: 120 becomes 70 and the sound's 70 becomes 20. The order in the copied list,
    // where clips[2] comes first, does not matter.
    ExpectStep(new U7PasteClipCommand(cutter, Copy(copied), 2),
               "70-100 | 20-50 | 0-60 ~ 60-120 ~ 120-180 | 10-70 ~ 70-130");
    EXPECT_EQ(cutter->GetClip(3, 0)->GetUserLabelColor(), 4);
    EXPECT_EQ(cutter->GetClip(3, 0)->GetTransition(false)->GetTimeLen(), 300);
    draft.Undo();
    // With 1 in both places the clips land at the same frames but without their transition.
    ExpectStep(new U7PasteClipCommand(cutter, Copy(copied, 1), 1),
               "70-100 | 20-50 | 0-60 ~ 60-120 ~ 120-180 | 10-70 70-130");
}

TEST_F(Placement, ADamagedPayloadPastesNothing)
{
    const QByteArray whole = Copy(JoinedRow());
    QByteArray unknownKind = whole;
    unknownKind[7] = 99;
    // A payload cut short by three bytes is refused as a whole, not pasted as far as it reads.
    for (const QByteArray& data :
         {QByteArray(), QByteArray("\x7f\xff\xff\xff"), unknownKind, whole.left(whole.size() / 2), whole.chopped(3)})
        ExpectRefused(new U7PasteClipCommand(cutter, data, 2));
}

TEST_F(Placement, ReplacedMediaPlaysAtItsOwnLengthInTheSameSequence)
{
    cutter->SelectTrackClip({JoinedRow()[1]});
    // The new video has 30 frames, so its clip ends at 90 and the clip behind moves up from 120,
    // both transitions staying.
    ASSERT_TRUE(cutter->ReplaceClip(0, 1, test::MakeVideo("short.mp4", {.frames = 30}), {}));
    EXPECT_EQ(draft.Layout(), "0-60 ~ 60-90 ~ 90-150");
    EXPECT_EQ(cutter->GetSelectTrackClip(), nullptr);
    ASSERT_TRUE(cutter->ReplaceClip(0, 0, test::MakeVideo("long.mp4", {.frames = 90}), {}));
    EXPECT_EQ(draft.Layout(), "0-90 ~ 90-120 ~ 120-180");
    // The upper-case extension still counts as a picture, which turns the clip into a Decal.
    ASSERT_TRUE(cutter->ReplaceClip(0, 2, test::MakePicture("still.PNG"), {}));
    EXPECT_EQ(cutter->GetClip(0, 2)->GetType(), ResourceType::Decal);
}

TEST_F(Placement, MediaThatDoesNotOpenReplacesNothing)
{
    Row({0});
    draft.Add(test::MakeSound("tone.wav", 1));
    for (const char* name : {"junk.mp4", "junk.png"}) {
        // The "no-" name is never written, so the first try meets no file at all and the second a
        // file whose content is no media.
        ExpectRefused([&] { EXPECT_FALSE(cutter->ReplaceClip(1, 0, test::ScratchPath(QString("no-") + name), {})); });
        ExpectRefused(
            [&] { EXPECT_FALSE(cutter->ReplaceClip(1, 0, test::WriteFile(test::ScratchPath(name), "junk"), {})); });
    }
    // The clip on track 0 is the sound, which a video cannot replace.
    ExpectRefused([&] { EXPECT_FALSE(cutter->ReplaceClip(0, 0, Video(), {})); });
}

} // namespace
