/*
 * Checks a fixed-size queue of timed byte frames: a push into a full ring drops the oldest frame,
 * reading goes from oldest to newest, and a waiting reader is released by another thread's push or
 * by its timeout.
 */
#include "playback/ImageRingBuffer.h"

#include <gtest/gtest.h>

#include <thread>

using namespace std::chrono_literals;

TEST(ImageRingBuffer, KeepsTheNewestFramesAndHandsThemOutOldestFirst)
{
    ImageRingBuffer ring(3, 2);
    for (std::uint8_t n = 0; n < 5; ++n) {
        const std::uint8_t frame[] = {n, std::uint8_t(n + 100)};
        // The three slots take frames 0 to 2, so the pushes of 3 and 4 return true: each displaces
        // the oldest, which leaves 2, 3 and 4.
        EXPECT_EQ(ring.Push(U7Time::FromFrame(n), frame), n >= 3);
    }
    U7Time time;
    const std::uint8_t* frame = nullptr;
    ASSERT_TRUE(ring.IsFull() && ring.PeekNewest(time));
    EXPECT_EQ(time.frameNum(), 4);
    EXPECT_FALSE(ring.Find(U7Time::FromFrame(1), frame));
    ASSERT_TRUE(ring.Find(U7Time(110), frame));
    EXPECT_EQ(frame[0], 3);

    for (int n = 2; n < 5; ++n) {
        ASSERT_TRUE(ring.Pop(time, frame));
        EXPECT_EQ(time.frameNum(), n);
        EXPECT_EQ(frame[1], n + 100);
    }
    EXPECT_FALSE(ring.Pop(time, frame));
    EXPECT_FALSE(ring.PeekOldest(time));
}

TEST(ImageRingBuffer, StoresNothingWithoutAFrameOrRoom)
{
    const std::uint8_t frame = 1;
    ImageRingBuffer ring(1, 1), noSlots(0, 1), noBytes(1, 0);
    ring.Push({}, nullptr);
    noSlots.Push({}, &frame);
    noBytes.Push({}, &frame);
    EXPECT_TRUE(ring.IsEmpty() && noSlots.IsEmpty() && noBytes.IsEmpty());
}

TEST(ImageRingBuffer, AWaitEndsWithAFrameOrWithItsTimeout)
{
    ImageRingBuffer ring(1, 1);
    EXPECT_FALSE(ring.WaitForFrame(1ms));
    const std::uint8_t frame = 1;
    // Declared after the ring and the frame, so it is joined before either of them is destroyed.
    const std::jthread producer([&] { ring.Push({}, &frame); });
    EXPECT_TRUE(ring.WaitForFrame(30s));
}
