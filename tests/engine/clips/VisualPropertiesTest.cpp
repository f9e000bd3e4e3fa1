/*
 * Checks how the block of visual settings turns parameter texts and binary records into values and
 * back, along with the background fill helpers and the default size of a picture. Most tests fill
 * a block through SetAdjustParameters or a record and compare the map that GetAdjustParameters
 * writes, so parsing and formatting are tested together. Binary records carry no names, so their
 * reader relies on order and type alone.
 */
#include "ClipTest.h"

#include "clipmodel/U7ImageInterface.h"
#include "clips/U7VideoPropertyInterface.h"

namespace {

using Block = U7VideoPropertyInterface;

// With `onlyIfChanged` the map holds just what differs from the defaults; without it, the full
// set.
ParamMap MapOf(const Block& block, bool onlyIfChanged)
{
    ParamMap params;
    block.GetAdjustParameters(params, onlyIfChanged);
    return params;
}

TEST(VisualProperties, AnUntouchedBlockStoresNothingEvenAfterItsFullMapCameBack)
{
    Block block;
    // Each default has to survive being written as text and parsed again; one rounded on the way
    // would count as changed.
    block.SetAdjustParameters(MapOf(block, false));
    EXPECT_THAT(MapOf(block, true), testing::IsEmpty());
}

TEST(VisualProperties, OddTextsReadAsTheirNearestMeaning)
{
    // Numbers are clamped or cut toward zero (300 to 255, -40.7 to -40), and an unknown fill type
    // or pattern falls back to the first. A fill colour loses its alpha, while a shadow colour
    // needs all four parts. "True" switches the HSL section on but not the wheels, so the switches
    // don't share one reading.
    const struct {
        const char* key;
        const char* given;
        const char* stored;
    } cases[] = {
        {"filter_color_red", "300", "255"},
        {"filter_color_alpha", "127.9", "127"},
        {"bg_fill_type", "3", "0"},
        {"bg_fill_blur_level", "250", "100"},
        {"bg_fill_color", "#80ff0000", "#ff0000"},
        {"bg_fill_color", "no colour", "#000000"},
        {"bg_fill_pattern_id", "PATTERN_02", "pattern_01"},
        {"drop_shadow_color", "255|0|0", "144|238|144|255"},
        {"drop_shadow_color", "255|0|0|128", "255|0|0|128"},
        {"adjust_hsl_enable", "True", "1"},
        {"adjust_wheel_enable", "True", "0"},
        {"adjust_curve_enable", "1", "1"},
        {"mask_s_same_ratio", "true", "0"},
        {"mask_x", "-40.7", "-40"},
    };
    for (const auto& [key, given, stored] : cases) {
        // A fresh block per row, so a fallback can't be mistaken for a value left by the row
        // before.
        Block block;
        block.SetAdjustParameters({{key, given}});
        EXPECT_EQ(MapOf(block, false).at(key), stored) << key << " = " << given;
    }
}

TEST(VisualProperties, HslValuesComeAllOrNoneAndSwitchTheSectionOn)
{
    // 23 numbers, one short of 8 bands with 3 values each; the list is refused whole and the
    // section stays off.
    std::string values = "1";
    for (int i = 2; i <= 23; ++i)
        values += ", " + std::to_string(i);
    Block block;
    block.SetAdjustParameters({{"adjust_hsl_param", values}});
    EXPECT_FALSE(block.Hsl().enabled);

    block.SetAdjustParameters({{"adjust_hsl_param", values + ", 24"}});
    EXPECT_TRUE(block.Hsl().enabled);
    // Values lie band by band, so index 4 is 1 * 3 + 1, the second value of band 1.
    EXPECT_EQ(block.GetAdjustHSLParamData(0)[4], 5);
    EXPECT_EQ(block.Hsl().values[4].GetId(), 34) << "the saturation of band 1";
}

TEST(VisualProperties, CurveTablesFollowTheirPoints)
{
    Block block;
    // Luma is the identity, which is reported as no curve at all. Blue has two points at the same
    // 0.5 and a fifth number without a partner.
    block.SetAdjustParameters({{"adjust_curve_enable", "1"},
                               {"adjust_curve_luma", "0, 0, 1, 1"},
                               {"adjust_curve_r", "0.2, 0.2, 0.8, 0.5"},
                               {"adjust_curve_g", "0, 0, 0.5, 0.8, 1, 1"},
                               {"adjust_curve_b", "0.5, 0, 0.5, 1, 0.2"}});
    EXPECT_THAT(block.GetAdjustCurveParam(0, 101), testing::Each(ToneCurve::kNoCurve));
    // Six samples lie 0.2 apart: flat at 0.2 up to the first point, a straight line through 0.3
    // and 0.4, then flat at 0.5.
    EXPECT_THAT(block.GetAdjustCurveParam(1, 6),
                testing::Pointwise(testing::FloatNear(1e-5f), {0.2f, 0.2f, 0.3f, 0.4f, 0.5f, 0.5f}));
    EXPECT_FLOAT_EQ(block.GetAdjustCurveParam(2, 101)[50], 0.8f);
    // Rising points must give a rising table, so the curve through them may not overshoot and dip.
    EXPECT_TRUE(std::ranges::is_sorted(block.GetAdjustCurveParam(2, 101)));
    // Not a number fails this comparison as well, so it also catches a division by the zero
    // distance between blue's points.
    EXPECT_THAT(block.GetAdjustCurveParam(3, 101), testing::Each(testing::Le(1.0f)));

    block.SetAdjustParameters({{"adjust_curve_enable", "1"}, {"adjust_curve_g", "0, 1, 1, 0"}});
    // The table must be computed anew from the inverted points: 1 - 0.25 = 0.75.
    EXPECT_FLOAT_EQ(block.GetAdjustCurveParam(2, 101)[25], 0.75f);
}

TEST(VisualProperties, ALookGoesToAnotherClipWithoutItsMask)
{
    Block source;
    source.SetAdjustParameters({{"sharpen", "0.5"},
                                {"mask_type", "3"},
                                {"adjust_wheel_enable", "1"},
                                {"adjust_wheel_param", "1, 2, 3, 4, 5, 6, 7, 8, 9"}});
    QByteArray record;
    RecordStream out(&record);
    source.serializeParam(out);

    Block target;
    target.SetAdjustParameters({{"mask_type", "6"}, {"tint", "0.3"}});
    RecordStream in(record);
    target.deserializeParam(in);
    // All of the source's values are expected, so the target's tint is overwritten and only its
    // mask type stays.
    ParamMap expected = MapOf(source, false);
    expected["mask_type"] = "6";
    EXPECT_THAT(MapOf(target, false), testing::ContainerEq(expected));
}

TEST(VisualProperties, ARecordFromBeforeFillsAndShadowsReadsInItsOwnOrder)
{
    QByteArray record;
    RecordStream out(&record);
    // Values from 1 to 14 show by themselves which place a field was read from, such as
    // lightSensation from the tenth.
    for (int i = 1; i <= 14; ++i)
        out << static_cast<float>(i);
    // The C++ type of each literal decides how many bytes are written, so turning 0 into 0.0f
    // would shift what follows. The 2 is the count of red curve numbers after it, and the zeros
    // around it are empty curves.
    out << QColor(1, 2, 3, 4) << true << 0 << 2 << 0.5f << 0.25f << 0 << 0 << true;
    out << 4 << -5 << 6 << 7 << 1.5f << 2.5f << false << 8.0f << true;
    out << true << 10 << 55 << 99.0f << 0.75f << 0.125f;

    Block block;
    // The record has no fill settings, so this value has to outlast the reading.
    block.SetAdjustParameters({{"bg_fill_blur_level", "9"}});
    RecordStream in(record);
    block.deserialize(in, true);
    EXPECT_EQ(in.status(), QDataStream::Ok);
    EXPECT_THAT(MapOf(block, false), testing::IsSupersetOf(ParamMap{{"lightSensation", "10.000000"},
                                                                    {"definition", "11.000000"},
                                                                    {"sharpen", "99.000000"},
                                                                    {"adjust_curve_r", "0.5, 0.25"},
                                                                    {"mask_y", "6"},
                                                                    {"mask_feather", "8.000000"},
                                                                    {"blend_transparent", "55"},
                                                                    {"filter_color_transparent", "0.125000"},
                                                                    {"bg_fill_blur_level", "9"}}));
}

TEST(BackgroundFill, EveryPatternIsBuiltInAndBlurLevelsRoundToPasses)
{
    for (const U7BackgroundFillPatternDesc& pattern : U7BackgroundFillPatterns())
        EXPECT_FALSE(QImage(U7BackgroundFillPatternPath(pattern.id)).isNull()) << pattern.id.toStdString();
    // The pairs fit one pass per 12.5 levels, rounded: 18 gives 1.44 and so 1, 19 gives 1.52 and
    // so 2. Any level above zero gets at least one pass, and 500 counts as 100.
    const std::pair<int, int> passes[] = {{0, 0}, {1, 1}, {18, 1}, {19, 2}, {40, 3}, {94, 8}, {500, 8}};
    for (const auto& [level, count] : passes)
        EXPECT_EQ(U7BackgroundFillBlurPassCount(level), count) << "level " << level;
}

TEST(DefaultPlacement, FollowsTheShapeOfTheMediumWhateverTheCanvasShape)
{
    const struct {
        QSize canvas, medium, placed;
    } cases[] = {
        {{1920, 1080}, {1280, 720}, {1920, 1080}},
        {{1080, 1920}, {1920, 1080}, {1080, 607}},
        {{1920, 1080}, {720, 1280}, {607, 1080}},
        {{1920, 1080}, {500, 500}, {1080, 1080}},
        // The canvas's own shape is not consulted: 4:3 takes the width of a 16:9 canvas, 3:4 the height of a 9:16 one.
        {{1920, 1080}, {640, 480}, {1920, 1440}},
        {{1080, 1920}, {480, 640}, {1440, 1920}},
        {{1920, 1080}, {640, 0}, {1080, 1080}},
    };
    // A 16:9 medium on a canvas 1080 wide would be 607.5 high, and the fraction is cut. A medium
    // without height is placed like a square one.
    for (const auto& [canvas, medium, placed] : cases) {
        const ImageParam param =
            U7ImageInterface::GetDefaultImageParam(canvas.width(), canvas.height(), medium.width(), medium.height());
        EXPECT_EQ(QSize(param.width, param.height), placed) << medium.width() << "x" << medium.height();
    }
}

} // namespace
