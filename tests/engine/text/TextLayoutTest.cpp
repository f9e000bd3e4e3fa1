#include "TextFixture.h"
#include "clipmodel/U7DraftParam.h"
#include "text/clip/SubtitleWrap.h"

#include <functional>
#include <sstream>

namespace {

using TextLayout = TextFixture;

/// 60 points on a canvas 1080 high.
constexpr int kEm = 142;

TEST_F(TextLayout, MixedTextHasInkWithoutAFontAndWithOneThatIsNotInstalled)
{
    for (const ParamMap& font :
         {ParamMap{}, ParamMap{{"font", "某款未安装的字体"}}, ParamMap{{"font", "DejaVu Serif"}}}) {
        auto clip = MakeClip(font);
        clip->SetText("你 A");
        clip->Play(0, PlayContent::All);

        const GlyphMap& glyphs = clip->GetCharacterGlyph();
        EXPECT_FALSE(glyphs.at(u'你').Image().isNull());
        EXPECT_FALSE(glyphs.at('A').Image().isNull());
        const std::vector<Character>& characters = clip->GetLineLayout().at(0).characters;
        // DejaVu Serif has no Chinese characters, yet the first one still takes a full em, as it
        // does without a font.
        EXPECT_EQ(characters.at(1).x, kEm);
        EXPECT_GT(characters.at(2).x, kEm + 20) << "a space moves the pen";
        // The image ends where the pen stands after the last character: its x plus its advance.
        EXPECT_EQ(ImageSize(*clip), QSize(characters[2].x + glyphs.at('A').advanceX, clip->GetLineHeight()));
        // The record keeps the name that was asked for even if another font draws the text. A clip
        // that was given none saves the default name.
        EXPECT_EQ(Saved(*clip).properties.at("font"), U7DraftParam::GetOr<std::string>(font, "font", "宋体"));
    }
}

/// What the compositor, the monitor and a save read of a clip's layout.
std::string LayoutOf(U7TextClip& clip)
{
    std::ostringstream out;
    out << "text " << clip.GetTextSize().width() << 'x' << clip.GetTextSize().height() << " line "
        << clip.GetLineHeight() << ' ' << clip.GetMargin() << ' ' << clip.GetCharacterWidth() << " underline "
        << clip.GetUnderLinePos() << ' ' << clip.GetUnderLineThick() << '\n';
    for (const LineLayout& line : clip.GetLineLayout()) {
        out << "line " << line.x << ',' << line.y << ' ' << line.width << 'x' << line.height << ':';
        for (const Character& character : line.characters)
            out << ' ' << character.code << '@' << character.x << ',' << character.y;
        out << '\n';
    }
    for (const auto& [code, glyph] : clip.GetCharacterGlyph())
        out << "glyph " << code << ' ' << glyph.advanceX << ' ' << glyph.boxKnown << ' ' << glyph.width << 'x'
            << glyph.rows << '+' << glyph.left << '+' << glyph.top << '\n';
    const ImageParam image = clip.GetImageParam(0);
    // Starts out empty, so the printed numbers are defined when there is nothing to select.
    QRect select;
    const bool selectable = clip.TryGetTextSelectImageRect(0, select);
    out << "image " << image.x << ',' << image.y << ' ' << image.width << 'x' << image.height << " centre "
        << clip.GetCenterOffset().x() << ',' << clip.GetCenterOffset().y() << " path " << clip.GetPathImageOffset().x()
        << ',' << clip.GetPathImageOffset().y() << " plates " << clip.GetBackgroundSize().width() << 'x'
        << clip.GetBackgroundSize().height() << '+' << clip.GetBackgroundOffsetPixelX() << '+'
        << clip.GetBackgroundOffsetPixelY() << ' ' << clip.GetFrontgroundSize().width() << 'x'
        << clip.GetFrontgroundSize().height() << " select " << selectable << ' ' << select.x() << ',' << select.y()
        << ' ' << select.width() << 'x' << select.height() << " key " << clip.GetTextRasterCacheKey(0) << '\n';
    return out.str();
}

TEST_F(TextLayout, AClipOpenedFromItsRecordIsLaidOutWhenFirstAskedAsItWouldHaveBeenAtOnce)
{
    const ParamMap styles[] = {
        {{"text", "这是一条字幕\r\nSecond line"}, {"char_distance", "3"}, {"line_distance", "7"}},
        {{"text", "竖排\n文字"}, {"text_v_align", "0"}},
        {{"text", "路径上的字"}, {"path_enabled", "1"}, {"path_points", "-100,0;0,40.5;100,0"}},
        // A path without its points is given the default one by the first layout.
        {{"text", "没有点的路径"}, {"path_enabled", "1"}, {"path_points", ""}},
        {{"text", "立体 Bold"},
         {"enable_extrude", "1"},
         {"isItalic", "1"},
         {"enable_background", "1"},
         {"background_width", "20"},
         {"background_offset_x", "30"},
         {"enable_outline", "1"},
         {"out_line_width_2", "9"}},
        // An older draft places the picture by its corner, which takes the size while the record is read.
        {{"text", "角落"}, {"image_left", "100"}, {"image_top", "50"}},
    };
    // The size alone is compared, as a string, so that all first reads can share one signature.
    const auto sizeOf = [](const ImageParam& image) {
        return std::to_string(image.width) + 'x' + std::to_string(image.height);
    };
    // Each entry is a different way to touch a clip first, and each has to set off the layout that
    // opening from a record put off. The play and edit entries use the comma operator to act first
    // and then read the size. Neither changes the look of these clips, so the full comparison
    // afterwards still holds.
    const std::pair<const char*, std::function<std::string(U7TextClip&)>> firstReads[] = {
        {"placement", [&](U7TextClip& clip) { return sizeOf(clip.GetImageParam(0)); }},
        {"lines", [](U7TextClip& clip) { return std::to_string(clip.GetLineLayout().at(0).width); }},
        {"change count", [](U7TextClip& clip) { return std::to_string(clip.GetSyncCount() > 0); }},
        {"save", [](U7TextClip& clip) { return Saved(clip).properties.at("image_width"); }},
        {"play", [&](U7TextClip& clip) { return (clip.Play(500, PlayContent::All), sizeOf(clip.GetImageParam(0))); }},
        {"edit", [&](U7TextClip& clip) { return (clip.SetPathOffset(0), sizeOf(clip.GetImageParam(0))); }},
        {"path points",
         [](U7TextClip& clip) {
             std::string points;
             for (const QPointF& point : clip.GetPathPoints())
                 points += std::to_string(point.x()) + ',' + std::to_string(point.y()) + ';';
             return points;
         }},
    };
    // InitializeForRecord leaves the layout to the first read, Initialize does it at once; the
    // record loaded afterwards is the same.
    const auto open = [](const ClipData& record, bool fromRecord) {
        const U7Material material(ResourceType::Text, {}, "text");
        auto clip = std::make_unique<U7TextClip>(&material);
        EXPECT_TRUE(fromRecord ? clip->InitializeForRecord({}) : clip->Initialize({}));
        U7SceneLoadContext context;
        EXPECT_TRUE(clip->LoadScene(record, context));
        return clip;
    };
    for (const ParamMap& style : styles) {
        ClipData record = Saved(*MakeClip(style));
        // Puts the raw values back over the saved ones, since a clip may have replaced them while
        // it was laid out. The empty path_points, for example, would otherwise be saved as the
        // default path, and the older image_left might not be there at all.
        for (const auto& [key, value] : style)
            record.properties.insert_or_assign(key, value);
        // As saved where another font stood in: the size is worked out again.
        record.properties["image_width"] = "7";
        const std::unique_ptr<U7TextClip> atOnce = open(record, false);
        const std::string expected = LayoutOf(*atOnce);
        const ParamMap saved = Saved(*atOnce).properties;
        for (const auto& [name, read] : firstReads) {
            SCOPED_TRACE(style.at("text") + ", first read: " + name);
            const std::unique_ptr<U7TextClip> later = open(record, true);
            // Compared with a fresh clip rather than with atOnce, because a read may play or edit
            // the clip it is given.
            EXPECT_EQ(read(*later), read(*open(record, false)));
            // Taken after the first read, which may lay out the clip. From here on the count must
            // stand still.
            const std::int64_t count = later->GetSyncCount();
            EXPECT_EQ(LayoutOf(*later), expected);
            EXPECT_EQ(Saved(*later).properties, saved);
            EXPECT_EQ(later->GetSyncCount(), count) << "reading lays out nothing again";
        }
    }
}

TEST_F(TextLayout, AChangeOfFontSizeOrResolutionTakesEffectWithoutPlaying)
{
    auto clip = MakeClip({{"text", "iiii"}});
    // Unlike the font parameter, which keeps the name of a font that is not installed, SetFont
    // leaves the old font in place.
    clip->SetFont("No Such Family");
    EXPECT_EQ(clip->Style().GetFont(), "宋体");
    clip->SetFont("DejaVu Sans Mono");
    // In this monospaced font a character advances 0.602 em, so four take about 342 pixels; an i
    // in a proportional font would be much narrower. The tolerance allows one pixel of rounding
    // for each character.
    EXPECT_NEAR(ImageSize(*clip).width(), 4 * 0.602 * kEm, 4);

    clip->SetFontSize(50);
    EXPECT_EQ(clip->GetCharacterWidth(), 118);
    clip->AdaptToResolution({1920, 1080}, 1280, 720);
    // The size follows the height of the canvas: 118 * 720 / 1080 is about 79.
    EXPECT_EQ(clip->GetCharacterWidth(), 79);
    EXPECT_NEAR(ImageSize(*clip).width(), 4 * 0.602 * 79, 4);
}

TEST_F(TextLayout, LinesStackUpwardFromTheLastAndAlign)
{
    // The long line is 2 * (142 + 5) = 294 wide and the short one 147, which leaves 147 to share
    // out: 0 on the left, 73 after rounding down for the centre, 147 on the right.
    for (const auto& [align, shortLineX] : {std::pair{"0", 0}, {"1", 73}, {"2", 147}}) {
        auto clip = MakeClip(
            {{"text", "一二\r\n三"}, {"line_distance", "10"}, {"char_distance", "5"}, {"text_h_align", align}});
        const int pitch = clip->GetLineHeight() + 10;
        const std::vector<LineLayout>& lines = clip->GetLineLayout();
        // The carriage return and the line feed each end a line, so two lines of text give three,
        // with an empty one between them.
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0].characters.at(0).code, u'三');
        EXPECT_EQ(lines[0].characters[0].y, -clip->GetMargin());
        EXPECT_EQ(lines[0].x, shortLineX);
        EXPECT_TRUE(lines[1].characters.empty());
        EXPECT_EQ(lines[2].y, 2 * pitch);
        // The distance is added after each character, the last included, but only between lines,
        // hence the 10 taken off the height.
        EXPECT_EQ(clip->GetTextSize(), QSize(2 * (kEm + 5), 3 * pitch - 10));
    }
}

