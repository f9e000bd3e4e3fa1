/*
 * Checks the dialog in which a user picks a frame and drags a box on it, with the box given both
 * in widget pixels and in the video's own. The fixture loads a numbered video into the dialog;
 * each test then calls Show() before it sends input. Frames are recognised by the number painted
 * in the picture or in a thumbnail, so keys, strip and picture are checked against each other.
 */
#include "FilmStrip.h"
#include "editor/dialogs/EraseBBoxDialog.h"
#include "editor/dialogs/ImageBBoxWidget.h"
#include "support/AppInput.h"
#include "support/AppSession.h"
#include "support/Media.h"
#include "support/Sandbox.h"
#include "support/Wait.h"

#include <QFile>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace test;

namespace {

/// A numbered 320 x 180 video of 60 frames in the dialog, on show.
class EraseBox : public testing::Test {
protected:
    // Uses EXPECT because ASSERT returns from its function and cannot stand in a constructor. The
    // dialog is loaded but not yet shown, which lets a test set a preset area first.
    EraseBox() { EXPECT_TRUE(dialog.SetVideoFile(MakeVideo("film.mp4"))); }

    void Show() { EXPECT_TRUE(ShowActive(dialog)); }

    ImageBBoxWidget& Picture() const { return *dialog.findChild<ImageBBoxWidget*>("widget_image"); }
    QWidget* Strip() const { return dialog.findChild<QWidget*>("widget_sequence"); }
    int Shown() const { return NumberOf(Picture().picture.toImage()); }
    void Confirm() { QTest::mouseClick(dialog.findChild<QPushButton*>("button_select"), Qt::LeftButton); }

