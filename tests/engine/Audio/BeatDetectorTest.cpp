/*
 * Hands the detector synthetic onset envelopes of one value per 10 ms and compares the beat times
 * it returns in milliseconds. Clicks builds an envelope from a rule about time; silence and the
 * degenerate inputs are passed as raw vectors.
 */
#include "Audio/U7BeatDetector.h"

#include <gtest/gtest.h>

namespace {

// Asks the rule only at multiples of 10 ms, so a click at 505 ms would never reach the envelope.
std::vector<float> Clicks(int seconds, const std::function<bool(int)>& isClickAtMs)
{
    std::vector<float> envelope(seconds * 100);
    for (int i = 0; i < seconds * 100; ++i)
        envelope[i] = isClickAtMs(i * 10) ? 1 : 0;
    return envelope;
}

} // namespace

TEST(BeatDetector, ASteadyClickGivesItsGridInEachSegment)
{
    // Beats are reported one step ahead of the value that holds the click: 500 ms comes back as
    // 490.
    std::vector<std::int64_t> expected;
    for (int click = 500; click < 20000; click += 500) {
        if (click != 10000) // the first value of the second segment
            expected.push_back(click - 10);
    }
    EXPECT_EQ(U7BeatDetector::Detect(Clicks(20, [](int ms) { return ms % 500 == 0; }), {}), expected);
}

TEST(BeatDetector, FollowsAChangeOfTempo)
{
    // Gives ten clicks from 400 to 7600 ms, then thirty from 8200 to 16900 ms, so the counts below
    // leave room for beats missed while the tempo settles.
    const auto isClick = [](int ms) { return ms < 8000 ? ms % 800 == 400 : ms % 300 == 100; };
    const auto beats = U7BeatDetector::Detect(Clicks(17, isClick), {.sensitivity = 1.55f});
    EXPECT_GE(std::ranges::count_if(beats, [](auto ms) { return ms < 8000; }), 9);
    EXPECT_GE(std::ranges::count_if(beats, [](auto ms) { return ms > 8000; }), 14);
    for (const std::int64_t beat : beats) {
        // The end of iota is exclusive, hence 101 for a reach of 100 ms on both sides.
        const auto nearby = std::views::iota(int(beat) - 100, int(beat) + 101);
        EXPECT_TRUE(std::ranges::any_of(nearby, isClick)) << beat;
    }
}

TEST(BeatDetector, IrregularOnsetsArePickedOneByOne)
{
    const std::set<int> clicks{500, 2130, 5010};
    EXPECT_EQ(U7BeatDetector::Detect(Clicks(7, [&](int ms) { return clicks.contains(ms); }), {}),
              (std::vector<std::int64_t>{490, 2120, 5000}));
}

TEST(BeatDetector, FindsNothingInSilenceOrTooLittle)
{
    EXPECT_TRUE(U7BeatDetector::Detect(std::vector<float>(3000), {}).empty());
    EXPECT_TRUE(U7BeatDetector::Detect({1, 0, 1, 0, 1, 0, 1}, {}).empty());
    EXPECT_TRUE(U7BeatDetector::Detect(std::vector<float>(100, 1), {.stepMs = 0}).empty());
}