TEST_F(TextLayout, VerticalTextRunsDownInColumnsFromTheRight)
{
    auto clip = MakeClip({{"text", "国一\n三"}, {"line_distance", "8"}, {"text_v_align", "2"}});
    const std::vector<LineLayout>& columns = clip->GetLineLayout();
    ASSERT_EQ(columns.size(), 2u);
    // The first line of the text is the last entry here too. It stands to the right of the other
    // column, at 142 + 8 = 150.
    EXPECT_EQ(columns[1].x, kEm + 8);
    EXPECT_EQ(columns[1].characters.at(0).code, u'一');
    EXPECT_EQ(columns[1].characters.at(1).y, clip->GetCharacterGlyph().at(u'一').rows - 2 * clip->GetMargin());
    // y counts upward, so the shorter column is raised until its top is level with that of the
    // longer one, which stands at 0.
    EXPECT_EQ(columns[0].y + columns[0].height, columns[1].height) << "the upper ends meet";
    EXPECT_EQ(clip->GetTextSize(), QSize(2 * kEm + 8, columns[1].height));
}

TEST_F(TextLayout, TheImageMakesRoomForEffectsPlatesAndAnimations)
{
    // The text is 284 x 205.
    const std::string picture = Picture("plate.png");
    // In each row but the italic one, textCorner is half of what the image gained, rounded down,
    // so the text stays in the middle. Moving the background by -50, half of 205, therefore adds
    // room above and below, although the plate moves to one side only: 205 + 2 * 102.5 = 410, with
    // the corner at 102. Width and height of a plate are percentages on top of its own size: a
    // width of 50 makes 284 * 1.5 = 426.
    const struct {
        ParamMap params;
        QSize image;
        QPoint textCorner;
    } cases[] = {
        {{}, {284, 205}, {0, 0}},
        {{{"text", ""}}, {10, 205}, {5, 0}},
        {{{"enable_outline", "1"}, {"out_line_width_0", "-5"}, {"out_line_width_1", "12"}}, {308, 229}, {12, 12}},
        {{{"enable_shadow", "1"}, {"shadow_dis", "10"}, {"shadow_blur", "16"}}, {410, 331}, {63, 63}},
        {{{"enable_bloom", "1"}, {"bloom_range", "100"}}, {372, 293}, {44, 44}},
        {{{"enable_bloom", "1"}, {"bloom_style", "1"}, {"bloom_range", "10"}}, {508, 429}, {112, 112}},
        {{{"isItalic", "1"}}, {325, 205}, {-1, 0}},
        {{{"enable_background", "1"}, {"background_width", "50"}, {"background_offset_y", "-50"}},
         {426, 410},
         {71, 102}},
        {{{"enable_background", "1"},
          {"background_texture", picture},
          {"background_per_char", "1"},
          {"background_width", "100"}},
         {426, 205},
         {71, 0}},
        {{{"enable_frontground", "1"}, {"frontground_width", "100"}}, {284, 205}, {0, 0}},
        {{{"enable_frontground", "1"},
          {"frontground_texture", picture},
          {"frontground_tile", "2"},
          {"frontground_height", "100"}},
         {284, 284},
         {0, 39}},
        {{{"text_loop_anim", "arc_up"}}, {326, 475}, {21, 135}},
        {{{"text_enter_anim", "color_rush"}}, {682, 493}, {199, 144}},
    };
    // A negative outline width adds nothing, so -5 and 12 give 12 on each side. The tiled front
    // picture is 2:1, hence 142 high at a width of 284, and 284 high with 100 percent added. A
    // front plate without a picture needs no more room than the text.
    for (const auto& test : cases) {
        auto clip = MakeClip({{"text", "你好"}});
        clip->SetParameters(test.params);
        SCOPED_TRACE(testing::PrintToString(test.params));
        EXPECT_EQ(ImageSize(*clip), test.image);
        EXPECT_EQ(clip->GetCenterOffset(), test.textCorner);
    }
}

