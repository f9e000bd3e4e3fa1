/*
 * Tests how pictures on the canvas are hit, dragged, snapped, turned, scaled and aligned. Pointer
 * positions and drag distances are in window pixels, while placements are in canvas units counted
 * from the centre with y upwards, so one pixel is two units. A gesture is a chain of calls that
 * all take the placement at its start, and the call that passes true ends it as one undo step.
 */
#include "Editing.h"
#include "compositor/U7VideoOutputBase.h"

#include <QPolygon>

#include <array>

namespace {

/// The window shows the 1920 by 1080 canvas at half its size.
class Canvas : public EditingTest {
protected:
    // A fatal failure here makes gtest skip the test body, so no test runs without an output.
    void SetUp() override
    {
        ASSERT_TRUE(cutter->InitializeOutput(std::make_shared<platform::NativeWindow>(0, QSize(960, 540))));
    }

    /// A picture of 240 by 135 window pixels, at that place of the canvas.
    U7TrackClip* Picture(int x, int y)
    {
        // Row makes a new track on each call, so a picture added later lies above the earlier
        // ones.
        U7TrackClip* clip = Row({0})[0];
        const std::lock_guard lock(cutter->Mutex());
        clip->SetImageParam({.x = x, .y = y, .scaleX = 0.25f, .scaleY = 0.25f}, U7Time());
        return clip;
    }

