/*
 * Tests how a track places, pushes, trims, replaces and plays its clips, and how transitions tie
 * neighbours together. The fixture holds one video track that owns the inserted clips; the tests
 * keep plain pointers to them and mostly compare the layout as a string of start and end frames.
 * Playback is judged by the calls that each TestClip notes down. The last test does the same for
 * an audio track.
 */
#include "TestClip.h"

#include "clipmodel/U7Track.h"
#include "plugins/U7Transition.h"

#include <gmock/gmock.h>

using test::Frame;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

class Track : public testing::Test {
protected:
    // The track takes ownership, so the pointer is good only until the clip is removed or
    // replaced. The cast holds because the fixture's tests insert nothing but TestClips.
    TestClip* Insert(int start, int frames)
    {
        return static_cast<TestClip*>(track.InsertClip(std::make_unique<TestClip>(frames), Frame(start)));
    }
    // Returns null when the track refuses, which several tests expect.
    U7Transition* Fade(U7TrackClip* clip)
    {
        const U7Material fade(ResourceType::Transition, "渐变", "渐变");
        return track.AddTransition(&fade, clip);
    }
    // An end is the frame after the last one, so touching clips share a number, as in "0-30
    // 30-60".
    std::string Layout() const
    {
        QStringList spans;
        for (const U7TrackClip* clip : track.GetClips())
            spans << QString("%1-%2").arg(clip->GetTrackPos().frameNum()).arg(clip->GetEndPos().frameNum());
        return spans.join(' ').toStdString();
    }

    U7Track track{U7Track::TrackType::Video};
};

} // namespace

TEST_F(Track, AnInsertLandsBehindTheClipItHitsAndPushesUntilAGapTakesItUp)
{
    // Inserted out of order to show that the track sorts them. The new clip hits 0-100 and lands
    // at 100; the three clips behind it move by 30 frames, and the gap from 400 to 450 takes that
    // up, so 450 stays.
    for (const int start : {550, 0, 300, 100, 450, 200})
        Insert(start, 100);
    const TestClip* inserted = Insert(50, 30);
    EXPECT_EQ(Layout(), "0-100 100-130 130-230 230-330 330-430 450-550 550-650");
    EXPECT_EQ(track.GetClipIndex(inserted), 1);
}

TEST_F(Track, APushKeepsTheGapsThatItCrosses)
{
    TestClip* first = Insert(0, 50);
    for (const int start : {60, 80, 200})
        Insert(start, 10);
    // The clip now ends at 90 and pushes 60-70 by 30 frames. The next one moves by 30 as well and
    // keeps its gap of 10, and the one at 200 is out of reach.
    track.MoveClip(first, Frame(40));
    EXPECT_EQ(Layout(), "40-90 90-100 110-120 200-210");
    // Frame 205 is inside 200-210, so the clip goes behind it. The others do not return to their
    // old places.
    track.MoveClip(first, Frame(205));
    EXPECT_EQ(Layout(), "90-100 110-120 200-210 210-260");
}

TEST_F(Track, ATrimStopsAtTheNeighboursAndAtOneFrame)
{
    Insert(0, 10);
    TestClip* clip = Insert(30, 10);
    Insert(60, 10);
    // The two times are the wanted start and end, and the flag that follows tells which edge
    // moves. The left edge stops at 10 and the right one at 60. A span from 10 to 10 would be
    // empty and is refused.
    EXPECT_TRUE(track.SetClipDuration(clip, Frame(-5), Frame(40), true, true));
    EXPECT_TRUE(track.SetClipDuration(clip, Frame(10), Frame(99), false, true));
    EXPECT_FALSE(track.SetClipDuration(clip, Frame(10), Frame(10), false, true));
    EXPECT_EQ(Layout(), "0-10 10-60 60-70");
}

TEST_F(Track, ARefusedClipStaysWithTheCallerAndChangesNothing)
{
    TestClip* first = Insert(0, 30);
    Insert(30, 30);
    U7Transition* fade = Fade(first);
    TestClip stranger(30);
    std::unique_ptr<U7TrackClip> sound = std::make_unique<TestClip>(9, ResourceType::Audio);
    std::unique_ptr<U7TrackClip> video = std::make_unique<TestClip>(9);

    // std::move only offers the pointer. A refusal must leave it filled, which is why the same
    // clip can be offered again below and is still there at the end.
    EXPECT_FALSE(track.InsertClip(std::move(sound), {}));
    EXPECT_FALSE(track.ReplaceClip(first, std::move(sound)));
    EXPECT_FALSE(track.ReplaceClip(&stranger, std::move(video)));
    EXPECT_FALSE(track.MoveClip(&stranger, {}));
    EXPECT_FALSE(track.SetClipDuration(&stranger, {}, Frame(5), false, true));
    ASSERT_TRUE(sound && video);
    EXPECT_EQ(video->GetDuration(), Frame(9));
    EXPECT_EQ(Layout(), "0-30 30-60");
    EXPECT_EQ(fade->FirstTrackClip(), first);
}