TEST_F(TextLayout, ValuesFromADamagedRecordGiveAnImageOfTheLargestSize)
{
    // Close to the upper limit of a 32-bit int, so that even two such distances, 4000000000, no
    // longer fit in one.
    constexpr char kHuge[] = "2000000000";
    const ParamMap cases[] = {
        {{"char_distance", kHuge}},
        {{"char_distance", kHuge}, {"text_v_align", "2"}},
        {{"line_distance", kHuge}},
        {{"line_distance", kHuge}, {"text_v_align", "2"}},
        {{"enable_background", "1"}, {"background_offset_x", kHuge}},
        {{"enable_background", "1"}, {"background_offset_y", kHuge}},
        {{"enable_outline", "1"}, {"out_line_width_0", kHuge}, {"enable_shadow", "1"}, {"shadow_dis", kHuge}},
    };
    for (const ParamMap& params : cases) {
        // Three characters on each of two lines, so that both distances come into play in either
        // direction of writing.
        auto clip = MakeClip({{"text", "你好吗\n你好吗"}});
        clip->SetParameters(params);
        SCOPED_TRACE(testing::PrintToString(params));
        const QSize size = ImageSize(*clip);
        EXPECT_GE(std::max(size.width(), size.height()), 1'000'000);
        // A sum that wrapped around would show as a negative or tiny side; the shorter side still
        // has to hold a line of text.
        EXPECT_GE(std::min(size.width(), size.height()), 205);
    }
}

