/*
 * Checks how the cover strip maps pixels to frames and stills to cells, first on a bare
 * ImageSequenceWidget and then inside CoverSelectDialog. The widget tests fix the strip's size, so
 * the expected columns follow from plain division. Results are read from what is painted, through
 * TileNumber and MarkedAt, or from the timeChanged signal. The strip must be on show before it is
 * pressed or grabbed.
 */
#include "FilmStrip.h"
#include "editor/dialogs/CoverSelectDialog.h"
#include "editor/dialogs/ImageSequenceWidget.h"
#include "support/AppEditor.h"
#include "support/AppInput.h"
#include "support/AppSession.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

using namespace test;

namespace {

TEST(CoverStrip, PicksTheFrameUnderThePointerAndPutsItsCursorOnAFrame)
{
    AppSession session;
    ImageSequenceWidget strip;
    strip.resize(671, 46);
    strip.SetFrameCount(25);
    ASSERT_TRUE(ShowActive(strip));
    strip.setImages(std::vector<QImage>(10, NumberedPicture({320, 180}, 0)), 10);
    int picked = -1;
    QObject::connect(&strip, &ImageSequenceWidget::timeChanged, [&picked](int frame) { picked = frame; });

    // 25 frames across 671 pixels: frame 1 begins at 26.84, frame 12 at 322.08.
    for (const auto& [x, frame] : {std::pair(0, 0), {26, 0}, {27, 1}, {322, 11}, {323, 12}, {671, 25}, {900, 25}}) {
        // Equal ends make this a press without movement. At x = 322, 322 * 25 / 671 is 11.997, so
        // frame 11; beyond the right edge the value stays at 25, the frame count itself.
        DragBetween(&strip, {x, 20}, {x, 20});
        EXPECT_EQ(picked, frame) << x;
    }
    strip.updateTime(12);
    EXPECT_TRUE(MarkedAt(&strip, 322));
    EXPECT_FALSE(MarkedAt(&strip, 330));
}

TEST(CoverStrip, AShortSeriesFillsOnlyTheCellsOfTheStillsThatCame)
{
    AppSession session;
    ImageSequenceWidget strip;
    strip.resize(670, 46);
    strip.SetFrameCount(25);
    ASSERT_TRUE(ShowActive(strip));
    strip.setImages({NumberedPicture({320, 180}, 0), NumberedPicture({320, 180}, 3), NumberedPicture({320, 180}, 5)},
                    10);
    for (const auto& [cell, frame] : {std::pair(0, 0), {1, 3}, {2, 5}})
        EXPECT_EQ(TileNumber(&strip, cell * 67, 67), frame) << cell;
    // The sampled columns 211, 400 and 660 lie in cells 3, 5 and 9, which got no still.
    const QImage shown = strip.grab().toImage();
    for (const int x : {3 * 67 + 10, 400, 660}) {
        const QRgb colour = shown.pixel(x, 30);
        for (const QRgb quarter : {kTopLeft, kTopRight, kBottomLeft, kBottomRight})
            EXPECT_NE(colour, quarter) << x;
    }
}

TEST(CoverStrip, EachCellOfTheDialogShowsAFrameOfItsOwnStretchOfTheDraft)
{
    // The 25 frames in 10 cells: the series draws every other frame, more stills than cells.
    AppEditor editor;
    editor.Add(MakeVideo("film.mp4", {.frames = 25}));
    CoverSelectDialog dialog(&editor.window);
    dialog.show();
    QWidget* strip = dialog.findChild<QWidget*>("widget_sequence");
    ASSERT_TRUE(strip);
    const int cell = strip->width() / 10;
    const auto shown = [&] {
        std::vector<int> frames;
        for (int index = 0; index < 10; ++index)
            frames.push_back(TileNumber(strip, index * cell, cell));
        return frames;
    };
    // Thumbnails may arrive after the dialog is shown; a number other than 0 in the last cell
    // tells that the series has reached the end.
    ASSERT_TRUE(WaitUntil([&] { return shown().back() != 0; }));
    const std::vector<int> frames = shown();
    for (int index = 0; index < 10; ++index) {
        // Multiplying avoids fractions: cell 3 covers 75 to 100 in tenths of a frame, so only
        // frames 8 and 9 pass.
        EXPECT_GE(frames[index] * 10, index * 25) << index;
        EXPECT_LT(frames[index] * 10, (index + 1) * 25) << index;
    }
}

} // namespace