TEST_F(Track, NothingPointsAtAClipThatHasLeft)
{
    TestClip* first = Insert(0, 30);
    TestClip* middle = Insert(30, 30);
    TestClip* last = Insert(60, 30);
    U7Transition* in = Fade(first);
    U7Transition* out = Fade(middle);
    track.SetPlayPos(Frame(45));

    // The new clip is 99 frames long but takes over the span of the old one, so the neighbours
    // stay put. Both transitions now point to it, and the play clip is reset since it was the one
    // replaced.
    U7TrackClip* replacement = track.ReplaceClip(middle, std::make_unique<TestClip>(99));
    EXPECT_EQ(Layout(), "0-30 30-60 60-90");
    EXPECT_EQ(track.GetPlayTrackClip(), nullptr);
    EXPECT_EQ(in->SecondTrackClip(), replacement);
    EXPECT_EQ(out->FirstTrackClip(), replacement);
    EXPECT_EQ(replacement->GetTransition(true), in);

    track.SetPlayPos(Frame(45));
    // Removing the clip takes both of its transitions along and clears them from the neighbours
    // too.
    EXPECT_TRUE(track.RemoveClip(replacement));
    EXPECT_EQ(track.GetPlayTrackClip(), nullptr);
    EXPECT_EQ(track.GetTransitionCount(), 0);
    EXPECT_EQ(first->GetTransition(false), nullptr);
    EXPECT_EQ(last->GetTransition(true), nullptr);
}

TEST_F(Track, ATransitionNeedsTouchingClipsAndReachesIntoBoth)
{
    TestClip* first = Insert(0, 100);
    TestClip* second = Insert(100, 100);
    TestClip* apart = Insert(201, 100);
    // A single empty frame, 200, separates the second clip from the third, and the last has no
    // successor.
    EXPECT_EQ(Fade(second), nullptr);
    EXPECT_EQ(Fade(apart), nullptr);
    const U7Transition* fade = Fade(first);
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(Fade(first), nullptr);

    // The transition covers 15 frames on either side of the cut at 100, from 85 up to but not
    // including 115.
    for (const auto& [frame, runs] :
         {std::pair(84, false), {85, true}, {99, true}, {100, true}, {114, true}, {115, false}}) {
        const std::int64_t ms = Frame(frame).toNormalTime();
        EXPECT_EQ(track.GetClip(ms)->GetTransition(ms), runs ? fade : nullptr) << frame;
    }
}

TEST_F(Track, PlayingRewindsAClipAfterASeekAndHoldsTheNeighbourOfATransitionStill)
{
    TestClip* first = Insert(0, 100);
    TestClip* second = Insert(100, 100);
    TestClip* far = Insert(500, 100);
    Fade(first);
    track.SetPlayPos(Frame(80));
    // At 80 the second clip is not involved yet. At 85 it is rewound and held on its first frame,
    // 100, and at 105 the first clip is held on its last, 99.
    for (const int frame : {80, 85, 105})
        track.Play(Frame(frame).toNormalTime(), PlayContent::Video);
    EXPECT_THAT(first->calls, ElementsAre("seek 80", "play 80", "play 85", "play 99"));
    EXPECT_THAT(second->calls, ElementsAre("seek 0", "play 100", "play 105"));
    EXPECT_THAT(far->calls, IsEmpty());

    track.Play(0, PlayContent::Audio);
    EXPECT_EQ(track.GetPlayTrackClip(), nullptr);
}

// The transition into a clip reaches over its whole length, the longest that the clips allow, past where the clip
// begins to draw the half of its transition out.
TEST_F(Track, AShortClipGivesTheHalfOfItsEndTransitionToThatTransitionAndHoldsTheNextClipStillThere)
{
    TestClip* first = Insert(0, 30);
    TestClip* middle = Insert(30, 30);
    TestClip* last = Insert(60, 30);
    U7Transition* in = Fade(first);
    in->SetTimeLen(in->GetLongestTimeLen());
    const U7Transition* out = Fade(middle);
    ASSERT_EQ(out->GetTimeLen(), 500);

    // The half of the one out, 250 ms before the end, begins within frame 52.
    for (const auto& [frame, wanted] :
         {std::pair<int, const U7Transition*>(31, in), {45, in}, {52, in}, {53, out}, {59, out}}) {
        // Frame 52 begins at 1733 ms, before the later transition starts at 1750, and frame 53 at
        // 1766 lies after it.
        const std::int64_t ms = Frame(frame).toNormalTime();
        EXPECT_EQ(middle->GetTransition(ms), wanted) << frame;
    }
    track.SetPlayPos(Frame(50));
    for (const int frame : {50, 55})
        track.Play(Frame(frame).toNormalTime(), PlayContent::Video);
    // At frame 50 the first clip is held on its last frame, 29; at 55 the other transition is in
    // charge, so the last clip is held on its first.
    EXPECT_THAT(first->calls, ElementsAre("seek 0", "play 29"));
    EXPECT_THAT(last->calls, ElementsAre("seek 0", "play 60"));
}

TEST(AudioTrack, PlaysOnlyWhenSoundIsAskedFor)
{
    U7Track track(ResourceType::Audio);
    auto* clip = static_cast<TestClip*>(track.InsertClip(std::make_unique<TestClip>(90, ResourceType::Audio), {}));
    track.Play(0, PlayContent::Video);
    EXPECT_EQ(track.GetPlayTrackClip(), nullptr);
    // With sound alone the clip is asked through PlayAudio, with everything through Play.
    track.Play(1000, PlayContent::Audio);
    track.Play(2000, PlayContent::All);
    EXPECT_THAT(clip->calls, ElementsAre("audio 30", "play 60"));
}