TEST_F(TextLayout, AnExtrusionOrAPathSwitchedOnAloneGetsTheRoomOfOneSetWithTheText)
{
    // Plain text waits for its glyph boxes until it is drawn; these two need them for the image's size.
    const auto sizeOf = [](const ParamMap& params) { return ImageSize(*MakeClip(params)); };
    const ParamMap extruded = {{"text", "jW国"}, {"enable_extrude", "1"}, {"extrude_thickness", "20"}};
    auto clip = MakeClip({{"text", "jW国"}, {"extrude_thickness", "20"}});
    clip->Style().EnableExtrude(true);
    // The extrusion was switched on in the style, past the clip's own setters, and the test plays
    // the clip before it reads the size. EnablePathText below is a call on the clip and is read
    // without playing.
    clip->Play(0, PlayContent::All);
    EXPECT_EQ(ImageSize(*clip), sizeOf(extruded));

    auto onPath = MakeClip({{"text", "jW国"}});
    onPath->EnablePathText(true);
    auto pathFromTheStart = MakeClip({{"text", "jW国"}, {"path_enabled", "1"}});
    EXPECT_EQ(ImageSize(*onPath), ImageSize(*pathFromTheStart));
}

TEST_F(TextLayout, TheLayersOfACompositeAnimationFitInTheImage)
{
    auto clip = MakeClip({{"text", "一段相当长的标题文字"}, {"text_enter_anim", "lightning_glow"}});
    const QSize layer = QImage(test::SourcePath("content/text_anim_plugin/in/lightning.png")).size();
    // The layer is stretched to the width of the text, ten characters of 142 pixels, and its
    // height follows from the proportions of the picture.
    EXPECT_NEAR(ImageSize(*clip).height(), 10.0 * kEm * layer.height() / layer.width(), 2);
    QRect text;
    ASSERT_TRUE(clip->TryGetTextSelectImageRect(0, text));
    // The selection covers the text alone, without the room added for the layers, and shares its
    // centre with the image.
    EXPECT_EQ(text.size(), clip->GetTextSize());
    EXPECT_EQ(text.center(), QRect({}, ImageSize(*clip)).center());
}

