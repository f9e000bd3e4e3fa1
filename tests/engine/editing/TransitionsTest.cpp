/*
 * Checks how long a transition may be and which cut it lands on. Lengths are set by a command, cut
 * down by edits to the clips or read from a saved document, and in each case LengthAfter reads
 * back what the clips allow. Layouts count timeline frames, 30 to the second, with "~" for a
 * transition, while transition lengths are in milliseconds.
 */
#include "Editing.h"
#include "clipmodel/U7SceneLoadContext.h"
#include "clipmodel/U7SceneSaveContext.h"
#include "editing/commands/U7AdjustClipPosCommand.h"
#include "editing/commands/U7TransitionPropertyChangeCommand.h"

namespace {

using Transitions = EditingTest;

const U7Material kFade(ResourceType::Transition, "渐变", "渐变");

/// Sets the length as the transition page does.
U7CommandBase* Length(U7Cutter* cutter, U7Transition* transition, int ms)
{
    auto* command = new U7TransitionPropertyChangeCommand(cutter, transition);
    command->SetProperty("timeLen", std::to_string(ms) + ".000000");
    return command;
}

std::int64_t LengthAfter(const U7TrackClip* clip)
{
    // Looks at the transition at the clip's end; -1 stands for none, as no real length is
    // negative.
    const U7Transition* transition = clip->GetTransition(false);
    return transition ? transition->GetTimeLen() : -1;
}

TEST_F(Transitions, AreNoLongerThanTheShorterClipTheyJoin)
{
    const auto clips = JoinedRow();
    ExpectStep(Length(cutter, clips[0]->GetTransition(false), 10000), "0-60 ~ 60-120 ~ 120-180");
    // Both clips last 60 frames, so the 10000 ms asked for become 2000.
    EXPECT_EQ(LengthAfter(clips[0]), 2000);
    ASSERT_TRUE(draft.Run(Length(cutter, clips[0]->GetTransition(false), 1500)));

    // Edits that shorten a clip shorten its transitions with it, in the same step.
    const auto trim = [&](int end) {
        // Made before the live trim, while the clip still has the range that the step starts from.
        auto* command = new U7AdjustClipPosCommand(cutter, clips[1], Frame(60), Frame(60), false);
        cutter->SetClipDuration(clips[1], Frame(60), Frame(end), false, false);
        command->SetNewPos(Frame(60), Frame(end));
        EXPECT_TRUE(draft.Run(command));
    };
    ExpectStep([&] { trim(70); }, "0-60 ~ 60-70 120-180");
    // Ten frames last 333 ms, less than the 1500 set above.
    EXPECT_EQ(LengthAfter(cutter->GetClip(0, 0)), 333);
    draft.Undo();
    ExpectStep([&] { cutter->CutClip(Frame(69), {clips[1]}, U7Cutter::kCutSplit); }, "0-60 ~ 60-69 69-120 ~ 120-180");
    // Nine frames last 300 ms. The transition after the longer right piece keeps the 300 ms that
    // it had.
    EXPECT_EQ(LengthAfter(cutter->GetClip(0, 0)), 300);
    EXPECT_EQ(LengthAfter(cutter->GetClip(0, 2)), 300);

    // A new transition's own length, too.
    ExpectStep([&] { EXPECT_TRUE(draft.AddFade(cutter->GetClip(0, 1))); }, "0-60 ~ 60-69 ~ 69-120 ~ 120-180");
    EXPECT_EQ(LengthAfter(cutter->GetClip(0, 1)), 300);
    EXPECT_THAT(SceneInvariants::Check(*cutter).join("; ").toStdString(), "");
}

TEST_F(Transitions, ADraftsTransitionLongerThanItsClipsOpensShortened)
{
    Row({0, 60});
    ASSERT_TRUE(draft.AddFade(cutter->GetClip(0, 0)));
    U7SceneSaveContext saving;
    SceneDocument document = cutter->SaveScene(saving);
    ASSERT_EQ(document.tracks.at(0).transitions.size(), 1u);
    // Written into the document directly, past the command that would have limited it, so that
    // loading has to do so.
    document.tracks[0].transitions[0].timeLength = 10000;
    cutter->Reset();
    U7SceneLoadContext loading;
    ASSERT_TRUE(cutter->LoadScene(document, {}, loading));
    EXPECT_EQ(draft.Layout(), "0-60 ~ 60-120");
    EXPECT_EQ(LengthAfter(cutter->GetClip(0, 0)), 2000);
}

TEST_F(Transitions, OneAddedAtThePlayHeadGoesOnTheCutItStandsOn)
{
    U7TrackClip* clip = Row({0})[0];
    cutter->Preview(Frame(40));
    cutter->CutClip(cutter->GetCurTime(), {clip}, U7Cutter::kCutSplit);
    ExpectStep([&] { cutter->AddClip(&kFade); }, "0-40 ~ 40-60");

    // Two steps are taken back, the transition and the split, which leaves the single clip 0-60.
    draft.Undo();
    draft.Undo();
    draft.Add(Video(), Frame(60), 0);
    draft.Add(Video(), Frame(120), 0);
    ASSERT_EQ(draft.Layout(), "0-60 60-120 120-180");
    // A play head on a cut picks that cut, as at 60 and 120. Elsewhere it picks the cut at the end
    // of the clip beneath it: frame 0 leads to 60 and frame 90 to 120.
    for (const auto& [frame, layout] : {std::pair{0, "0-60 ~ 60-120 120-180"},
                                        {60, "0-60 ~ 60-120 120-180"},
                                        {90, "0-60 60-120 ~ 120-180"},
                                        {120, "0-60 60-120 ~ 120-180"}}) {
        cutter->Preview(Frame(frame));
        ExpectStep([&] { cutter->AddClip(&kFade); }, layout);
        draft.Undo();
    }
    cutter->Preview(Frame(150));
    // Frame 150 is inside the last clip, which has no neighbour after it to join.
    ExpectRefused([&] { cutter->AddClip(&kFade); });
}

} // namespace
