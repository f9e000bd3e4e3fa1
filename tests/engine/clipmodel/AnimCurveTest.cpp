/*
 * Exercises animated properties, which hold a static value while they have no keys and otherwise
 * interpolate between keys that carry an offset, a clip time and tangents. The tests shape a
 * segment, then cut, retime or copy the property, and compare its values with the original or with
 * numbers worked out by hand. Values are read by offset, while retiming derives the offsets from
 * the clip times, so the two have to agree when keys are added.
 */
#include "clipmodel/U7ColorAnimProperty.h"
#include "clipmodel/U7Float2AnimProperty.h"
#include "clipmodel/U7FloatAnimProperty.h"
#include "clipmodel/U7IntAnimProperty.h"

#include <gmock/gmock.h>

using testing::ElementsAre;

namespace {

/// Scalable, with clip times that match the offsets.
U7FloatAnimProperty Keys(std::initializer_list<std::pair<int, float>> keys)
{
    U7FloatAnimProperty property(7, -1.0f);
    property.SetKeyTimeScalable(true);
    // Clip times are whole milliseconds at 30 offsets a second: offset 30 gives 1000 and offset 97
    // gives 3233.
    for (const auto& [offset, value] : keys)
        property.AddKey(offset, offset * 1000 / 30, value);
    return property;
}

} // namespace

TEST(Keyframes, TheStaticValueCountsOnlyWithoutKeys)
{
    U7IntAnimProperty property(1, 5);
    property.SetValue(3, 0, "8");
    EXPECT_EQ(property.GetKeyCount(), 0u);
    // Added without a value, the key takes the current one, 8. Once a key exists, SetValue writes
    // a key instead of the static value.
    EXPECT_TRUE(property.AddKey(10, 0));
    property.SetValue(20, 0, "108");
    EXPECT_EQ(property.GetValueAtTime(-4), 8);
    EXPECT_EQ(property.GetValueAtTime(15), 58);
    EXPECT_EQ(property.GetValueAtTime(99), 108);
    EXPECT_EQ(property.GetPrevKeyTime(10), -1);
    EXPECT_EQ(property.GetNextKeyTime(10), 20);
    EXPECT_EQ(property.GetKeyBound(10), std::pair(false, true));

    property.SetInterpolationMode(AnimInterpolationMode::Hold);
    EXPECT_EQ(property.GetValueAtTime(19), 8);
    EXPECT_EQ(property.EvaluateChannel(19.9, 0), 8);
    EXPECT_FALSE(property.SupportsCurveEditing());
    property.RemoveKey(10);
    property.RemoveKey(20);
    // Back to the static 8, not to the 108 of the key removed last.
    EXPECT_EQ(property.GetValueAtTime(20), 8);
}

TEST(Keyframes, IntegersTruncateOnALineAndRoundOnACurveAndColoursNeverCurve)
{
    U7IntAnimProperty number(1, 0);
    number.AddKey(0, 0, 0);
    number.AddKey(10, 0, 3);
    // The line gives 1.5, cut to 1. The ease passes the same 1.5 at its middle and rounds it to 2.
    EXPECT_EQ(number.GetValueAtTime(5), 1);
    number.ApplySegmentPreset(0, AnimEasePreset::EaseInOut);
    EXPECT_EQ(number.GetValueAtTime(5), 2);

    U7ColorAnimProperty colour(2, Qt::black);
    colour.AddKey(0, 0, Qt::red);
    colour.AddKey(10, 0, Qt::blue);
    colour.ApplySegmentPreset(0, AnimEasePreset::EaseIn);
    // Half of 255 is 127.5, cut to 127. An ease-in would be a quarter of the way here, so the
    // preset leaves the colour on its line.
    EXPECT_EQ(colour.GetValueAtTime(5), QColor(127, 0, 127));
}

