/*
 * Checks how milliseconds map onto a grid of 30 frames per second and back, how arithmetic behaves
 * below zero and near overflow, and how times read as text.
 */
#include "foundation/U7Time.h"

#include <gtest/gtest.h>

TEST(U7Time, SnapsMillisecondsToFrames)
{
    // 50 ms is 1.5 frames, so it lies in frame 1 and is nearest to 2. Negative times are cut
    // towards zero: -10 ms gives 0, -40 ms gives -1.
    const struct {
        std::int64_t ms, containing, nearest;
    } cases[] = {{0, 0, 0},  {16, 0, 0}, {17, 0, 1},    {33, 0, 1},     {34, 1, 1},  {49, 1, 1},
                 {50, 1, 2}, {83, 2, 3}, {999, 29, 30}, {1000, 30, 30}, {-10, 0, 0}, {-40, -1, -1}};
    for (const auto& [ms, containing, nearest] : cases) {
        EXPECT_EQ(U7Time(ms).frameNum(), containing) << ms;
        EXPECT_EQ(U7Time(ms, true).frameNum(), nearest) << ms;
    }
}

TEST(U7Time, EveryFrameOfADaySurvivesItsMilliseconds)
{
    for (std::int64_t frame = 0; frame < 24 * 3600 * 30; ++frame)
        ASSERT_EQ(U7Time(U7Time::FromFrame(frame).toNormalTime(), true).frameNum(), frame);
}

TEST(U7Time, OnlyDecrementStopsAtZero)
{
    U7Time time;
    EXPECT_EQ((--time).frameNum(), 0);
    time.advance(-5);
    // Five frames are 166.67 ms, cut to whole milliseconds.
    EXPECT_EQ(time.toNormalTime(), -166);
    EXPECT_EQ((U7Time(1000) - U7Time(2000)).toNormalTime(), -1000);
    EXPECT_GT(U7Time(INT64_MAX) + U7Time(INT64_MAX), U7Time());
}

TEST(U7Time, Texts)
{
    EXPECT_EQ(U7Time(3'723'500).toString(), "01:02:03.15");
    EXPECT_EQ(U7Time(360'000'000).toString(), "100:00:00.00");
    EXPECT_EQ(U7Time(-40).toString(), "00:00:00.-1");
    EXPECT_EQ(U7Time(3'600'000).toString2(), "01:00:00");
    EXPECT_EQ(U7Time(3'599'999).toString2(), "59:59");
}
