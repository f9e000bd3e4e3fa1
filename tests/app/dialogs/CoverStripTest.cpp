#include "FilmStrip.h"
#include "editor/dialogs/ImageSequenceWidget.h"
#include "support/AppInput.h"
#include "support/AppSession.h"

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
    strip.setImages(std::vector<QImage>(10, NumberedPicture({320, 180}, 0)));
    int picked = -1;
    QObject::connect(&strip, &ImageSequenceWidget::timeChanged, [&picked](int frame) { picked = frame; });

    // 25 frames across 671 pixels: frame 1 begins at 26.84, frame 12 at 322.08.
    for (const auto& [x, frame] : {std::pair(0, 0), {26, 0}, {27, 1}, {322, 11}, {323, 12}, {671, 25}, {900, 25}}) {
        DragBetween(&strip, {x, 20}, {x, 20});
        EXPECT_EQ(picked, frame) << x;
    }
    strip.updateTime(12);
    EXPECT_TRUE(MarkedAt(&strip, 322));
    EXPECT_FALSE(MarkedAt(&strip, 330));
}

} // namespace
