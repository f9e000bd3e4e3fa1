/*
 * Drives the colour key page with synthetic mouse events and checks what reaches the clip's key
 * colour, the saved draft and the monitor's pixels. The fixture hands its tests a blue key with
 * picking already on; they hover a point of the picture and then end the picking by a click or an
 * unbinding. The last test builds its own editor around a one-colour video and follows the key
 * through the switch, a pick, an undo and a redo.
 */
#include "clips/U7VideoPropertyInterface.h"
#include "compositor/U7VideoOutputBase.h"
#include "editor/PreviewWidget.h"
#include "properties/PropertyWidget.h"
#include "properties/video/VideoColorFilterPropetySub.h"
#include "support/AppEditor.h"
#include "support/Media.h"
#include "support/Sandbox.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// The clip must be non-null and implement U7VideoPropertyInterface, since the cast's result is
// used directly.
QColor KeyColour(const U7TrackClip* clip)
{
    return dynamic_cast<const U7VideoPropertyInterface*>(clip)->FilterColor().color;
}

/// The editor's monitor shows a numbered video whose colour key is on and blue.
class ColourPick : public testing::Test {
protected:
    void SetUp() override
    {
        clip = editor.Add(test::MakeVideo("pick.mp4", {.size = {320, 180}}));
        ASSERT_TRUE(clip);
        // Blue has no red in it, so a red value above 150 in the tests must come from the hovered
        // picture.
        editor.Set(clip, {{"filter_color_red", "0"},
                          {"filter_color_green", "0"},
                          {"filter_color_blue", "255"},
                          {"filter_color_alpha", "255"}});
        ASSERT_TRUE(editor.MonitorShows(0));
        page = qobject_cast<VideoColorFilterPropetySub*>(
            editor.window.findChild<PropertyWidget*>()->changeToPage(PropertyPageId::Video_Base_ColorFilter, clip));
        ASSERT_TRUE(page);
        QTest::mousePress(page->findChild<QWidget*>("pickColorBtn"), Qt::LeftButton);
        ASSERT_TRUE(page->IsPicking());
    }
    /// The page's own coordinates of a point of the monitor's picture, as a share of its size.
    QPoint OnMonitor(double x, double y) const
    {
        // For a picture at (10, 20) of 320 by 180, the shares 0.25 and 0.3 give (10 + 80, 20 + 54)
        // = (90, 74) in the canvas. Page and canvas are different widgets, so the point goes
        // through global coordinates.
        const QRect picture = editor.Cutter()->GetOutput()->GetOutputRect();
        const QPoint inCanvas(picture.x() + static_cast<int>(picture.width() * x),
                              picture.y() + static_cast<int>(picture.height() * y));
        return page->mapFromGlobal(editor.Canvas()->mapToGlobal(inCanvas));
    }

    test::AppEditor editor;
    U7TrackClip* clip = nullptr;
    VideoColorFilterPropetySub* page = nullptr;
};

TEST_F(ColourPick, TheHoveredColourShowsAndAClickBesideTheClipPutsTheOldOneBack)
{
    const std::string before = editor.Saved();
    // The top left quarter of the numbered picture is red.
    QTest::mouseMove(page, OnMonitor(0.25, 0.3));
    EXPECT_GT(KeyColour(clip).red(), 150);
    // The page's centre is not on the monitor's picture, so this press ends the picking without
    // taking a colour.
    QTest::mousePress(page, Qt::LeftButton, {}, page->rect().center());
    EXPECT_FALSE(page->IsPicking());
    EXPECT_EQ(KeyColour(clip), QColor(0, 0, 255));
    EXPECT_EQ(editor.Saved(), before);
}

TEST_F(ColourPick, AClickOnTheClipIsOneStepBackToTheColourBeforePicking)
{
    QTest::mouseMove(page, OnMonitor(0.75, 0.3));
    // The single undo below must pass over both hovered colours and reach blue, not the colour at
    // 0.75.
    QTest::mouseMove(page, OnMonitor(0.25, 0.3));
    QTest::mousePress(page, Qt::LeftButton, {}, OnMonitor(0.25, 0.3));
    EXPECT_GT(KeyColour(clip).red(), 150);
    editor.Undo();
    EXPECT_EQ(KeyColour(clip), QColor(0, 0, 255));
}

TEST_F(ColourPick, ABindingThatEndsThePickingPutsTheOldColourBack)
{
    const std::string before = editor.Saved();
    QTest::mouseMove(page, OnMonitor(0.25, 0.3));
    ASSERT_GT(KeyColour(clip).red(), 150);
    page->UnbindTrackClip();
    EXPECT_FALSE(page->IsPicking());
    EXPECT_EQ(KeyColour(clip), QColor(0, 0, 255));
    EXPECT_EQ(editor.Saved(), before);
}

TEST(ColourKey, TheMonitorFollowsTheSwitchAPickAndItsUndo)
{
    constexpr QRgb kDarkGreen = qRgb(0, 128, 0);
    const QString path = test::ScratchPath("green.mp4");
    test::Ffmpeg({"-f", "lavfi", "-i", "color=c=0x008000:s=320x180:d=1", "-pix_fmt", "yuv420p", path});
    test::AppEditor editor;
    U7TrackClip* clip = editor.Add(path);
    ASSERT_TRUE(clip);
    auto* page = qobject_cast<VideoColorFilterPropetySub*>(
        editor.window.findChild<PropertyWidget*>()->changeToPage(PropertyPageId::Video_Base_ColorFilter, clip));
    ASSERT_TRUE(page);
    // Polls, since the monitor may draw some time after an edit. The summed channel difference
    // allows for lossy video: (2, 125, 3) is 2 + 3 + 3 = 8 from the dark green and passes, while
    // black is 128 away and fails.
    const auto shows = [&](QRgb wanted) {
        return QTest::qWaitFor([&] {
            const QImage monitor = editor.Monitor();
            const QRgb seen = monitor.pixel(monitor.width() / 2, monitor.height() / 2);
            return std::abs(qRed(seen) - qRed(wanted)) + std::abs(qGreen(seen) - qGreen(wanted)) +
                       std::abs(qBlue(seen) - qBlue(wanted)) <
                   12;
        });
    };
    ASSERT_TRUE(shows(kDarkGreen));

    // The key colour is still black.
    QTest::mouseClick(page->findChild<QWidget*>("colorCheckBox"), Qt::LeftButton);
    ASSERT_GT(KeyColour(clip).alpha(), 0);
    // Time for the monitor to draw the keyed frame, which must look as before.
    QTest::qWait(1000);
    // This check returns at once on a match, so without the wait above the frame from before the
    // switch could satisfy it.
    EXPECT_TRUE(shows(kDarkGreen));

    QTest::mousePress(page->findChild<QWidget*>("pickColorBtn"), Qt::LeftButton);
    const QPoint centre = page->mapFromGlobal(editor.Canvas()->mapToGlobal(editor.Canvas()->rect().center()));
    QTest::mouseMove(page, centre);
    QTest::mousePress(page, Qt::LeftButton, {}, centre);
    // The key now matches the video's one colour, so the picture is keyed out and black remains.
    EXPECT_TRUE(shows(qRgb(0, 0, 0)));
    editor.Undo();
    EXPECT_TRUE(shows(kDarkGreen));
    editor.Redo();
    EXPECT_TRUE(shows(qRgb(0, 0, 0)));
}

} // namespace
