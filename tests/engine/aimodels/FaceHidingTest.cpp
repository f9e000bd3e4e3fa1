/*
 * Checks how face boxes are derived from an analysis and when a frame is left untouched. Hand-made
 * tracks go straight into BoxesAtTime, so neither a video nor a model is needed, and only x
 * differs between boxes, which lets one number tell which key or blend of keys was used. The last
 * test passes a real frame to ApplyIfNeeded.
 */
#include "aimodels/U7FacePrivacyAnalyzer.h"
#include "aimodels/U7FacePrivacyApply.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using Params = U7FacePrivacyParams;

U7FacePrivacyTrack Track(int id, std::vector<std::pair<std::int64_t, float>> keys)
{
    U7FacePrivacyTrack track;
    track.id = id;
    for (const auto& [time, x] : keys)
        track.keys.push_back({time, {x, 0.1f, 0.2f, 0.3f}});
    return track;
}

U7FacePrivacyAnalysis Analysis(std::int64_t interval, std::vector<U7FacePrivacyTrack> tracks)
{
    return {true, {}, std::move(tracks), interval};
}

// Empty both for no box and for several, so a case that expects a position also fails when a
// second box turns up.
std::optional<float> OnlyX(const std::vector<U7FaceBox>& boxes)
{
    if (boxes.size() != 1)
        return std::nullopt;
    return boxes[0].x;
}

// With samples 120 ms apart a box is held for 40 ms outside its keys: the key at 1000 still counts
// at 960 but not at 959. Between keys that are near enough x slides linearly, so 1060, halfway
// from 1000 to 1120, gives 0.3. The gap that may be bridged depends on the interval: at 120 ms one
// of 2001 stays open, while at 500 ms one of 4000 is bridged and its middle gives 0.4.
TEST(FaceHiding, BoxesFollowTheKeysAndAreHeldBrieflyBeyondThem)
{
    const Params all;
    const auto pair = Analysis(120, {Track(1, {{1000, 0.2f}, {1120, 0.4f}, {5000, 0.6f}})});
    const auto farApart = Analysis(120, {Track(1, {{0, 0.2f}, {2001, 0.4f}})});
    const auto slow = Analysis(500, {Track(1, {{0, 0.2f}, {4000, 0.6f}})});
    const auto single = Analysis(120, {Track(1, {{3000, 0.5f}})});
    // With an interval of 0 the first key's box is expected even at 9999, long after the last key.
    const auto still = Analysis(0, {Track(1, {{0, 0.7f}, {400, 0.1f}})});
    const struct {
        const U7FacePrivacyAnalysis& analysis;
        std::int64_t time;
        bool staticImage;
        std::optional<float> x;
    } cases[] = {
        {pair, 1000, false, 0.2f},
        {pair, 1060, false, 0.3f},
        {pair, 960, false, 0.2f},
        {pair, 959, false, {}},
        {pair, 5040, false, 0.6f},
        {pair, 5041, false, {}},
        // 3880 ms between keys is more than 2000 ms: no sliding across, only the short hold at either end.
        {pair, 1160, false, 0.4f},
        {pair, 1161, false, {}},
        {pair, 4960, false, 0.6f},
        {farApart, 1000, false, {}},
        {farApart, 40, false, 0.2f},
        {slow, 2000, false, 0.4f},
        {single, 3040, false, 0.5f},
        {single, 3041, false, {}},
        {still, 9999, false, 0.7f},
        {pair, 3000, true, 0.2f},
    };
    for (const auto& c : cases) {
        const auto x = OnlyX(U7FacePrivacyAnalyzer::BoxesAtTime(c.analysis, c.time, all, c.staticImage));
        // A mismatch ends the test here, so *c.x below is read only when it holds a value.
        ASSERT_EQ(x.has_value(), c.x.has_value()) << "at " << c.time;
        if (x)
            EXPECT_NEAR(*x, *c.x, 1e-6) << "at " << c.time;
    }
}

TEST(FaceHiding, OnlyTheChosenFacesGiveBoxes)
{
    const auto analysis = Analysis(120, {Track(1, {{0, 0.1f}, {120, 0.1f}}), Track(2, {{0, 0.5f}, {120, 0.5f}})});
    Params settings;
    EXPECT_EQ(U7FacePrivacyAnalyzer::BoxesAtTime(analysis, 60, settings, false).size(), 2u);
    settings.SelectedFromString("2");
    EXPECT_EQ(OnlyX(U7FacePrivacyAnalyzer::BoxesAtTime(analysis, 60, settings, false)), 0.5f);
    settings.SelectedFromString("none");
    EXPECT_TRUE(U7FacePrivacyAnalyzer::BoxesAtTime(analysis, 60, settings, false).empty());
}

// Hiding is switched on, so the early return cannot come from the switch. Buffer addresses are
// compared, so even an identical copy would fail.
TEST(FaceHiding, AFrameWithoutAFaceToCoverIsReturnedAsItIs)
{
    U7Image frame;
    const std::vector<std::uint8_t> grey(64 * 32 * 4, 128);
    frame.Initialize(64, 32, grey.data());
    Params settings;
    settings.enabled = true;
    settings.invert = true;
    settings.style = Params::Style::Solid;
    // No analysis for the clip at all.
    EXPECT_EQ(U7FacePrivacyApply::ApplyIfNeeded(frame, 0, settings, "clip", false).Data(), frame.Data());
}

} // namespace