TEST_F(TextLayout, PlayingFollowsKeyframesAndReportsOnlyRealChanges)
{
    auto clip = MakeClip({{"text", "字"}, {"enable_outline", "1"}});
    // Play takes times on the track while keys count from the start of the clip, so 1000 is the
    // clip's frame 0.
    clip->SetTrackPos(U7Time(1000));
    Animate(*clip, 4, "30", "60");
    Animate(*clip, 23, "0", "30");
    clip->Play(1000, PlayContent::All);
    // Size 30 is half of the default 60, so the character is 142 / 2 = 71 wide, and the outline is
    // still 0.
    EXPECT_EQ(ImageSize(*clip).width(), 71);
    // One thirtieth of the way, the size is 31, which gives 73 pixels, and the outline is 1 on
    // either side.
    clip->Play(1033, PlayContent::All);
    EXPECT_EQ(ImageSize(*clip).width(), 73 + 2) << "33 ms are frame 1";

    clip->Play(2000, PlayContent::All);
    EXPECT_EQ(ImageSize(*clip).width(), kEm + 60);
    const std::int64_t settled = clip->GetSyncCount();
    // Past the last key the values hold, so playing on must not count as a change.
    clip->Play(2500, PlayContent::All);
    EXPECT_EQ(clip->GetSyncCount(), settled);
}

