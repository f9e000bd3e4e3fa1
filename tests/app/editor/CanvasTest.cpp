/*
 * Drives the preview's canvas with real mouse and key events and checks what becomes of the clips.
 * Gestures are aimed in window pixels, at points worked out from the selection's handles, while
 * results are read from each clip's placement at the current time. Most gestures run inside a
 * helper that also proves them to be a single step of the undo history. The handles follow the
 * selection, so a clip has to be selected before they are asked for.
 */
#include "compositor/U7VideoOutputBase.h"
#include "editing/U7CommandManager.h"
#include "editor/PreviewWidget.h"
#include "editor/monitor/CanvasDrag.h"
#include "support/AppEditor.h"
#include "support/Media.h"
#include "text/U7TextClip.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace test;

namespace {

class Canvas : public testing::Test {
protected:
    QRect Picture() const { return editor->GetOutput()->GetOutputRect(); }
    ImageParam Placement(const U7TrackClip* clip) const { return clip->GetImageParam(editor->GetCurTime()); }
    // With no handles to show, value() throws and the test fails. Entries 0 and 2 are opposite
    // corners of the frame; entry 4 is the handle that turns it.
    static CanvasDrag::Handles Handles() { return CanvasDrag::SelectionHandles().value(); }
    // Rounded to whole pixels, which is one reason why the checks on positions allow a pixel or
    // two.
    static QPoint Centre() { return (Handles()[0] + Handles()[2]) / 2; }
    // The first point is the press and the last the release; a single point makes a click.
    void Drag(const QList<QPoint>& points, Qt::KeyboardModifiers modifiers = {})
    {
        DragThrough(editor.Canvas(), points, modifiers);
    }

    /// A selected picture, a third of the canvas wide, with its centre that far from the canvas's.
    U7TrackClip* AddSmallPicture(const QPoint& offset = {})
    {
        U7TrackClip* clip = editor.Add(MakePicture(QString("%1.png").arg(editor->GetTrackCount()), {1920, 1080}));
        editor->SelectTrackClip({clip});
        editor->ScaleTrackClipSize(clip, Placement(clip), 0.33f, 0.33f, true);
        // The placement is read again here, since the scaling has just changed it. The sign of y
        // turns because window y grows downwards and a placement's y upwards.
        editor->MoveTrackClipPos(clip, Placement(clip), offset.x(), -offset.y(), true);
        return clip;
    }