TEST(Keyframes, APresetShapesExactlyOneSegment)
{
    using enum AnimEasePreset;
    // At 10 of 40, t is 0.25. EaseIn gives t * t = 0.0625 of 40, EaseOut 1 - 0.75 * 0.75 = 0.4375,
    // and EaseInOut 3 * t * t - 2 * t * t * t = 0.15625, which is 6.25.
    for (const auto& [preset, atAQuarter] :
         {std::pair(Linear, 10.0f), {EaseIn, 2.5f}, {EaseOut, 17.5f}, {EaseInOut, 6.25f}, {Hold, 0.0f}}) {
        auto property = Keys({{-40, -40}, {0, 0}, {40, 40}});
        ASSERT_TRUE(property.ApplySegmentPreset(40, preset)); // The last key stands for the segment before it.
        EXPECT_FLOAT_EQ(property.GetValueAtTime(10), atAQuarter);
        EXPECT_FLOAT_EQ(property.GetValueAtTime(-10), -10.0f);
        EXPECT_EQ(property.GetSegmentPreset(0), preset);
    }
    // One key makes no segment, and Custom names a shape that cannot be applied as a preset.
    EXPECT_FALSE(Keys({{0, 0}}).ApplySegmentPreset(0, EaseIn));
    EXPECT_FALSE(Keys({{0, 0}, {9, 9}}).ApplySegmentPreset(0, Custom));
}

TEST(Keyframes, AnAutomaticTangentFollowsItsNeighboursWithoutOvershoot)
{
    auto property = Keys({{0, 0}, {10, 5}, {20, 10}});
    property.SetKeyTangentMode(10, true, AnimTangentMode::Auto);
    property.SetKeyTangentMode(10, false, AnimTangentMode::Auto);
    EXPECT_FALSE(property.SetKeyTangentMode(10, true, AnimTangentMode::Step));
    EXPECT_EQ(property.GetSegmentPreset(0), AnimEasePreset::Custom);
    // The slope runs from neighbour to neighbour: (10 - 0) / 20 = 0.5. At 12 the key is a peak and
    // gets 0. At 9.5 the flatter side rises 0.5 over 10, and three times that slope, 0.15, is the
    // limit that prevents overshoot.
    for (const auto& [value, slope] : {std::pair(5.0, 0.5f), {12.0, 0.0f}, {9.5, 0.15f}}) {
        property.SetKeyChannelValue(10, 0, value);
        EXPECT_FLOAT_EQ(property.GetKeyTangent(10, 0).inSlope, slope);
        EXPECT_FLOAT_EQ(property.GetKeyTangent(10, 0).outSlope, slope);
    }
}

TEST(Keyframes, ADraggedHandleFreesItsSideAndWeightsTheCurve)
{
    auto property = Keys({{0, 0}, {80, 80}});
    AnimChannelTangent start = property.GetKeyTangent(0, 0);
    start.outSlope = 0;
    // Weights are limited to 1, where the handle spans the whole segment and, at slope 0, ends at
    // (80, 0). The untouched side keeps a third of the segment, so its handle ends at 80 - 80 / 3
    // = 160 / 3.
    start.outWeight = 5;
    property.SetKeyTangent(0, 0, start);
    EXPECT_EQ(property.GetKeyTangent(0, 0).outWeight, 1.0f);
    EXPECT_EQ(property.GetKeyMeta(0).inMode, AnimTangentMode::Linear);
    EXPECT_EQ(property.GetKeyMeta(0).outMode, AnimTangentMode::Free);
    // The Bézier curve (0, 0) (80, 0) (160/3, 160/3) (80, 80) passes (60, 30) half-way.
    EXPECT_NEAR(property.EvaluateChannel(60, 0), 30, 1e-4);
    EXPECT_FALSE(property.SetKeyTangent(0, 1, start));
}

TEST(Keyframes, TheLongestHandlesStillGiveASymmetricCurve)
{
    // Time stalls in the middle of this curve, where Newton's method fails.
    auto property = Keys({{0, 0}, {40, 80}});
    property.SetKeyTangent(0, 0, {.outWeight = 1});
    property.SetKeyTangent(40, 0, {.inWeight = 1});
    for (const double step : {0.001, 0.5, 5.0, 19.0}) {
        // A solver stuck in the middle would return 40, which fails here even for the smallest
        // step.
        EXPECT_GT(property.EvaluateChannel(20 + step, 0), 40 + step);
        EXPECT_NEAR(property.EvaluateChannel(20 - step, 0) + property.EvaluateChannel(20 + step, 0), 80, 0.001);
    }
}