    // Declared before the dialog, so the session is there when the dialog is built and is
    // destroyed after it.
    AppSession session;
    EraseBBoxDialog dialog;
};

TEST_F(EraseBox, FitsTheFrameAndGivesTheBoxInTheVideosPixels)
{
    EXPECT_EQ(dialog.GetVideoDuration(), 2000);
    Show();
    EXPECT_EQ(Picture().geometry(), QRect(39, 52 + 43, 631, 354));
    EXPECT_EQ(dialog.GetImageSize(false), QSize(631, 354));
    EXPECT_EQ(dialog.GetImageSize(true), QSize(320, 180));
    EXPECT_EQ(Shown(), 0);

    // Dragged from bottom right to top left, so the corners must be put in order. Both end pixels
    // count: 110 - 10 + 1 is 101 wide.
    DragBetween(&Picture(), {110, 70}, {10, 20});
    EXPECT_EQ(dialog.GetEraseRect(false), QRect(10, 20, 101, 51));
    const float scale = 320.0f / 631.0f;
    // One scale serves both axes and fractions are cut off: 101 * 0.507 is 51.2, so 51, and 51 *
    // 0.507 is 25.9, so 25.
    EXPECT_EQ(dialog.GetEraseRect(true), QRect(static_cast<int>(10 * scale), static_cast<int>(20 * scale),
                                               static_cast<int>(101 * scale), static_cast<int>(51 * scale)));
    Confirm();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(EraseBox, ABoxDraggedBeyondThePictureStaysOnIt)
{
    Show();
    for (const auto& [from, to] : {std::pair(QPoint(300, 100), QPoint(900, 700)), {{300, 100}, {-200, -90}}}) {
        DragBetween(&Picture(), from, to);
        const QRect box = dialog.GetEraseRect(true);
        EXPECT_TRUE(QRect(0, 0, 320, 180).contains(box)) << box.x() << "," << box.y() << " " << box.width();
        // Rules out a box that stays inside by collapsing: clipped at the right edge, the first
        // drag still leaves about 331 widget pixels, or 167 of the video's.
        EXPECT_GT(box.width(), 100);
    }
}

TEST_F(EraseBox, ATinyBoxIsRefusedAndEscapeDoesNotClose)
{
    Show();
    // 31 pixels high but only one wide, so a single narrow side is enough for refusal. The prompt
    // asks the user to drag a box on the picture first.
    DragBetween(&Picture(), {50, 50}, {50, 80});
    Confirm();
    EXPECT_EQ(session.prompts.texts, QStringList{"请先在视频显示画面用鼠标拖动裁剪框"});
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    QTest::mouseClick(dialog.findChild<QPushButton*>("button_cancel"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(EraseBox, KeysAndTheStripPickOnlyFramesOfTheVideo)
{
    Show();
    QTest::keyClick(&dialog, Qt::Key_Left);
    EXPECT_EQ(Shown(), 0);
    QTest::keyClick(&dialog, Qt::Key_Right);
    EXPECT_EQ(Shown(), 1);

    // Pressed on the strip and dragged off either end.
    const int middle = Strip()->height() / 2;
    DragBetween(Strip(), {Strip()->width() / 2, middle}, {Strip()->width() + 80, middle});
    // Beyond the right end the strip stops at 59, the last index of 60 frames, and the Right key
    // does not go past it.
    EXPECT_EQ(Shown(), 59);
    QTest::keyClick(&dialog, Qt::Key_Right);
    EXPECT_EQ(Shown(), 59);
    DragBetween(Strip(), {10, middle}, {-80, middle});
    EXPECT_EQ(Shown(), 0);
}

TEST_F(EraseBox, TheStripLaysItsThumbnailsInOrderAndPutsItsCursorOnTheFrame)
{
    Show();
    // 46 pixels high, a thumbnail is 81 wide: eight fit, and with one more the 60 frames give one every 6.
    for (const auto& [x, frame] : {std::pair(0, 0), {81, 6}, {162, 12}, {405, 30}, {567, 42}})
        EXPECT_TRUE(WaitUntil([&, x = x, frame = frame] { return TileNumber(Strip(), x, 81) == frame; })) << x;

    // 60 frames across 671 pixels: frame 30 begins at 335.5.
    for (int step = 0; step < 30; ++step)
        QTest::keyClick(&dialog, Qt::Key_Right);
    EXPECT_EQ(Shown(), 30);
    // The marker is drawn in the column that holds 335.5, rounded down.
    EXPECT_TRUE(MarkedAt(Strip(), 335));
    EXPECT_FALSE(MarkedAt(Strip(), 345));
    for (const auto& [x, frame] : {std::pair(12, 1), {335, 29}, {336, 30}, {670, 59}}) {
        // 335 * 60 / 671 is 29.96, so a press on the marker's own column picks frame 29, and frame
        // 30 starts one pixel further on.
        DragBetween(Strip(), {x, 20}, {x, 20});
        EXPECT_EQ(Shown(), frame) << x;
    }
}

TEST_F(EraseBox, APresetAreaIsTheFirstBox)
{
    // Given in the video's pixels and before the dialog is shown. Whole widget pixels cost a
    // little on the way back: 32 becomes 63 in the 631-pixel picture, and 63 returns as 31, hence
    // the tolerances.
    dialog.SetEraseArea(QRect(32, 18, 160, 90));
    Show();
    const QRect box = dialog.GetEraseRect(true);
    EXPECT_NEAR(box.x(), 32, 1);
    EXPECT_NEAR(box.y(), 18, 1);
    EXPECT_NEAR(box.width(), 160, 2);
    EXPECT_NEAR(box.height(), 90, 2);
}

// Uses its own suite name because the fixture would load a good video first, and a suite cannot
// mix TEST with TEST_F.
TEST(EraseBoxFile, ThatIsNoVideoOpensNothing)
{
    AppSession session;
    EraseBBoxDialog dialog;
    QFile damaged(ScratchPath("damaged.mp4"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("no video in here");
    // Closing writes the buffered bytes to disk before the dialog opens the file.
    damaged.close();
    EXPECT_FALSE(dialog.SetVideoFile(damaged.fileName()));
    EXPECT_FALSE(dialog.SetVideoFile({}));
    EXPECT_EQ(dialog.GetVideoDuration(), 0);
}

} // namespace
