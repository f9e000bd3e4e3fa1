/*
 * Drives a cutter through edits that change when clips play, such as cuts, trims, speeds, freezes,
 * separated sound and subtitles, and compares the outcome with a layout written in timeline
 * frames. In a layout "60-80" is a clip from frame 60 up to frame 80, "~" a transition between two
 * clips and "|" the start of the next track. Thirty frames make a second, so the usual 60-frame
 * clip lasts 2000 ms. Shown reads the source frame's number back from the picture, which tells
 * whether the right part of the material plays. Steps in a test build on each other unless an undo
 * stands between them.
 */
#include "Audio/U7AudioClip.h"
#include "Editing.h"
#include "clips/U7VideoClip.h"
#include "editing/ClipSnapshot.h"
#include "editing/U7CompositeCommand.h"
#include "editing/commands/U7AdjustClipPosCommand.h"
#include "editing/commands/U7ClipPlaySpeedChangeCommand.h"
#include "editing/commands/U7ClipPropertyChangeCommand.h"
#include "editing/commands/U7ReversePlayCommand.h"
#include "editing/commands/U7SubtitleToTextClipCommand.h"
#include "editing/commands/U7TemplateModifyMatStartPosCommand.h"
#include "editing/commands/U7VideoFrameFreezeCommand.h"
#include "editing/commands/U7VideoSpeedCurveCommand.h"
#include "session/U7ProjectManager.h"

namespace {

U7VideoClip* AsVideo(U7TrackClip* clip)
{
    // Gives null for a clip of another type, so it is meant for clips known to be videos.
    return dynamic_cast<U7VideoClip*>(clip);
}

class Timing : public EditingTest {
protected:
    /// The number of the source frame that the track shows there.
    int Shown(int track, int frame)
    {
        // A dynamic_cast gives null for a null clip as well as for one without a picture, so both
        // end in -1, which is no frame's number.
        auto* picture = dynamic_cast<U7ImageInterface*>(cutter->GetClip(track, Frame(frame)));
        return picture ? test::NumberOf(picture->GetKeyFrame(Frame(frame)).ToQImage()) : -1;
    }

    U7CommandBase* Speed(U7TrackClip* clip, float speed)
    {
        // The command is only built here; nothing changes until it is run, by itself or inside a
        // composite.
        auto* command = new U7ClipPlaySpeedChangeCommand(cutter, clip, 1);
        command->SetPlaySpeed(speed);
        return command;
    }