TEST(Keyframes, CuttingASegmentChangesNoValueOnEitherSide)
{
    std::vector<U7Float2AnimProperty> shapes;
    U7Float2AnimProperty line(0, {});
    line.AddKey(0, 0, {0, 50});
    line.AddKey(40, 0, {100, -20});
    for (int preset = 1; preset <= 5; ++preset)
        shapes.emplace_back(line).ApplySegmentPreset(0, static_cast<AnimEasePreset>(preset));
    shapes.emplace_back(line).SetKeyTangent(0, 0, {.outSlope = 9, .outWeight = 0.8f});
    shapes.emplace_back(shapes.back()).SetKeyTangent(40, 0, {.inSlope = -3, .inWeight = 0.6f});

    for (const U7Float2AnimProperty& whole : shapes) {
        for (const int cut : {1, 13, 27, 39}) {
            auto before = whole;
            auto after = whole;
            // CutBeforeOffset keeps the part before the cut, CutAfterOffset the part after it,
            // moved to begin at 0. With a cut at 13 the keys are 0, 13 and 0, 27, and frame 20 is
            // read from the second part at 7.
            before.CutBeforeOffset(cut);
            after.CutAfterOffset(cut);
            ASSERT_THAT(before.GetKeyTimes(), ElementsAre(0, cut));
            ASSERT_THAT(after.GetKeyTimes(), ElementsAre(0, 40 - cut));
            for (int frame = 0; frame <= 40; ++frame) {
                const QPointF now = frame < cut ? before.GetValueAtTime(frame) : after.GetValueAtTime(frame - cut);
                ASSERT_LT((now - whole.GetValueAtTime(frame)).manhattanLength(), 0.001)
                    << whole.ToString() << " cut at " << cut << ", frame " << frame;
            }
        }
    }
}

TEST(Keyframes, CuttingNextToAnAutomaticKeyChangesNoValue)
{
    auto whole = Keys({{0, 0}, {10, 20}, {30, 25}, {40, 60}, {60, 70}});
    for (const int offset : whole.GetKeyTimes()) {
        whole.SetKeyTangentMode(offset, true, AnimTangentMode::Auto);
        whole.SetKeyTangentMode(offset, false, AnimTangentMode::Auto);
    }
    // An automatic slope depends on the neighbouring keys, and a cut takes one away or puts
    // another in its place. A slope worked out anew from these could bend the part that stays. The
    // cuts also fall on the keys at 10, 30 and 40.
    for (int cut = 1; cut < 60; ++cut) {
        auto before = whole;
        auto after = whole;
        before.CutBeforeOffset(cut);
        after.CutAfterOffset(cut);
        for (int frame = 0; frame <= 60; ++frame) {
            ASSERT_NEAR(frame < cut ? before.GetValueAtTime(frame) : after.GetValueAtTime(frame - cut),
                        whole.GetValueAtTime(frame), 0.001)
                << "cut at " << cut << ", frame " << frame;
        }
    }
}

TEST(Keyframes, RetimingKeepsTheShapeAndDoesNotAccumulateRounding)
{
    auto property = Keys({{30, 0}, {90, 60}, {97, 5}});
    property.ApplySegmentPreset(30, AnimEasePreset::EaseOut);
    const float atAThird = property.GetValueAtTime(50);
    // The factor is a speed: at 2 the segment from 30 to 90 becomes 15 to 45, and a third of the
    // way is 25.
    property.ScaleKeyTime(0, 2.0f);
    EXPECT_FLOAT_EQ(property.GetValueAtTime(25), atAThird);
    // Each call starts from the clip times, not from the offsets the last call left, so 1.0 brings
    // back the first offsets exactly.
    for (const float factor : {3.7f, 0.31f, 1.0f})
        property.ScaleKeyTime(0, factor);
    EXPECT_THAT(property.GetKeyTimes(), ElementsAre(30, 90, 97));

    // The first half of four seconds takes one second, the second half three.
    property.ScaleKeyTime(0, 4000, {0, 1000, 4000});
    // 1000 ms becomes 500, offset 15. 3000 ms is half-way through the second half and becomes 1000
    // + 1500 = 2500, offset 75.
    EXPECT_THAT(property.GetKeyTimes(), ElementsAre(15, 75, 86));
    property.ScaleKeyTime(0, 100.0f);
    // The keys from 90 and 97 both land on 1; the earlier one stays, with its 60.
    EXPECT_THAT(property.GetKeyTimes(), ElementsAre(0, 1));
    EXPECT_EQ(property.GetKeyValue(1), 60);
}