    // Reads the placement at the current time, which matters once the position has keys.
    ImageParam Placement(const U7TrackClip* clip) const { return clip->GetImageParam(cutter->GetCurTime()); }
    QPoint Position(const U7TrackClip* clip) const { return {Placement(clip).x, Placement(clip).y}; }
};

TEST_F(Canvas, AHitFindsTheTopmostVisiblePicture)
{
    U7TrackClip* lower = Picture(0, 0);
    U7TrackClip* upper = Picture(200, 0);
    // In window pixels the lower picture spans x from 360 to 600 and the upper one from 460 to
    // 700, so 500 lies in both and 400 only in the lower.
    EXPECT_EQ(cutter->HitTest(500, 270).clip, upper);
    EXPECT_EQ(cutter->HitTest(400, 270).clip, lower);
    EXPECT_EQ(cutter->HitTest(10, 10).clip, nullptr);
    upper->GetTrack()->SetEnableVideo(false);
    EXPECT_EQ(cutter->HitTest(500, 270).clip, lower);
}

TEST_F(Canvas, ADragOfAKeyframedPictureIsOneStepAndLeavesNoKeyBehind)
{
    U7TrackClip* clip = Picture(100, 0);
    // With a key at time zero the position is animated, so a drag at frame 20 concerns a second
    // key there.
    clip->GetAnimProperty(U7TrackClip::kPositionId)->AddKey(0, 0);
    cutter->Preview(Frame(20));
    const ImageParam start = Placement(clip);
    const auto drag = [&](int dx, int dy) {
        // Both calls measure from start and do not add up: 5 pixels give 100 + 10 = 110, and a
        // final 30 gives 160, not 170.
        cutter->MoveTrackClipPos(clip, start, 5, 5, false);
        EXPECT_EQ(Position(clip), QPoint(110, 10));
        cutter->MoveTrackClipPos(clip, start, dx, dy, true);
    };
    // Ending where it began, the drag must also take back what its first call changed.
    ExpectRefused([&] { drag(0, 0); });
    ExpectStep([&] { drag(30, -40); }, "0-60");
    EXPECT_EQ(Position(clip), QPoint(160, -80));
    // The key at time zero keeps its value, as the drag belongs to frame 20.
    EXPECT_EQ(clip->GetImageParam(U7Time()).x, 100);
}

TEST_F(Canvas, ADragSnapsToTheCentreAndHoldsOnForLonger)
{
    U7TrackClip* clip = Picture(200, 200);
    const ImageParam start = Placement(clip);
    cutter->GetOutput()->ConfigureCanvasAlignSnap(true, 6, 10);
    // The order matters, as -92 occurs twice. It leaves the centre 16 units or 8 pixels away,
    // beyond the 6 that catch; -95 leaves 5 and snaps; -92 is then held, being within 10; -88
    // leaves 12 and lets go.
    for (const auto& [dx, x] : {std::pair(-92, 16), {-95, 0}, {-92, 0}, {-88, 24}}) {
        cutter->MoveTrackClipPos(clip, start, dx, 0, false);
        EXPECT_EQ(Position(clip), QPoint(x, 200)) << dx;
        EXPECT_EQ(cutter->GetOutput()->CanvasAlignSnap().showVerticalGuide, x == 0);
        EXPECT_FALSE(cutter->GetOutput()->CanvasAlignSnap().showHorizontalGuide);
    }
    // Both axes end 3 pixels from the centre and snap, and the end of the drag hides the guide.
    cutter->MoveTrackClipPos(clip, start, -97, -103, true);
    EXPECT_EQ(Position(clip), QPoint(0, 0));
    EXPECT_FALSE(cutter->GetOutput()->CanvasAlignSnap().showVerticalGuide);
}

TEST_F(Canvas, SeveralPicturesTurnAndScaleInOneStep)
{
    const std::vector<U7TrackClip*> clips{Picture(-300, 0), Picture(300, 0)};
    draft.Set(clips[1], {{"scale_same_ratio", "0"}});
    const std::vector<ImageParam> starts{Placement(clips[0]), Placement(clips[1])};
    ExpectStep([&] { cutter->RotateSelectedTrackClips(clips, starts, 30, true); }, "0-60 | 0-60");
    ExpectStep(
        [&] {
            // The factors apply to the starting scale of 0.25, so the earlier 4 leaves no trace in
            // the result. The starts were read before the turn, yet the 30 degrees must survive.
            cutter->ScaleSelectedTrackClipsSize(clips, starts, 4, 4, false);
            cutter->ScaleSelectedTrackClipsSize(clips, starts, 2, 3, true);
        },
        "0-60 | 0-60");
    // This clip keeps its ratio, so the factor 2 counts for both axes; the other one takes 3 for
    // its height and gets 0.75.
    EXPECT_EQ(Placement(clips[0]), (ImageParam{-300, 0, 1920, 1080, 30, 0.5f, 0.5f}));
    EXPECT_EQ(Placement(clips[1]), (ImageParam{300, 0, 1920, 1080, 30, 0.5f, 0.75f}));
}

TEST_F(Canvas, PicturesLineUpWithTheirCommonFrame)
{
    using enum U7Cutter::ClipAlignType;
    const std::vector<U7TrackClip*> clips{Picture(-400, 201), Picture(200, -99)};
    cutter->SelectTrackClip({clips[0]});
    // A single clip has nothing to line up with.
    EXPECT_FALSE(cutter->AlignSelectedTrackClips(Left));
    cutter->SelectTrackClip(clips);
    QPoint frame[5];
    cutter->GetMergedSelectClipRectPoints(frame);
    // The pictures span 160 to 700 across and 102 to 387 down. The last point lies below the
    // middle of the lower edge, 50 pixels further down.
    EXPECT_LE((frame[0] - QPoint(160, 102)).manhattanLength(), 1);
    EXPECT_LE((frame[4] - QPoint(430, 437)).manhattanLength(), 2);

    // Inside this test Row names an alignment and hides the fixture's helper. Column centres x,
    // (-400 + 200) / 2 = -100, and Row centres y, (201 - 99) / 2 = 51.
    const std::pair<U7Cutter::ClipAlignType, QPoint> cases[] = {{Left, {-400, -99}},   {Right, {200, -99}},
                                                                {Top, {200, 201}},     {Bottom, {200, -99}},
                                                                {Column, {-100, -99}}, {Row, {200, 51}}};
    for (const auto& [type, second] : cases) {
        ExpectStep([&, type = type] { cutter->AlignSelectedTrackClips(type); }, "0-60 | 0-60");
        EXPECT_LE((Position(clips[1]) - second).manhattanLength(), 2) << static_cast<int>(type);
        // ExpectStep leaves the edit redone, so it is undone to give each case the same start.
        draft.Undo();
    }
    cutter->AlignSelectedTrackClips(Left);
    ExpectRefused([&] { cutter->AlignSelectedTrackClips(Left); });
}

} // namespace

TEST_F(Canvas, ATextAlongAPathIsFramedAndHitWhereItsWordsAreDrawn)
{
    U7TrackClip* text = draft.AddText("Words along a path");
    draft.Set(text, {{"path_enabled", "1"}, {"path_points", "-400,0;0,-300;400,0"}});
    const std::int64_t now = cutter->GetCurTime().toNormalTime();
    std::array<QPoint, U7TrackClip::kRectPointCount> framed{};
    std::array<QPoint, U7TrackClip::kRectPointCount> picture{};
    {
        const std::lock_guard lock(cutter->Mutex());
        text->GetRectPoints(now, framed.data(), cutter->GetOutput());
        cutter->GetOutput()->GetRectPoints(picture.data(), text->GetImageParam(now));
    }
    const QRect frame = QPolygon(QList<QPoint>(framed.begin(), framed.end())).boundingRect();
    const QRect whole = QPolygon(QList<QPoint>(picture.begin(), picture.end())).boundingRect();
    // An empty frame would also differ from the whole picture, and its centre would be no place to
    // hit.
    ASSERT_FALSE(frame.isEmpty());
    EXPECT_NE(frame, whole);
    EXPECT_EQ(cutter->HitTest(frame.center().x(), frame.center().y()).clip, text);
}
