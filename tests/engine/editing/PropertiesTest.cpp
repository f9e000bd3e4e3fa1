/*
 * Checks edits that change what a clip holds, not where it lies: properties, animation keys, crop,
 * canvas ratio and marks. Each test runs commands on a small draft and reads the clip back, often
 * after an undo. Most steps leave the layout text as it was, which shows that the edit moved no
 * clip. Times given to commands are on the timeline, while keys and marks are stored relative to
 * their clip's start.
 */
#include "Editing.h"
#include "clips/U7VideoClip.h"
#include "editing/ClipSnapshot.h"
#include "editing/U7PropertyBatchUpdateScope.h"
#include "editing/commands/U7AnimPropChangeCommand.h"
#include "editing/commands/U7AnimPropChangeKeyTimeCommand.h"
#include "editing/commands/U7AnimPropKeyCommand.h"
#include "editing/commands/U7AnimPropSnapshotCommand.h"
#include "editing/commands/U7AutoBeatMarkCommand.h"
#include "editing/commands/U7ChangeSceneRatioCommand.h"
#include "editing/commands/U7ClipPropertyChangeCommand.h"
#include "editing/commands/U7CropClipCommand.h"
#include "editing/commands/U7ManualMarkCommand.h"
#include "foundation/SrtSubtitle.h"