TEST_F(TextLayout, PlatesSitBehindEachLineOrCharacter)
{
    auto clip = MakeClip({{"text", "一二\n\n三"},
                          {"enable_background", "1"},
                          {"background_per_line", "1"},
                          {"background_height", "100"},
                          {"background_offset_x", "100"},
                          {"background_per_char", "1"}});
    const float line = clip->GetLineHeight();
    std::vector<TextCharBackgroundPlate> plates;
    // The plates come in the order of the lines, from the bottom up: the first belongs to the last
    // line of the text, the second to the first line.
    clip->CollectPerLineBackgroundPlates(clip->GetLineLayout(), 10, 20, 0, plates);
    ASSERT_EQ(plates.size(), 2u) << "an empty line has no plate";
    // The upper line reaches from 2 to 3 line heights, with its centre at 2.5. A height of 100
    // doubles the plate, which then starts at 1.5, and an offset of 100 moves it right by the
    // line's whole width. The last two numbers are the centre of the line itself, which the offset
    // does not move.
    EXPECT_THAT(plates[1],
                testing::FieldsAre(10 + 2 * kEm, 20 + 1.5f * line, 2 * kEm, 2 * line, 0, 10 + kEm, 20 + 2.5f * line));
    clip->CollectPerCharBackgroundPlates(clip->GetLineLayout(), 0, 0, 0, plates);
    // The vector still held two plates from the call above, so being empty also shows that the
    // collector clears it first.
    EXPECT_TRUE(plates.empty()) << "only a picture goes by character";

    clip->SetParameters({{"background_source", "1"},
                         {"background_texture", Picture("plate.png")},
                         {"background_tile", "2"},
                         {"background_offset_x", "0"},
                         {"background_height", "0"}});
    clip->CollectPerCharBackgroundPlates(clip->GetLineLayout(), 0, 0, 0, plates);
    ASSERT_EQ(plates.size(), 3u);
    // The third plate is that of the second character in the upper line, at x = 142. The picture
    // is 200 x 100, so at the width of one character it is half as high.
    EXPECT_THAT(plates[2], testing::FieldsAre(kEm, testing::_, kEm, kEm / 2, 0, 1.5f * kEm, testing::_));
}

// In the first case a character is 250 wide and seven would fit in 1920, but the two lines are
// made even, 5 and 5. Six UTF-16 units make up the three emoji; a cut after the third would split
// a surrogate pair, so the line ends after the fourth. In the last two cases there is less than
// one character's width to a line, or more lines wanted than characters, and each line still gets
// one character. A space stays at the end of a line broken between words but goes after a comma.
TEST(SubtitleWrap, BreaksAtPunctuationThenWordsThenCharacters)
{
    const struct {
        QString text;
        int textWidth;
        int frameWidth;
        QString wrapped;
    } cases[] = {
        {"一二三四五六七八九十", 2500, 1920, "一二三四五\n六七八九十"},
        {"aa bb cc dd", 2500, 1920, "aa bb \ncc dd"},
        {"你好，世界！今天天气很好，出门吧", 1600, 1000, "你好，世界！\n今天天气很好，\n出门吧"},
        {"Hello, world, I, too, greet everybody", 3700, 3000, "Hello, world, I, too,\ngreet everybody"},
        {"😀😀😀", 2500, 1920, "😀😀\n😀"},
        {"甲乙，丙丁", 3, 1, "甲\n乙\n，\n丙\n丁"},
        {"甲乙", 5000, 100, "甲\n乙"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(WrapSubtitle(test.text, test.textWidth, test.frameWidth).toStdString(), test.wrapped.toStdString());
}

TEST_F(TextLayout, ASubtitleFitsTheFrameAndSitsLow)
{
    // 20 characters of 142 pixels are 2840 wide, more than the frame, so the text has to be
    // wrapped.
    auto clip = MakeClip({{"text", "这是一条对于画面来说实在太长了的字幕文本"}});
    clip->SetPosForSubtitle(1920, 1080);
    EXPECT_LE(ImageSize(*clip).width(), 1920);
    // y is measured upward from the centre, so -540 is the lower edge of a frame 1080 high.
    EXPECT_EQ(clip->GetImageParam(0).y, clip->GetLineHeight() - 540 + 40);
    clip->SetPosForSubtitle(1080, 1920);
    // In an upright frame the lower edge is at -960, and -320 lies a third of the height above it,
    // whatever the line height is.
    EXPECT_EQ(clip->GetImageParam(0).y, -320);
}

} // namespace