TEST(Keyframes, AKeyMadeByACutIsRetimedWithTheRest)
{
    for (const auto mode : {AnimInterpolationMode::Interpolated, AnimInterpolationMode::Hold}) {
        auto property = Keys({{0, 0}, {60, 60}});
        property.SetInterpolationMode(mode);
        property.CutAfterOffset(30);
        // The part now starts at 1000 ms. The key made by the cut needs that clip time to land on
        // 0; the last key, 30 offsets on, comes to 15.
        property.ScaleKeyTime(1000, 2.0f);
        EXPECT_THAT(property.GetKeyTimes(), ElementsAre(0, 15));
    }
}

TEST(Keyframes, KeysMoveAndAreCutByClipTime)
{
    auto property = Keys({{0, 1}, {30, 2}, {60, 3}, {90, 4}});
    property.ChangeKeyTime(0, 60, 2500);
    EXPECT_EQ(property.GetKeyValue(60), 1);
    // Unlike the cuts by offset, these drop the keys their names point to: those before 2500, then
    // those from 3000 on. A key at exactly 2500 stays, one at exactly 3000 goes, and no key is
    // made at the border.
    property.CutBeforeDuration(2500);
    property.CutAfterDuration(3000);
    EXPECT_THAT(property.GetKeyTimes(), ElementsAre(60));
}

TEST(Keyframes, ACopySharesNoKeysWithItsOriginal)
{
    U7FloatAnimProperty plain(7, 0.5f);
    U7FloatAnimProperty copied = plain;
    copied.AddKey(3, 100, 2.0f);
    EXPECT_EQ(plain.GetKeyCount(), 0u);
    EXPECT_TRUE(plain.IsAtInitialValue());

    U7FloatAnimProperty keyed = Keys({{0, 1.0f}, {30, 4.0f}});
    U7FloatAnimProperty keyedCopy = keyed;
    keyed.RemoveKey(30);
    keyed = plain;
    EXPECT_EQ(keyed.GetKeyCount(), 0u);
    EXPECT_EQ(keyedCopy.GetKeyTimes(), (std::vector<int>{0, 30}));
    EXPECT_FLOAT_EQ(keyedCopy.GetValueAtTime(15), 2.5f);
}

TEST(Keyframes, EveryEditOfAPropertyWithoutKeysLeavesItsStaticValue)
{
    U7IntAnimProperty property(4, 60);
    property.FromString("24,0,unSupportScaleTime");
    const std::string text = property.ToString();
    property.SetKeyTimeScalable(true);
    // With keys, a cut makes a new one at its border. Here it must not, or the static value would
    // stop counting.
    property.CutAfterOffset(10);
    property.CutBeforeOffset(50);
    property.CutBeforeDuration(100);
    property.CutAfterDuration(200);
    property.OffsetStartPos(5);
    property.OffsetClipTimes(40);
    property.ScaleKeyTime(0, 2.0f);
    property.SetKeyTimeScalable(false);
    EXPECT_EQ(property.GetKeyCount(), 0u);
    EXPECT_EQ(property.GetValueAtTime(7), 24);
    EXPECT_EQ(property.ToString(), text);
    EXPECT_TRUE(property.AddKey(8, 0));
    EXPECT_EQ(property.GetKeyTimes(), std::vector<int>{8});
}