namespace {

using Properties = EditingTest;
using testing::ElementsAre;

// Gives null for a clip that cannot carry marks.
U7MarkableClip* Marks(U7TrackClip* clip)
{
    return dynamic_cast<U7MarkableClip*>(clip);
}

TEST_F(Properties, ALiveDragIsUndoneToItsStart)
{
    U7TrackClip* clip = Row({0})[0];
    ExpectStep(
        [&] {
            for (const bool release : {false, true}) {
                auto* command = new U7ClipPropertyChangeCommand(cutter, clip);
                command->SetProperty("fade_in", release ? "0.5" : "0.25");
                // Both commands carry the value from before the drag. The recorded one runs when
                // the clip already holds 0.25, so without this its undo could stop there and not
                // at 0.
                command->SetInitProperty("fade_in", "0");
                command->recordInHistory = release;
                draft.Run(command);
            }
        },
        "0-60");
}

TEST_F(Properties, ABatchNotifiesOnceWhenItsOutermostScopeEnds)
{
    const auto clips = Row({0, 60});
    cutter->SelectTrackClip({clips[1]});
    Listen(&U7Cutter::clipPropertyChanged, "changed");
    Listen(&U7Cutter::updateScene, "update");
    Listen(&U7Cutter::updateTime, "time");
    // The clip that is not selected changes without any of the three signals, so the edits below
    // go to the selected one.
    draft.Set(clips[0], {{"volume", "0.5"}});
    EXPECT_EQ(TakeEvents(), "");
    {
        const U7PropertyBatchUpdateScope outer(cutter);
        {
            const U7PropertyBatchUpdateScope inner(cutter);
            draft.Set(clips[1], {{"volume", "0.5"}});
            draft.Run(new U7AnimPropChangeCommand(cutter, clips[1], clips[1]->GetAnimProperty(1), {}, "5"));
            cutter->Preview(Frame(9));
        }
        EXPECT_EQ(TakeEvents(), "");
    }
    // No batch is open any more, so this extra end must not add a second round of signals.
    cutter->EndPropertyBatchUpdate();
    EXPECT_EQ(TakeEvents(), "changed update");
}

TEST_F(Properties, UndoGivesTheOthersOfATextGroupTheirOwnStyleBack)
{
    Row({0});
    ASSERT_EQ(
        cutter->AddSubtitleForClip(0, 0, {{0, Frame(0), Frame(50), "long"}, {1, Frame(50), Frame(55), "short"}}, {}),
        1);
    U7TrackClip* other = cutter->GetClip(1, 1);
    // Set on the property directly, so it is no step of the history. It sets the second subtitle
    // apart from the first: an undo that copied the first one's style over it would lose the 15.
    other->GetAnimProperty(U7TrackClip::kRotationId)->SetValue(0, 0, "15");
    ExpectStep([&] { draft.Set(cutter->GetClip(1, 0), {{"isBold", "1"}}); }, "0-60 | 0-50 50-55");
    EXPECT_EQ(ParametersOf(*other).at("isBold"), "1");
}

// The curve editor changes the keys first and records the change afterwards, from snapshots.
TEST_F(Properties, UndoOfAKeyEditedDirectlyGivesTheOthersOfATextGroupTheirOwnKeysBack)
{
    Row({0});
    ASSERT_EQ(
        cutter->AddSubtitleForClip(0, 0, {{0, Frame(0), Frame(50), "long"}, {1, Frame(50), Frame(55), "short"}}, {}),
        1);
    U7TrackClip* other = cutter->GetClip(1, 1);
    // The other text has a key at 0 of its own before the edit puts one at the same time on the
    // first. An undo that just removed that key from the whole group would take this one too.
    other->GetAnimProperty(U7TrackClip::kRotationId)->AddKey(0, 0);
    U7TrackClip* edited = cutter->GetClip(1, 0);
    const std::vector<int> ids{U7TrackClip::kRotationId};
    ExpectStep(
        [&] {
            // Has to be captured before the key is added, as the command gets the change as two
            // finished states.
            const auto before = U7AnimPropSnapshotCommand::Capture(edited, ids);
            edited->GetAnimProperty(ids[0])->AddKey(0, 0);
            draft.Run(new U7AnimPropSnapshotCommand(cutter, edited, ids, before,
                                                    U7AnimPropSnapshotCommand::Capture(edited, ids)));
        },
        "0-60 | 0-50 50-55");
    draft.Undo();
    EXPECT_THAT(other->GetAnimProperty(U7TrackClip::kRotationId)->GetKeyTimes(), ElementsAre(0));
}

TEST_F(Properties, KeysStayWithinTheClip)
{
    U7TrackClip* clip = Row({0, 100})[1];
    U7AnimPropertyInterface* rotation = clip->GetAnimProperty(U7TrackClip::kRotationId);
    ExpectRefused(new U7AnimPropKeyCommand(cutter, clip, rotation, Frame(161), true));
    // The clip covers 100-160. Its end, 160, is accepted and kept as its last frame, 59, while 161
    // is refused.
    ExpectStep(new U7AnimPropKeyCommand(cutter, clip, rotation, Frame(160), true), "0-60 100-160");
    // Frame 3 lies before the clip, so the value goes to a key at its first frame, 0.
    ExpectStep(new U7AnimPropChangeCommand(cutter, clip, rotation, Frame(3), "45"), "0-60 100-160");
    EXPECT_THAT(rotation->GetKeyTimes(), ElementsAre(0, 59));
    EXPECT_EQ(clip->GetImageParam(Frame(100)).rotation, 45);
}

TEST_F(Properties, MovingAKeyTimeIsUndoneForEveryProperty)
{
    U7TrackClip* effect = draft.Add(U7Material(ResourceType::Effect, "effect", "effect", ResourceSubType::LocalPlugin));
    ASSERT_TRUE(effect);
    std::vector<U7AnimPropertyInterface*> properties;
    effect->ForEachAnimProperty([&](U7AnimPropertyInterface* property) { properties.push_back(property); });
    ASSERT_GT(properties.size(), 4u);
    for (U7AnimPropertyInterface* property : properties)
        property->AddKey(3, 100);

    draft.Run(new U7AnimPropChangeKeyTimeCommand(cutter, effect, Frame(3), Frame(9)));
    // Keys of several properties at one time count once here, so a property left behind would show
    // as a second time.
    EXPECT_THAT(effect->GetKeyTimes(), ElementsAre(Frame(9)));
    draft.Undo();
    EXPECT_THAT(effect->GetKeyTimes(), ElementsAre(Frame(3)));
}

TEST_F(Properties, ACropFitsIntoTheBoxOfTheUncroppedPicture)
{
    U7TrackClip* clip = Row({0})[0];
    const auto crop = [&](bool enabled, int width, int height) {
        ExpectStep(new U7CropClipCommand(cutter, clip, {enabled, 320, 180, 0, 0, width, height}), "0-60");
        const ImageParam placed = clip->GetImageParam(U7Time());
        return QSize(placed.width, placed.height);
    };
    // The box is 1920 x 1080. A crop of 90 x 160 is bound by the height: 1080 / 160 = 6.75, and 90
    // * 6.75 = 607.5 gives 608. A crop of 320 x 90 is bound by the width: a factor of 6 gives 1920
    // x 540.
    EXPECT_EQ(crop(true, 90, 160), QSize(608, 1080));
    EXPECT_EQ(crop(true, 320, 90), QSize(1920, 540));
    EXPECT_EQ(crop(false, 0, 0), QSize(1920, 1080));

    crop(true, 320, 90);
    ExpectStep(new U7ChangeSceneRatioCommand(cutter, U7PreviewSetting::RatioType::Ratio9x16), "0-60");
    // The canvas is now 1080 wide: 1080 * 90 / 320 = 303.75 gives 304.
    EXPECT_EQ(clip->GetImageParam(U7Time()).height, 304) << "the crop keeps its shape on another canvas";
    EXPECT_EQ(crop(false, 0, 0), QSize(1080, 607));
}

TEST_F(Properties, UndoOfARatioChangePutsEveryPictureBackExactly)
{
    U7TrackClip* clip = Row({0})[0];
    // The picture is moved off its place by uneven amounts, which scaling to the other canvas and
    // back could miss by rounding.
    cutter->MoveTrackClipPos(clip, clip->GetImageParam(U7Time()), 101, 53, true);
    draft.AddText("title");
    const std::string layout = draft.Layout();
    ExpectStep(new U7ChangeSceneRatioCommand(cutter, U7PreviewSetting::RatioType::Ratio9x16), layout);
    EXPECT_EQ(cutter->GetPreviewSettings(), U7PreviewSetting::FromSize(1080, 1920));

    Listen(&U7Cutter::resolutionChanged, "size");
    Listen(&U7Cutter::ratioSetted, "ratio");
    draft.Undo();
    EXPECT_EQ(TakeEvents(), "size ratio");
}

TEST_F(Properties, AMarkIsSetOnAllClipsOrOnNone)
{
    U7MarkableClip* first = Marks(Row({0})[0]);
    U7MarkableClip* second = Marks(Row({30})[0]);
    // Frame 15 is in the first clip but before the second, which starts at 30, so neither gets a
    // mark.
    ExpectRefused([&] { cutter->MarkClip(Frame(15), {first, second}); });
    cutter->MarkClip(Frame(45), {first});
    ExpectStep([&] { cutter->MarkClip(Frame(45), {first, second}); }, "0-60 | 30-90");

    // Frame 45 is 1500 ms into the first clip and 500 ms into the second, so 500 names a mark in
    // the second one alone.
    ExpectRefused(new U7ManualMarkCommand(cutter, first, std::int64_t{500}));
    ExpectStep(new U7ManualMarkCommand(cutter, second, std::int64_t{500}), "0-60 | 30-90");
    // The second clip's one mark went with the step before, so nothing is left to clear.
    ExpectRefused(new U7ManualMarkCommand(cutter, second, true));
}

TEST_F(Properties, ABeatHasOneIdInEveryClipItFallsInto)
{
    U7MarkableClip* first = Marks(Row({0})[0]);
    U7MarkableClip* second = Marks(Row({30})[0]);
    const auto ids = [](const U7MarkableClip* clip) {
        std::string text;
        for (const auto& marker : clip->CaptureMarkState().beatMarkers)
            text += marker.id + ' ';
        return text;
    };
    // An id is made of the last argument, the source's name and the beat's number. A name of
    // dashes alone leaves nothing to use, and "source" stands in.
    draft.Run(new U7AutoBeatMarkCommand(cutter, "--", {first}, {Frame(3)}, 0));
    EXPECT_EQ(ids(first), "R0-source-001 ");

    // The name loses its dashes, turns to lower case and is cut to eight characters. Beats are
    // numbered by time, not as given: 45 is 001 and 75 is 002, while 200 falls into no clip and
    // gets no number. The first clip, listed twice, gets its beat once, and its earlier mark is
    // replaced.
    ExpectStep(new U7AutoBeatMarkCommand(cutter, "5F2A-9C01-77", {first, second, first},
                                         {Frame(200), Frame(45), Frame(75)}, 2),
               "0-60 | 30-90");
    EXPECT_EQ(ids(first), "R2-5f2a9c01-001 ");
    EXPECT_EQ(ids(second), "R2-5f2a9c01-001 R2-5f2a9c01-002 ");

    // The id and the time must both fit. Beat 001 at frame 45 is 500 ms into the second clip; 1500
    // ms is where beat 002 lies.
    ExpectRefused(new U7ManualMarkCommand(cutter, second, "R2-5f2a9c01-001", 1500));
    ExpectStep(new U7ManualMarkCommand(cutter, second, "R2-5f2a9c01-001", 500), "0-60 | 30-90");
}

} // namespace