    U7CommandBase* SlowCurve(U7TrackClip* clip)
    {
        // Both points have the same height, so the speed is constant, but the height is not the
        // speed itself: 60 frames under this curve play for 109, about 0.55 of the normal speed,
        // where a speed of 0.25 would take 240.
        const SpeedCurvePoints points{{{0, 0.25}, {1, 0.25}}};
        auto* command = new U7VideoSpeedCurveCommand(cutter, AsVideo(clip));
        command->SetCurveData(SpeedCurveType::Customize, points, SpeedCurve::Sample(points));
        return command;
    }
};

TEST_F(Timing, ASplitSharesOutFramesMarksAndTransitions)
{
    U7TrackClip* clip = JoinedRow()[1];
    draft.Set(clip, {{"volume", "0.25"}});
    // Frame 66 is 6 frames into the clip, or 200 ms, and frame 90 is 30 frames in, or 1000 ms. The
    // cut at frame 80 falls between the two marks.
    cutter->MarkClip(Frame(66), {AsVideo(clip)});
    cutter->MarkClip(Frame(90), {AsVideo(clip)});

    ExpectStep([&] { cutter->CutClip(Frame(80), {clip}, U7Cutter::kCutSplit); }, "0-60 ~ 60-80 80-120 ~ 120-180");
    // The old clip object stays the left half, 60-80; the right half is a new clip behind it, at
    // index 2, and takes over the transition to the last clip.
    U7VideoClip* right = AsVideo(cutter->GetClip(0, 2));
    EXPECT_EQ(Shown(0, 79), 19);
    EXPECT_EQ(Shown(0, 80), 20);
    EXPECT_EQ(right->GetVolume(0), 0.25f);
    EXPECT_EQ(right->GetTransition(false)->GetTimeLen(), 300);
    EXPECT_THAT(AsVideo(clip)->CaptureMarkState().marks, testing::ElementsAre(200));
    // Marks count from the start of the material, not of the piece: measured from the cut, this
    // one would be at 333.
    EXPECT_THAT(right->CaptureMarkState().marks, testing::ElementsAre(1000));
}

TEST_F(Timing, CuttingAwayAnEndDropsItsTransition)
{
    U7TrackClip* clip = JoinedRow()[1];
    // The clip now begins at 80 and no longer touches the one that ends at 60, so that transition
    // goes, while the one at 120 stays.
    ExpectStep([&] { cutter->CutClip(Frame(80), {clip}, U7Cutter::kCutRemoveBefore); }, "0-60 80-120 ~ 120-180");
    EXPECT_EQ(Shown(0, 80), 20);
    ExpectStep([&] { cutter->CutClip(Frame(100), {clip}, U7Cutter::kCutRemoveAfter); }, "0-60 80-100 120-180");
    // Neither cut closes the gap it makes: the last clip still stands at 120-180.
    EXPECT_EQ(cutter->GetTimeLength(), Frame(180));
}

TEST_F(Timing, ARefusedCutSaysWhy)
{
    U7TrackClip* clip = Row({0})[0];
    // Frame 60 is the very end of the clip, so a cut there would leave an empty piece.
    ExpectRefused([&] { cutter->CutClip(Frame(60), {clip}, 0); });
    ExpectRefused([&] { cutter->CutClipAtTimes(clip, {}, {}); });
    clip->GetTrack()->SetEnable(false);
    ExpectRefused([&] { cutter->CutClip(Frame(30), {clip}, 0); });
    // Enabled again, so that the refusals below come from the curve and not from the track.
    clip->GetTrack()->SetEnable(true);
    draft.Run(SlowCurve(clip));
    ExpectRefused([&] { cutter->CutClip(Frame(30), {clip}, 0); });
    ExpectRefused([&] { cutter->SetClipDuration(clip, {}, Frame(30), false, true); });
    // Five refusals leave four messages, in the order of the calls: the cut on the disabled track
    // is refused without one.
    EXPECT_EQ(prompts,
              QStringList({"分割位置过于靠近片段边缘，无法分割", "未检测到镜头切换",
                           "使用曲线变速的视频轨道暂时不支持分割", "使用曲线变速的视频轨道暂时不支持改变时间范围"}));
}

TEST_F(Timing, AShotSplitCutsOnTheFirstFrameOfEachShot)
{
    U7TrackClip* clip = Row({0})[0];
    // The times come unsorted, with a duplicate and one past the 2000 ms of the clip, and only 490
    // and 1500 make cuts. On the timeline 490 ms is frame 14.7, so the second piece begins at
    // frame 15; 1500 ms is exactly frame 45.
    ExpectStep([&] { cutter->CutClipAtTimes(clip, {1500, 490, 1500, 9000}, {}); }, "0-15 15-45 45-60");
    EXPECT_EQ(cutter->GetClip(0, 0)->GetRawDuration(), 490);
    // The material is divided at the exact time, 490 ms, although the piece starts on the timeline
    // at frame 15, which is 500 ms.
    EXPECT_EQ(cutter->GetClip(0, 1)->GetMaterialStartPos(), 490);
    EXPECT_EQ(Shown(0, 45), 45);
}

// At 25 frames a second the shots begin between frames of the timeline: each piece begins where the one before it
// ends, with its shot's first frame, and so it is again after the draft is reopened.
TEST_F(Timing, PiecesOfAShotSplitAtAnotherRateTouchAndKeepTheirFirstFramesInTheSavedDraft)
{
    U7TrackClip* clip = draft.Add(test::MakeVideo("video25.mp4", {.frames = 100, .rate = "25"}));
    // A source frame lasts 40 ms, so the cuts are at source frames 33 and 66. On the timeline 1320
    // ms is frame 39.6 and 2640 ms is frame 79.2, which become 40 and 80.
    ExpectStep([&] { cutter->CutClipAtTimes(clip, {1320, 2640}, {1320, 2640}); }, "0-40 40-80 80-120");
    // Looks the pieces up by index on each call, because it runs again after the project has been
    // reopened and must not depend on clips from before that.
    const auto expectPieces = [&] {
        for (int piece = 1; piece < 3; ++piece) {
            SCOPED_TRACE(piece);
            EXPECT_EQ(cutter->GetClip(0, piece - 1)->GetEndPos(), cutter->GetClip(0, piece)->GetTrackPos());
            EXPECT_EQ(Shown(0, 40 * piece), 33 * piece);
        }
    };
    expectPieces();
    U7ProjectManager& projects = U7ProjectManager::Instance();
    ASSERT_TRUE(projects.SaveProject());
    ASSERT_EQ(projects.OpenProject(projects.GetProjectPath(), {}), U7Scene::LoadError::None);
    expectPieces();
    // The first piece holds 1320 ms of its file and plays for 40 frames of the timeline; a transition joins the two.
    EXPECT_EQ(cutter->GetClip(0, 0)->GetRawDuration(), 1320);
    const U7Material slide(ResourceType::Transition, "水平平移", "水平平移");
    ExpectStep([&] { EXPECT_TRUE(cutter->AddTransition(&slide, cutter->GetClip(0, 0))); }, "0-40 ~ 40-80 80-120");
}

TEST_F(Timing, ATrimRecordsWhereTheDragEndedUp)
{
    U7TrackClip* clip = JoinedRow()[1];
    const auto drag = [&](int liveEnd, int finalEnd) {
        // The order matters: the command is made while the clip still has its old range, the live
        // trim then changes the clip, and SetNewPos gives the end of the drag just before the
        // command runs.
        auto* trim = new U7AdjustClipPosCommand(cutter, clip, Frame(60), Frame(60), false);
        cutter->SetClipDuration(clip, Frame(60), Frame(liveEnd), false, false);
        trim->SetNewPos(Frame(60), Frame(finalEnd));
        draft.Run(trim);
    };
    // The drag ends where the clip began, at 60-120, so there is no change to record.
    ExpectRefused([&] { drag(70, 120); });
    // The end cannot get past 120, where the next clip begins and the clip's own 60 frames run
    // out, so this too comes back to the old range.
    ExpectRefused([&] { drag(70, 150); });
    // An end at 50 would lie before the start at 60. The step records 60-70, the range that the
    // live trim had reached, rather than the one asked for.
    ExpectStep([&] { drag(70, 50); }, "0-60 ~ 60-70 120-180");
}

TEST_F(Timing, AClipSlowedIntoItsNeighbourGetsItsOwnTrack)
{
    const auto clips = JoinedRow();
    // At double speed 60 frames take 30, so the clip ends at 90 and lets go of the one at 120.
    ExpectStep(Speed(clips[1], 2), "0-60 ~ 60-90 120-180");
    draft.Undo();
    // At half speed the clip needs 60-180 and would cover its neighbour at 120, so it moves to
    // another track and the neighbours stay where they are.
    ExpectStep(Speed(clips[1], 0.5), "0-60 120-180 | 60-180");
    draft.Undo();
    ExpectStep(SlowCurve(clips[1]), "0-60 120-180 | 60-169");
}

TEST_F(Timing, ASpeedChangeThatTakesTransitionsAwaySaysSo)
{
    const auto clips = JoinedRow();
    const QString told = U7Cutter::tr("变速后片段与相邻片段不再相接，转场已移除");
    // The faster clip loses one transition and the slower one both, yet each change gives a single
    // message.
    for (const auto& [speed, layout] : {std::pair{2.0F, "0-60 ~ 60-90 120-180"}, {0.5F, "0-60 120-180 | 60-180"}}) {
        prompts.clear();
        ExpectStep(Speed(clips[1], speed), layout);
        EXPECT_EQ(prompts, QStringList{told}) << speed;
        draft.Undo();
    }
    prompts.clear();
    // These two clips touch but have no transition between them. The slowed one still moves to its
    // own track, and since nothing was taken away there is nothing to say.
    ExpectStep(Speed(Row({200, 260})[0], 0.5F), "0-60 ~ 60-120 ~ 120-180 | 260-320 | 200-320");
    EXPECT_TRUE(prompts.empty());
}

TEST_F(Timing, NoEditLetsTheDraftRunPastWhatADraftCanHold)
{
    constexpr std::int64_t kHour = std::int64_t{60} * 60 * 1000;
    // Two stills, each shown for half the length.
    const auto stills = [](const QString& name, std::int64_t length) {
        // Two frames at a rate of one per length/2000 seconds: for 11 hours that is 19800 seconds
        // each, 39600 in all.
        return test::MakeVideo(
            name,
            {.frames = 2, .rate = QString("1/%1").arg(length / 2000), .options = {"-video_track_timescale", "1"}});
    };
    const QString tooLong = stills("101h.mp4", 101 * kHour);
    ExpectRefused([&] { draft.Add(tooLong); });
    EXPECT_EQ(prompts, QStringList{U7Cutter::PastTheLongestDraft()});

    U7TrackClip* clip = draft.Add(stills("11h.mp4", 11 * kHour));
    ASSERT_TRUE(clip);
    ASSERT_EQ(clip->GetDuration(), U7Time(11 * kHour));
    const auto speedParameter = [&](const char* speed) {
        auto* command = new U7ClipPropertyChangeCommand(cutter, clip);
        command->SetProperty("play_speed", speed);
        return command;
    };
    const SpeedCurvePoints slowest{{{0, 0}, {1, 0}}};
    auto* slowestCurve = new U7VideoSpeedCurveCommand(cutter, AsVideo(clip));
    slowestCurve->SetCurveData(SpeedCurveType::Customize, slowest, SpeedCurve::Sample(slowest));
    // Each edit goes past the limit in its own way: a tenth of the speed makes 110 hours of 11,
    // the move leaves one hour over the end, and the added clip of 2 seconds starts 1 second
    // before it. The commands are run inside the lambdas, so each edit happens only when the loop
    // below reaches it.
    const std::vector<std::pair<const char*, std::function<void()>>> refused{
        {"speed", [&] { EXPECT_FALSE(draft.Run(Speed(clip, 0.1F))); }},
        {"speed curve", [&] { EXPECT_FALSE(draft.Run(slowestCurve)); }},
        {"speed parameter", [&] { EXPECT_FALSE(draft.Run(speedParameter("0.1"))); }},
        {"move", [&] { cutter->MoveClip(clip, U7Time(kLongestDraftMs - 10 * kHour), 0); }},
        {"add", [&] { draft.Add(Video(), U7Time(kLongestDraftMs - 1000)); }},
        {"replace", [&] { EXPECT_FALSE(cutter->ReplaceClip(0, 0, tooLong, {})); }},
    };
    for (const auto& [door, edit] : refused) {
        SCOPED_TRACE(door);
        // Messages pile up across edits, so they are cleared for each one to show that it gives
        // exactly one.
        prompts.clear();
        ExpectRefused(edit);
        EXPECT_EQ(prompts, QStringList{U7Cutter::PastTheLongestDraft()});
    }
    // A fifth of the speed makes 55 hours, which still fits, so it is the resulting length that is
    // refused and not slowness as such.
    ASSERT_TRUE(draft.Run(Speed(clip, 0.2F)));
    EXPECT_EQ(clip->GetDuration(), U7Time(55 * kHour));
    draft.Undo();

    // A live trim stops at the longest draft, as at a neighbour.
    ASSERT_TRUE(cutter->SetClipDuration(clip, {}, U7Time(kHour), false, false));
    cutter->MoveClip(clip, U7Time(kLongestDraftMs - kHour), 0);
    cutter->SetClipDuration(clip, clip->GetTrackPos(), U7Time(kLongestDraftMs + 5 * kHour), false, false);
    EXPECT_EQ(clip->GetEndPos(), U7Time(kLongestDraftMs));
    EXPECT_TRUE(cutter->FitsADraft());
}

TEST_F(Timing, TheMenusSpeedAlsoSwitchesTheCurveOff)
{
    U7TrackClip* clip = Row({0})[0];
    draft.Run(SlowCurve(clip));
    ExpectStep(
        [&] {
            auto* command = new U7ClipPlaySpeedChangeCommand(cutter, clip, 1);
            // The plain speed is 1 already, so the return to 60 frames comes from switching off
            // the curve.
            command->SetPlaySpeed(1);
            command->SwitchOffCurve();
            draft.Run(command);
        },
        "0-60");
    EXPECT_FALSE(HasSpeedCurve(clip));
}

TEST_F(Timing, EachCommandOfACompositeFindsItsClipAfterTheOthersMovedTheirs)
{
    const auto clips = Row({0, 60, 120});
    ExpectStep(
        [&] {
            // The composite has to be made first: the two speed commands join it as they are
            // constructed, which is why their return values can be dropped. The first one sends
            // its clip to another track, so the second must find its own clip although the row has
            // changed.
            auto* step = new U7CompositeCommand;
            Speed(clips[0], 0.5);
            Speed(clips[1], 2);
            draft.Run(step);
        },
        "60-90 120-180 | 0-120");
}

TEST_F(Timing, UndoOfASpeedDragReturnsToTheSpeedBeforeIt)
{
    U7TrackClip* clip = JoinedRow()[0];
    ExpectStep(
        [&] {
            auto* live = new U7ClipPropertyChangeCommand(cutter, clip);
            live->SetProperty("play_speed", "0.25");
            // Kept out of the history, so the recorded command below has to remember the speed
            // from before the drag, not the 0.25 that it finds on the clip.
            live->recordInHistory = false;
            draft.Run(live);
            draft.Run(Speed(clip, 0.5));
        },
        "60-120 ~ 120-180 | 0-120");
}

TEST_F(Timing, AReversedClipPlaysItsCopyUntilThatIsUndone)
{
    U7TrackClip* clip = Row({0})[0];
    const QString reversed = test::MakeVideo("reversed.mp4", {.options = {"-vf", "reverse"}});
    ExpectRefused(new U7ReversePlayCommand(cutter, AsVideo(clip), true, "missing.mp4"));
    ExpectStep(new U7ReversePlayCommand(cutter, AsVideo(clip), true, reversed), "0-60");
    // Counted from the other end of the 60 frames: 59 - 10 is 49.
    EXPECT_EQ(Shown(0, 10), 49);
    draft.Undo();
    EXPECT_EQ(Shown(0, 10), 10);
}

TEST_F(Timing, AFreezeFrameHoldsItsPictureAndMakesRoom)
{
    // The clip is an index on track 0. The last three values name a place inside the still and the
    // source frame that it must show there.
    struct Case {
        int clip, frame;
        const char* layout;
        int stillTrack, stillFrame, number;
    };
    Row({0, 60, 220});
    draft.AddFade(cutter->GetClip(0, 0));
    // The still lasts 90 frames and the rest of the clip follows it. Frame 999 is past the end and
    // counts as the last frame, 279. At frame 60, the clip's start, there is no left part, so the
    // still goes in front and the fade is lost. In the last case the still and the rest would run
    // to 150, over the clip at 60, so both go to another track.
    for (const Case& each : {Case{2, 240, "0-60 ~ 60-120 220-240 240-330 330-370", 0, 300, 20},
                             Case{2, 999, "0-60 ~ 60-120 220-279 279-369 369-370", 0, 300, 59},
                             Case{1, 60, "0-60 60-150 150-210 220-280", 0, 100, 0},
                             Case{0, 25, "0-25 60-120 220-280 | 25-115 115-150", 1, 100, 25}}) {
        SCOPED_TRACE(each.layout);
        ExpectStep(new U7VideoFrameFreezeCommand(cutter, AsVideo(cutter->GetClip(0, each.clip)), Frame(each.frame)),
                   each.layout);
        EXPECT_EQ(Shown(each.stillTrack, each.stillFrame), each.number);
        const U7TrackClip* still = cutter->GetClip(each.stillTrack, Frame(each.stillFrame));
        EXPECT_TRUE(still->GetFilepath().startsWith(cutter->GetProjectPath()));
        EXPECT_FALSE(still->HasAudio());
        draft.Undo();
    }
}

TEST_F(Timing, SeparatedSoundStaysInStepWithItsVideo)
{
    U7TrackClip* clip = Row({0})[0];
    // The cut leaves material from 1000 ms on, and double speed turns the 30 remaining frames into
    // 15. The sound has to take over both the offset and the speed to stay in step.
    cutter->CutClip(Frame(30), {clip}, U7Cutter::kCutRemoveBefore);
    draft.Run(Speed(clip, 2));
    cutter->SelectTrackClip({clip});

    ExpectStep([&] { cutter->SplitAudioFromVideo(); }, "30-45 | 30-45");
    // The sound is now on track 0, which puts the video on the second track.
    const auto* sound = dynamic_cast<U7AudioClip*>(cutter->GetClip(0, 0));
    EXPECT_EQ(sound->ConvertToClipTime(Frame(36)), clip->ConvertToClipTime(Frame(36)));
    EXPECT_EQ(sound->GetRefMaterialPos(), 1000);
    EXPECT_FALSE(clip->HasAudio());

    // A second call gives the video its sound back and leaves the separated clip in place.
    ExpectStep([&] { cutter->SplitAudioFromVideo(); }, "30-45 | 30-45");
    EXPECT_TRUE(clip->HasAudio());
}

TEST_F(Timing, AChosenMaterialStartIsWhatPlays)
{
    U7TrackClip* clip = Row({0})[0];
    cutter->CutClip(Frame(10), {clip}, U7Cutter::kCutRemoveBefore);
    cutter->CutClip(Frame(20), {clip}, U7Cutter::kCutRemoveAfter);
    ExpectStep(new U7TemplateModifyMatStartPosCommand(cutter, clip, Frame(30)), "10-20");
    // The clip begins at frame 10, so frame 12 shows the third frame of the new start: 30 + 2.
    EXPECT_EQ(Shown(0, 12), 32);
    // Ten frames from frame 51 on would run past the end of the material.
    ExpectRefused(new U7TemplateModifyMatStartPosCommand(cutter, clip, Frame(51)));
    ExpectRefused(new U7TemplateModifyMatStartPosCommand(cutter, clip, Frame(-1)));
    // Frames 50 to 59 are the last ten of the material, so this is the latest start that fits.
    ExpectStep(new U7TemplateModifyMatStartPosCommand(cutter, clip, Frame(50)), "10-20");
}

TEST_F(Timing, SubtitlesFollowThePartOfTheSoundThatPlays)
{
    U7TrackClip* sound = draft.Add(test::MakeSound("speech.wav", 6), Frame(30));
    // The sound starts at frame 30, so the cuts at 90 and 180 leave seconds 2 to 5 of the file.
    cutter->CutClip(Frame(90), {sound}, U7Cutter::kCutRemoveBefore);
    cutter->CutClip(Frame(180), {sound}, U7Cutter::kCutRemoveAfter);
    // The early line ends before second 2 and the late one starts just at second 5, so neither is
    // heard and, alone, they make no clip. The other two are trimmed to the sound: 1.5-3 s becomes
    // 2-3 s, frames 90-120, and 4-5.5 s becomes 4-5 s, frames 150-180.
    const QString early = "1\n00:00:00,000 --> 00:00:01,000\nearly\n\n";
    const QString late = "4\n00:00:05,000 --> 00:00:06,000\nlate\n\n";
    const QString heard = "2\n00:00:01,500 --> 00:00:03,000\n你好\n\n3\n00:00:04,000 --> 00:00:05,500\nbye\n\n";

    ExpectRefused(new U7SubtitleToTextClipCommand(cutter, early + late, 0, 0));
    ExpectStep(new U7SubtitleToTextClipCommand(cutter, early + heard + late, 0, 0), "90-180 | 90-120 150-180");
    EXPECT_EQ(ParametersOf(*cutter->GetClip(1, 0)).at("text"), "你好");
}

} // namespace