    // The history is emptied first, so that nothing left to undo after one Ctrl+Z means the
    // gesture made exactly one step. A step for each mouse move would fail both checks after the
    // undo. The saved text has to change as well, or a gesture that did nothing would pass.
    void ExpectOneUndoStep(const std::function<void()>& gesture)
    {
        U7CommandManager::Instance()->ClearAllCommands();
        const std::string before = editor.Saved();
        gesture();
        const std::string after = editor.Saved();
        EXPECT_NE(after, before);
        editor.Press(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(editor.Saved(), before);
        EXPECT_FALSE(U7CommandManager::Instance()->CanUndo());
        editor.Press(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(editor.Saved(), after);
    }

    // The dot reaches the test's harness, the arrow the editor that it drives.
    AppEditor editor;
};

TEST_F(Canvas, AClipFollowsThePointerAndSnapsToTheCentre)
{
    const U7TrackClip* clip = AddSmallPicture();
    const QPoint start = Centre();
    ExpectOneUndoStep([&] { Drag({start, start + QPoint(30, 30), start + QPoint(80, -40)}); });
    EXPECT_LE((Centre() - start - QPoint(80, -40)).manhattanLength(), 2);

    // The start is the canvas's centre. Landing 4 pixels right of it pulls x onto the line, while
    // 40 pixels above it is too far for y to be pulled.
    Drag({Centre(), start + QPoint(4, -40)});
    EXPECT_EQ(Placement(clip).x, 0);
    EXPECT_GT(Placement(clip).y, 0);

    // With snapping on, these 4 pixels would be taken back, as above.
    editor.Canvas()->setCanvasSnapEnabled(false);
    Drag({Centre(), Centre() + QPoint(4, 0)});
    EXPECT_GE(Centre().x(), start.x() + 3);
}

TEST_F(Canvas, ACornerScalesAndAReleaseBeyondTheCentreKeepsTheLastStep)
{
    const U7TrackClip* clip = AddSmallPicture();
    const float scale = Placement(clip).scaleX;
    const QPoint corner = Handles()[2];
    const QPoint arm = corner - Centre();
    // The frame's diagonal is two arms long. Pulling the corner out by one arm makes it three, so
    // the scale grows by 3 / 2 = 1.5. The release lies three arms back from the corner, past the
    // opposite one, and must not count.
    ExpectOneUndoStep([&] { Drag({corner, corner + arm, corner - 3 * arm}); });
    EXPECT_NEAR(Placement(clip).scaleX, scale * 1.5, 0.02);
    EXPECT_NEAR(Placement(clip).scaleY, scale * 1.5, 0.02);
}

TEST_F(Canvas, ACornerStraightAboveTheCentreScalesBothAxesAlike)
{
    U7TrackClip* clip = editor.Add(MakePicture("square.png", {1080, 1080}));
    editor->SelectTrackClip({clip});
    editor->ScaleTrackClipSize(clip, Placement(clip), 0.4f, 0.4f, true);
    // Turned by 45 degrees, a square has a corner straight above its centre, where the arm has
    // almost no width. A scale worked out from x alone would leap at the 9 pixels of sideways
    // drift below.
    editor->RotateTrackClip(clip, Placement(clip), 45, true);
    const float scale = Placement(clip).scaleX;
    const QPoint top(Centre().x(), std::ranges::min(Handles(), {}, &QPoint::y).y());
    Drag({top, top + (top - Centre()) + QPoint(9, 0)});
    EXPECT_NEAR(Placement(clip).scaleX, scale * 1.5, 0.02);
    EXPECT_NEAR(Placement(clip).scaleY, scale * 1.5, 0.02);
}

TEST_F(Canvas, TheHandleTurnsAndAReleaseOnTheCentreKeepsTheLastStep)
{
    const U7TrackClip* clip = AddSmallPicture();
    // Straight right of the centre is a quarter turn from the top, hence 90. The centre itself
    // gives no direction, so the release there must leave the angle alone.
    ExpectOneUndoStep([&] { Drag({Handles()[4], Centre() + QPoint(60, 60), Centre() + QPoint(100, 0), Centre()}); });
    EXPECT_EQ(Placement(clip).rotation, 90);
}

TEST_F(Canvas, CtrlClickGathersClipsThatThenMoveTurnAndScaleTogether)
{
    // The centres lie 0.4 of the canvas apart and each picture is 0.33 wide, so the two do not
    // overlap and a click hits just one.
    const int apart = Picture().width() / 5;
    const U7TrackClip* left = AddSmallPicture({-apart, 0});
    const U7TrackClip* right = AddSmallPicture({apart, 0});
    const QPoint onLeft = Picture().center() - QPoint(apart, 0);
    Drag({onLeft}, Qt::ControlModifier);
    ASSERT_EQ(editor->GetSelectTrackClips().size(), 2);

    ExpectOneUndoStep([&] { Drag({onLeft, onLeft - QPoint(0, 30)}); });
    EXPECT_GT(Placement(left).y, 0);
    EXPECT_EQ(Placement(right).y, Placement(left).y);
    const float scale = Placement(left).scaleX;
    // The handles now belong to the common frame: its corner brought to its middle halves the
    // diagonal.
    ExpectOneUndoStep([&] { Drag({Handles()[2], Centre()}); });
    EXPECT_NEAR(Placement(left).scaleX, scale / 2, 0.02);
    EXPECT_NEAR(Placement(right).scaleX, scale / 2, 0.02);
    ExpectOneUndoStep([&] { Drag({Handles()[4], Centre() + QPoint(100, 0)}); });
    EXPECT_NEAR(Placement(left).rotation, 90, 1);
    EXPECT_EQ(Placement(right).rotation, Placement(left).rotation);

    Drag({Picture().topLeft() + QPoint(3, 3)});
    EXPECT_TRUE(editor->GetSelectTrackClips().empty());
}

TEST_F(Canvas, OneClipOrTheMiddleOfSeveralSnapsExactlyOntoTheCentreLines)
{
    // Where the middle is let go, in window pixels from the canvas's centre; the scale of each
    // clip; and how many are selected.
    struct Case {
        QPoint landing;
        float scale;
        int clips;
    };
    const Case cases[] = {
        {{3, -3}, 0.33f, 1}, {{-3, 2}, 0.21f, 1}, {{3, 3}, 0.33f, 2}, {{-2, -3}, 0.27f, 2}, {{1, 2}, 0.19f, 3}};
    for (const auto& [landing, scale, count] : cases) {
        editor->RemoveClip(editor->GetClips(), {});
        const int apart = Picture().width() / 5;
        std::vector<U7TrackClip*> clips;
        for (int i = 0; i < count; ++i) {
            U7TrackClip* clip = editor.Add(MakePicture(QString("%1.png").arg(i), {1920, 1080}));
            editor->ScaleTrackClipSize(clip, Placement(clip), scale, scale, true);
            // Spreads the clips evenly about the centre, then upsets that by 37 and 11 a clip. Two
            // clips stand at -apart / 2 and apart / 2 + 37, so their middle starts off the line.
            editor->MoveTrackClipPos(clip, Placement(clip), (2 * i - count + 1) * apart / 2 + 37 * i, 50 + 11 * i,
                                     true);
            clips.push_back(clip);
        }
        editor->SelectTrackClip(clips);
        QPoint corners[U7TrackClip::kRectPointCount];
        editor->GetClipRectPoints(clips[0], corners);
        const QPoint grip = (corners[0] + corners[2]) / 2;
        // The pointer holds the first clip, but the way is measured from the middle of the whole
        // selection, which is what has to snap.
        const QPoint travel = Picture().center() + landing - Centre();
        Drag({grip, grip + QPoint(60, 40), grip + travel});
        // The clips are alike, so the middle of their frames lies amid the outermost positions. It may lie half a
        // canvas pixel beside the line: the window shows the frames only to its own, larger pixels.
        const auto [left, right] = std::ranges::minmax(clips, {}, [&](auto* clip) { return Placement(clip).x; });
        const auto [low, high] = std::ranges::minmax(clips, {}, [&](auto* clip) { return Placement(clip).y; });
        // The sum is twice the middle's position, so 1 allows half a pixel. With one clip, both
        // names stand for it.
        EXPECT_LE(std::abs(Placement(left).x + Placement(right).x), 1) << landing.x() << " of " << count;
        EXPECT_LE(std::abs(Placement(low).y + Placement(high).y), 1) << landing.y() << " of " << count;
    }
}

TEST_F(Canvas, AClipThatGoesDuringItsDragIsLeftAlone)
{
    U7TrackClip* clip = AddSmallPicture();
    const QPoint start = Centre();
    QTest::mousePress(editor.Canvas(), Qt::LeftButton, {}, start);
    QTest::mouseMove(editor.Canvas(), start + QPoint(40, 0));
    editor->RemoveClip({clip}, {});
    QTest::mouseRelease(editor.Canvas(), Qt::LeftButton, {}, start + QPoint(50, 0));
    // Undo has to bring the clip back at once. Had the release added a step of its own, this would
    // undo that step and the clip would still be gone.
    editor.Undo();
    EXPECT_EQ(editor->GetClips().size(), 1);
}

TEST_F(Canvas, PathPointsAreMovedInsertedAndRemoved)
{
    auto* text = dynamic_cast<U7TextClip*>(editor.AddText("Words along a path"));
    editor.Set(text, {{"path_enabled", "1"}, {"path_points", "-400,0;0,0;400,0"}});
    editor->SelectTrackClip({text});
    ASSERT_TRUE(text->IsPathTextEnabled());
    // Goes from path to image to window by the placement of the moment, so points are worked out
    // anew for each gesture.
    const auto onCanvas = [&](const QPointF& point) {
        return editor->GetOutput()->ClipImageToWindow(Placement(text), text->PathToImage(point));
    };

    // A click on the line between the second and third points puts a new one there, at index 2.
    ExpectOneUndoStep([&] { Drag({onCanvas({200, 0})}); });
    ASSERT_EQ(text->GetPathPoints().size(), 4);
    EXPECT_NEAR(text->GetPathPoints()[2].x(), 200, 8);

    ExpectOneUndoStep([&] { Drag({onCanvas({0, 0}), onCanvas({0, 50}), onCanvas({0, 120})}); });
    EXPECT_NEAR(text->GetPathPoints()[1].y(), 120, 8);

    editor.Canvas()->setFocus();
    // The click picks the point for Delete. It stays outside the check, which is to measure the
    // key alone.
    Drag({onCanvas(text->GetPathPoints()[1])});
    ExpectOneUndoStep([&] { editor.Press(Qt::Key_Delete); });
    EXPECT_EQ(text->GetPathPoints().size(), 3);
}

} // namespace
