/*
 * Checks the conversions between time, frames and pixels in both ways of making a TimeScale: from
 * a zoom level for the timeline, and from a span laid across a given number of pixels. Round trips
 * run at the zoom limits, where rounding would show first. The parameterised suite pins down which
 * frame holds a pixel, and the last test pins down the ends of the spans.
 */
#include "kit/TimeScale.h"

#include <gtest/gtest.h>

namespace {

TEST(TimeScale, LevelsAndFit)
{
    // A higher level shows more time per pixel. Levels 0 and 1 share the finest scale of 2 ms.
    for (const auto& [level, ms] : {std::pair(0, 2), {1, 2}, {19, 8}, {20, 10}, {29, 20}, {50, 110}, {100, 6000}})
        EXPECT_EQ(TimeScale(level).MsPerPixel(), ms) << level;
    EXPECT_EQ(TimeScale::LevelToFit(U7Time(60'000), 800), 49);
    // 12 would be 4 ms to the pixel, 2,000 pixels.
    EXPECT_EQ(TimeScale::LevelToFit(U7Time(8'000), 1905), 13);
    // An empty time fits at any scale and gets the finest level.
    EXPECT_EQ(TimeScale::LevelToFit({}, 800), 0);
}

TEST(TimeScale, TimelineTimesComeBackFromTheirPixelsAtEveryZoomLimit)
{
    constexpr std::int64_t kDay = 24 * 3600 * U7Time::kFrameRate;
    for (const auto& [level, msPerPixel] :
         {std::pair(0, 2), {1, 2}, {TimeScale::kMaxLevel - 1, 5538}, {TimeScale::kMaxLevel, 6000}}) {
        const TimeScale scale(level);
        for (const std::int64_t frame : {std::int64_t{0}, std::int64_t{1}, std::int64_t{29}, std::int64_t{30},
                                         std::int64_t{1799}, kDay - 1, kDay}) {
            const U7Time time = U7Time::FromFrame(frame);
            // Positions must stay fractional for this to hold: at 6000 ms per pixel, 180 frames of
            // 33.3 ms share one pixel, and whole pixels would merge them.
            EXPECT_EQ(scale.TimeAt(scale.XOf(time)), time) << level << " " << frame;
            // Lengths, unlike positions, may be negative, and keep their sign both ways.
            EXPECT_EQ(scale.LengthOf(-scale.WidthOf(time)), U7Time::FromFrame(-frame)) << level << " " << frame;
        }
        // Milliseconds and pixels stay whole both ways.
        EXPECT_EQ(scale.MsIn(7), 7 * msPerPixel) << level;
        EXPECT_EQ(scale.WidthOfMs(60'000.0 * msPerPixel), 60'000) << level;
        EXPECT_EQ(scale.TimeAt(TimeScale::kOriginX - 50), U7Time()) << "nothing lies before time 0";
    }
    EXPECT_NEAR(TimeScale(0).WidthOf(U7Time::FromFrame(1)), 16.667, 0.001);
    // A day is 86,400,000 ms, and divided by 6000 it gives 14,400 pixels.
    EXPECT_DOUBLE_EQ(TimeScale(TimeScale::kMaxLevel).WidthOf(U7Time::FromFrame(kDay)), 14'400);
}

struct Spanned {
    const char* name;
    TimeScale scale;
    double x;
    std::int64_t frame;
};

class SpannedScale : public testing::TestWithParam<Spanned> {};

TEST_P(SpannedScale, GivesTheFrameThatHoldsThePixelsTime)
{
    // The frame is rounded down, not to the nearest and not towards zero: 335.49 gives 29, and x =
    // -1, about -0.09 frames, gives -1 instead of 0.
    EXPECT_EQ(GetParam().scale.FrameAt(GetParam().x).frameNum(), GetParam().frame);
}

INSTANTIATE_TEST_SUITE_P(TimeScale, SpannedScale,
                         testing::Values(
                             // 60 frames across 671 pixels: frame 30 begins at 335.5.
                             Spanned{"FramesStart", TimeScale::Frames(60, 671), 0, 0},
                             Spanned{"FramesBeforeTheMiddle", TimeScale::Frames(60, 671), 335.49, 29},
                             Spanned{"FramesMiddle", TimeScale::Frames(60, 671), 335.5, 30},
                             Spanned{"FramesEnd", TimeScale::Frames(60, 671), 671, 60},
                             Spanned{"FramesBeforeTheStart", TimeScale::Frames(60, 671), -1, -1},
                             // A strip's window: 1500 ms across 233 pixels from x = 58, each pixel 6.44 ms.
                             Spanned{"MsWindowLeft", TimeScale::Milliseconds(1500, 233, 58), 58, 0},
                             Spanned{"MsFirstPixel", TimeScale::Milliseconds(1500, 233, 58), 59, 0},
                             Spanned{"MsSixthPixel", TimeScale::Milliseconds(1500, 233, 58), 64, 1},
                             Spanned{"MsWindowRight", TimeScale::Milliseconds(1500, 233, 58), 291, 45},
                             // The same window over a material that starts 500 ms before it.
                             Spanned{"MsMoved", TimeScale::Milliseconds(1500, 233, 58).MovedTo(58 - 500 * 233 / 1500.0),
                                     58, 15}),
                         [](const testing::TestParamInfo<Spanned>& info) { return info.param.name; });

TEST(TimeScale, SpansPutTheirEndsOnTheirPixels)
{
    // The third argument shifts the origin: frame 30 lies at 10 + 335.5, and the end of the span
    // at 10 + 671. The 60 frames last 2000 ms.
    const TimeScale frames = TimeScale::Frames(60, 671, 10);
    EXPECT_DOUBLE_EQ(frames.XOfFrame(0), 10);
    EXPECT_DOUBLE_EQ(frames.XOfFrame(30), 345.5);
    EXPECT_DOUBLE_EQ(frames.XOf(U7Time::FromFrame(60)), 681);
    EXPECT_DOUBLE_EQ(frames.FramesAt(681), 60);
    EXPECT_DOUBLE_EQ(frames.MsPerPixel(), 2000.0 / 671);

    const TimeScale ms = TimeScale::Milliseconds(1500, 233, 58);
    EXPECT_DOUBLE_EQ(ms.XOfMs(1500), 291);
    EXPECT_DOUBLE_EQ(ms.MsAt(291), 1500);
    EXPECT_DOUBLE_EQ(ms.XOf(U7Time::FromFrame(45)), 291);
    EXPECT_DOUBLE_EQ(ms.MovedTo(0).XOfMs(1500), 233);

    // A share runs from 0 to 1 over the width, so 0.25 lies at 4 + 0.25 * 400 = 104.
    const TimeScale shares = TimeScale::Shares(400, 4);
    for (const auto& [share, x] : {std::pair(0.0, 4.0), {0.25, 104.0}, {1.0, 404.0}}) {
        EXPECT_DOUBLE_EQ(shares.XOfShare(share), x);
        EXPECT_DOUBLE_EQ(shares.ShareAt(x), share);
    }
}

} // namespace
