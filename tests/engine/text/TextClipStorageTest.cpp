/*
 * Checks that the parameters, keyframes and media of a text clip come back unchanged after it is
 * saved, reopened, copied or given another clip's style. Most tests build a clip from a parameter
 * map, pass it through one of those routes and compare the resulting map, often with FullStyle as
 * the input because a lost key then shows as a difference. Clips with a group index also meet in
 * the U7TextGroupManager singleton, which outlives each test, so its loading flag and group
 * numbers are state that the tests share. Others feed in damaged, partial or out-of-range input
 * and check what the clip makes of it.
 */
#include "TextFixture.h"
#include "clipmodel/U7DraftResourceMgr.h"
#include "plugins/U7DecoratedLetterPluginManager.h"
#include "support/EngineRecords.h"
#include "text/U7TextGroupManager.h"

namespace {

using testing::IsSupersetOf;

class TextClipStorage : public TextFixture {
protected:
    // Some tests hold back group updates, as while a draft is read; the next finds them going on again.
    ~TextClipStorage() override { U7TextGroupManager::GetInstance()->IsLoading(false); }

    /// Every key of the clip's own at a value that is not its default.
    static ParamMap FullStyle()
    {
        // Values are spelled exactly as the clip writes them back, such as 135.000000 with six
        // decimals or a gradient position with four, because the tests compare strings and not
        // numbers.
        ParamMap style = {
            {"text", "第一行\nSecond"},
            {"font", "DejaVu Serif"},
            {"text_group_index", "2"},
            {"scale_same_ratio", "0"},
            {"text_h_align", "3"},
            {"text_v_align", "2"},
            {"fill_mode", "2"},
            {"gradient_angle", "135.000000"},
            {"gradient_stops", "0.0000,255,0,0,255;0.4000,0,255,0,128;1.0000,0,0,255,255"},
            {"font_texture", Picture("fill.png")},
            {"background_texture", Picture("back.png")},
            {"frontground_texture", Picture("front.png")},
            {"background_video", test::MakeVideo("back.mp4", {.frames = 2}).toStdString()},
            {"frontground_video", test::MakeVideo("front.mp4", {.frames = 2}).toStdString()},
            {"background_source", "1"},
            {"frontground_source", "2"},
            {"frontground_tile", "2"},
            {"path_points", "-100,0;0,40.5;100,0"},
            {"path_progress", "0,0;0.5,0.25;1,1"},
            {"text_enter_anim", "pop_in"},
            {"text_exit_anim", "fade_out"},
            {"text_loop_anim", "pulse"},
            {"text_enter_anim_duration", "0.750000"},
            {"text_exit_anim_duration", "0.250000"},
            {"text_loop_cycle", "1.250000"},
        };
        // A single value serves all of these keys, so a mix-up between two of them would go
        // unnoticed; the numbered keys further down are distinct for that reason.
        for (const char* key : {"isBold",
                                "isUnderline",
                                "isItalic",
                                "blend_enabled",
                                "enable_outline",
                                "outline_outside_extrude",
                                "enable_shadow",
                                "enable_extrude",
                                "enable_bloom",
                                "bloom_style",
                                "enable_background",
                                "enable_frontground",
                                "font_tile",
                                "background_tile",
                                "background_per_char",
                                "background_per_line",
                                "background_video_luma_alpha",
                                "frontground_video_luma_alpha",
                                "background_video_play_mode",
                                "frontground_video_play_mode",
                                "path_enabled",
                                "path_loop"})
            style[key] = "1";
        // Every number from here on is used once, so two fields swapped in writing or reading give
        // a mismatch. This list takes 11 to 29, the plates 30 to 41 and the colours 42 to 73,
        // which keeps them inside limits such as 50 for bloom_angle_h and 255 for a colour
        // channel. A key added in the middle shifts all the later values, and with them the
        // digests expected of the written records.
        int value = 11;
        for (const char* key : {"bloom_angle_h", "bloom_angle_v", "fontSize", "char_distance", "line_distance",
                                "blend_transparent", "out_line_width_0", "out_line_width_1", "out_line_width_2",
                                "shadow_alpha", "shadow_blur", "shadow_dis", "shadow_rotation", "extrude_thickness",
                                "extrude_angle", "bloom_blur", "bloom_range", "path_offset", "path_duration_ms"})
            style[key] = std::to_string(value++);
        // The prefix is a std::string so that it can be joined to the literal key:
        // background_alpha gets 30 and frontground_alpha gets 36.
        for (const std::string plate : {"background_", "frontground_"}) {
            for (const char* key : {"alpha", "radius", "width", "height", "offset_x", "offset_y"})
                style[plate + key] = std::to_string(value++);
        }
        // The channel replaces %1 wherever it stands, so out_line_color_%1_0 becomes
        // out_line_color_r_0 and the outline number stays last.
        for (const QString color :
             {"color_%1", "background_color_%1", "shadow_color_%1", "extrude_color_%1", "bloom_color_%1",
              "out_line_color_%1_0", "out_line_color_%1_1", "out_line_color_%1_2"}) {
            for (const char* channel : {"r", "g", "b", "a"})
                style[color.arg(channel).toStdString()] = std::to_string(value++);
        }
        return style;
    }

    // Gives the raw bytes of the clip, which a test can cut short before handing them to
    // FromRecord.
    static QByteArray Record(const U7TextClip& clip)
    {
        QByteArray bytes;
        RecordStream out(&bytes);
        clip.serialize(out);
        return bytes;
    }

    // Reads into a newly made clip, so whatever the bytes do not reach is left to the clip's
    // defaults and to its completion of partial records. Nothing here reports a failed read;
    // callers look at the clip itself.
    static std::unique_ptr<U7TextClip> FromRecord(const QByteArray& bytes)
    {
        auto clip = MakeClip();
        RecordStream in(bytes);
        clip->deserialize(in);
        return clip;
    }
};

TEST_F(TextClipStorage, AFullyStyledClipSurvivesSavingReopeningAndCopying)
{
    // The style puts its clips in group 2, where a change to one reaches the others. With updates
    // held back, the reopened clip and the copy must get their values from the record or from
    // Duplicate, not from the group.
    U7TextGroupManager::GetInstance()->IsLoading(true);
    const ParamMap style = FullStyle();
    auto clip = MakeClip(style);
    Animate(*clip, 5, "255|0|0|255", "0|0|255|255");
    Animate(*clip, 36, "0", "80");
    const ParamMap saved = Saved(*clip).properties;
    for (const auto& [key, value] : style)
        EXPECT_THAT(saved, testing::Contains(testing::Pair(key, value)));
    // Property ids are saved under their decimal number. A missing id from 4 to 39 means that
    // FullStyle does not move that property off its default, so a new property needs a value there
    // too.
    for (int id = 4; id < 40; ++id)
        EXPECT_TRUE(saved.contains(std::to_string(id))) << "the style leaves out property " << id;

    // Compares the whole map, so a key that appears only after reopening fails as well as one that
    // is lost.
    EXPECT_EQ(Saved(*Reopened(*clip)).properties, saved);
    auto copy = MakeClip();
    ASSERT_TRUE(clip->Duplicate(copy.get(), {}));
    EXPECT_EQ(Saved(*copy).properties, saved);
    // Property 5 runs from red to blue, so blue at 30 shows that the copy has the keyframes and
    // not just the first colour.
    EXPECT_EQ(copy->Style().GetFontColor(30), QColor(Qt::blue));
    // The copy needs the loaded picture itself; the equal paths compared above would not prove
    // that.
    EXPECT_FALSE(copy->Style().GetBackgroundImage().isNull());
    EXPECT_EQ(copy->GetBackgroundSize(), clip->GetBackgroundSize());
}

TEST_F(TextClipStorage, WritesTheRecordsThatItHasAlwaysWritten)
{
    U7TextGroupManager::GetInstance()->IsLoading(true);
    ParamMap params = FullStyle();
    // None of these keys is in FullStyle, so merge moves all five in; a key already there would
    // keep its old value.
    params.merge(ParamMap{{"image_rotation", "30"},
                          {"image_scale_x", "1.5"},
                          {"enter_anim", "fade_in"},
                          {"exit_anim_duration", "0.2"},
                          {"user_label_color", "3"}});
    auto clip = MakeClip(params);
    Animate(*clip, U7TrackClip::kPositionId, "-10|20", "30|-40");
    Animate(*clip, 5, "255|0|0|255", "0|0|255|255");
    Animate(*clip, 36, "0", "80");
    // Pins the written form itself, which a round trip cannot do: a writer and a reader changed
    // together would still agree with each other. A digest tells that something differs but not
    // which field.
    EXPECT_EQ(test::DigestRecords(*clip, "Text"),
              (test::RecordDigests{"e201418b366670a8088420da", "46153a8a014000eed9deb836"}));
}

TEST_F(TextClipStorage, ItsPlacementAndClipAnimationsSurviveReopeningBesideItsStyle)
{
    const ParamMap placement = {
        {"image_origin_x", "-120"},         {"image_origin_y", "45"},      {"image_rotation", "30"},
        {"image_scale_x", "1.500000"},      {"image_scale_y", "0.750000"}, {"user_label_color", "3"},
        {"enter_anim", "fade_in"},          {"exit_anim", "zoom_out"},     {"enter_anim_duration", "0.300000"},
        {"exit_anim_duration", "0.200000"}, {"scale_same_ratio", "0"},
    };
    ParamMap params = FullStyle();
    // insert keeps entries that exist already. Only scale_same_ratio is in both maps, and it is 0
    // in each.
    params.insert(placement.begin(), placement.end());
    auto clip = MakeClip(params);
    Animate(*clip, U7TrackClip::kPositionId, "-10|20", "30|-40");
    Animate(*clip, U7TrackClip::kScaleYId, "0.5", "2");
    const ParamMap saved = Saved(*clip).properties;
    EXPECT_THAT(saved, IsSupersetOf(placement));

    EXPECT_EQ(Saved(*Reopened(*clip)).properties, saved);
    auto applied = MakeClip();
    // The saved map holds keyframes as well as plain values, so SetParameters alone, without a
    // record, must bring back both.
    applied->SetParameters(saved);
    EXPECT_EQ(Saved(*applied).properties, saved);
    EXPECT_EQ(applied->GetAnimProperty(U7TrackClip::kPositionId)->ToString(),
              clip->GetAnimProperty(U7TrackClip::kPositionId)->ToString());
}

TEST_F(TextClipStorage, ANewClipStoresOnlyWhatAReaderCouldNotAssume)
{
    // The match is exact: these nine keys and no others. A new parameter that is written even at
    // its default fails here.
    EXPECT_THAT(Saved(*MakeClip()).properties,
                testing::UnorderedElementsAre(testing::Key("0"), testing::Key("image_origin_x"),
                                              testing::Key("image_origin_y"), testing::Key("image_width"),
                                              testing::Key("image_height"), testing::Key("text"), testing::Key("font"),
                                              testing::Key("fill_mode"), testing::Key("bloom_style")));
}

TEST_F(TextClipStorage, DefaultsThatAReaderWouldGuessWrongReopenAsTheyWere)
{
    // A background texture without a source is read as source 1, so the 0 given here has to be
    // stored explicitly or the clip would reopen showing the left-over picture. The font is given
    // by one of its names and is expected back under the other.
    auto clip = MakeClip({{"font", "Alimama DongFangDaKai"},
                          {"enable_background", "1"},
                          {"background_source", "0"},
                          {"background_texture", Picture("left-over.png")}});
    const auto reopened = Reopened(*clip);
    EXPECT_EQ(reopened->Style().GetFont(), "阿里妈妈东方大楷");
    EXPECT_EQ(reopened->Style().GetBackgroundSource(), TextBackgroundSource::Color);
}

TEST_F(TextClipStorage, OddValuesAreClampedOrIgnoredAndOlderMapsCompleted)
{
    const std::string picture = Picture("a.png");
    // Each pair is the map given and the values expected. Some numbers stop at the limit
    // (text_h_align 7 becomes 3), while unknown modes fall back (fill_mode 3 becomes 0).
    // bloom_range follows bloom_blur only where bloom_style is absent, and a colour without its
    // alpha is ignored whole. In the last gradient, empty stops and the one with four numbers are
    // dropped, 1.5 becomes 1, 300 and -5 become 255 and 0, and the stops are sorted by position.
    const std::pair<ParamMap, ParamMap> cases[] = {
        {{{"bloom_blur", "70"}}, {{"bloom_range", "70"}}},
        {{{"bloom_blur", "70"}, {"bloom_style", "7"}}, {{"bloom_range", "50"}, {"bloom_style", "0"}}},
        {{{"enable_background", "1"}, {"background_texture", picture}}, {{"background_source", "1"}}},
        {{{"font_texture", picture}}, {{"fill_mode", "1"}}},
        {{{"font_texture", "/missing.png"}, {"frontground_video", "/missing.mp4"}},
         {{"font_texture", ""}, {"frontground_video", ""}}},
        {{{"text_h_align", "7"}, {"background_source", "5"}, {"frontground_source", "0"}, {"fill_mode", "3"}},
         {{"text_h_align", "3"}, {"background_source", "0"}, {"frontground_source", "1"}, {"fill_mode", "0"}}},
        {{{"blend_transparent", "150"}, {"path_offset", "-3"}, {"path_duration_ms", "-1"}, {"bloom_angle_h", "80"}},
         {{"blend_transparent", "100"}, {"path_offset", "0"}, {"path_duration_ms", "0"}, {"bloom_angle_h", "50"}}},
        {{{"color_r", "1"}, {"color_g", "2"}, {"color_b", "3"}}, {{"color_r", "255"}}},
        {{{"path_progress", "0.5,0.5"}, {"text_loop_anim", "NONE"}},
         {{"path_progress", "0,0;1,1"}, {"text_loop_anim", "none"}}},
        {{{"fill_mode", "2"}, {"gradient_angle", "-90.4"}},
         {{"gradient_angle", "270.000000"}, {"gradient_stops", "0.0000,255,255,255,255;1.0000,255,255,255,255"}}},
        {{{"gradient_stops", ";1.5,0,0,255,255;0.5,1,2,3;;0.2,300,-5,10,255"}},
         {{"gradient_stops", "0.2000,255,0,10,255;1.0000,0,0,255,255"}}},
    };
    for (const auto& [given, expected] : cases)
        EXPECT_THAT(AllParams(*MakeClip(given)), IsSupersetOf(expected));
}

TEST_F(TextClipStorage, MediaAreReadAgainOnlyWhenTheirPathChanges)
{
    const std::string picture = Picture("plate.png");
    auto clip = MakeClip({{"background_texture", picture}, {"font_texture", picture}});
    // With the file gone, a second read could not give the picture, so the sizes below prove that
    // the same path in a new map keeps the image already loaded.
    QFile::remove(QString::fromStdString(picture));
    clip->SetParameters(AllParams(*clip));
    EXPECT_EQ(clip->Style().GetBackgroundImage().size(), QSize(200, 100));
    EXPECT_EQ(clip->Style().GetFontTextureImage().size(), QSize(200, 100));
    // The two ways to change a path: another file replaces the image, and an empty path drops it.
    clip->SetParameters({{"background_texture", Picture("other.png", {30, 20})}, {"font_texture", ""}});
    EXPECT_EQ(clip->Style().GetBackgroundImage().size(), QSize(30, 20));
    EXPECT_TRUE(clip->Style().GetFontTextureImage().isNull());
}

TEST_F(TextClipStorage, ARecordThatEndsEarlyIsCompletedFromWhatItHas)
{
    // Values are picked to differ from what completion gives, so that the two can be told apart:
    // bloom_range 10 against 70, frontground_alpha 0 against 100, enable_extrude 1 against 0.
    auto clip = MakeClip({{"bloom_blur", "70"},
                          {"bloom_range", "10"},
                          {"frontground_alpha", "0"},
                          {"enable_extrude", "1"},
                          {"background_texture", Picture("a.png")},
                          {"text_loop_anim", "pulse"}});
    const QByteArray whole = Record(*clip);
    EXPECT_EQ(FromRecord(whole)->Style().GetFrontgroundAlpha(), 0);

    // The groups after the animations, with empty texts: bloom, fill, plates, extrusion and one flag.
    constexpr int kLaterGroupsBytes = 16 + 16 + (5 + 4 + 4 + 13 + 4 + 1 + 1) + 20 + 1;
    // The loop animation lies before the cut and is read as written. The rest is worked out again:
    // bloom_range from bloom_blur, background_source from the texture that is present, and the
    // other two from defaults.
    const ParamMap completed = {{"text_loop_anim", "pulse"},
                                {"bloom_range", "70"},
                                {"background_source", "1"},
                                {"frontground_alpha", "100"},
                                {"enable_extrude", "0"}};
    // The count adds up to 85 bytes and follows the record's layout, so a field added to one of
    // those last groups moves the cut and the constant must grow with it.
    EXPECT_THAT(AllParams(*FromRecord(whole.chopped(kLaterGroupsBytes))), IsSupersetOf(completed));
    // Steps of 7 bytes put cuts inside fields as well as between them, beginning with an empty
    // record. Each clip must still have lines laid out.
    for (qsizetype size = 0; size < whole.size(); size += 7)
        EXPECT_FALSE(FromRecord(whole.first(size))->GetLineLayout().empty());
}

TEST_F(TextClipStorage, ARecordWithoutTextOpensWithTheDefaultTextAndOnlyThat)
{
    const U7Material material(ResourceType::Text, {}, "text");
    const struct {
        std::optional<std::string> text;
        QString expected;
    } cases[] = {
        {std::nullopt, TextStyle::DefaultText()},
        {"", ""},
        {"第一行\nSecond", "第一行\nSecond"},
    };
    // A missing text and an empty one are different: the first gives the default text, the second
    // stays empty.
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text.value_or("(none)"));
        // A new clip saves its text, so the key is erased first and put back only for the cases
        // that have one.
        ClipData record = Saved(*MakeClip());
        record.properties.erase("text");
        if (text)
            record.properties["text"] = *text;
        // As a draft is opened, and as a clip is made and then given the record.
        for (const bool fromRecord : {true, false}) {
            auto clip = std::make_unique<U7TextClip>(&material);
            // Both routes must end in the same text, whether or not the clip was set up for a
            // record before LoadScene.
            EXPECT_TRUE(fromRecord ? clip->InitializeForRecord({}) : clip->Initialize({}));
            U7SceneLoadContext context;
            EXPECT_TRUE(clip->LoadScene(record, context));
            EXPECT_EQ(clip->Style().GetText(), expected);
            // Only the record stands in for the default: later maps without a text leave the text alone.
            clip->SetText("改过");
            clip->SetParameters({{"fontSize", "30"}});
            EXPECT_EQ(clip->Style().GetText(), "改过");
        }
    }
}

TEST_F(TextClipStorage, AGroupSharesItsStyleAndKeyframesButNotItsWords)
{
    U7TextGroupManager* groups = U7TextGroupManager::GetInstance();
    auto first = MakeClip({{"text", "甲"}, {"text_group_index", "0"}});
    auto second = MakeClip({{"text", "乙"}, {"text_group_index", "0"}});
    auto outsider = MakeClip({{"text_group_index", "2"}});
    // Groups 0 and 2 are taken, so 1 shows that the lowest free number is given and not one past
    // the highest.
    EXPECT_EQ(groups->GetNewGroupIndex(), 1);

    // One map holds both a shared and an unshared value: the size must reach the second clip, the
    // words must not.
    first->SetParameters({{"text", "丙"}, {"fontSize", "30"}});
    Animate(*first, 25, "0", "90");
    first->OnAnimPropertyChanged();
    EXPECT_EQ(second->Style().GetText(), "乙");
    EXPECT_EQ(second->GetTextSizeX(), 71);
    // Halfway from 0 to 90 is 45, so the second clip has the keyframes themselves and not a value
    // fixed at one moment.
    EXPECT_EQ(second->Style().GetShadowAlpha(15), 45);
    EXPECT_EQ(outsider->Style().GetFontSize(), 60);

    // While loading is on, the size of 20 stays with the first clip and the second keeps 30.
    // Taking the groups apart works in that state too.
    groups->IsLoading(true);
    first->SetParameters({{"fontSize", "20"}});
    EXPECT_EQ(second->Style().GetFontSize(), 30);
    groups->DisassembleGroups();
    EXPECT_FALSE(groups->HasGroup());
    EXPECT_EQ(second->GetGroupIndex(), -1);
}

TEST_F(TextClipStorage, AClipLeavesItsGroupHoweverItsIndexChanges)
{
    const QByteArray ungrouped = Record(*MakeClip());
    // The clip is passed as a reference to its unique_ptr so that the last change can destroy it;
    // a clip that dies in a group must leave it as well.
    const std::function<void(std::unique_ptr<U7TextClip>&)> changes[] = {
        [](auto& clip) { clip->SetGroupIndex(5); },
        [](auto& clip) {
            clip->SetParameters({{"text_group_index", "-1"}});
        },
        [&](auto& clip) {
            RecordStream in(ungrouped);
            clip->deserialize(in);
        },
        [](auto& clip) { clip.reset(); },
    };
    for (const auto& change : changes) {
        auto clip = MakeClip({{"text_group_index", "0"}});
        // Makes sure that the clip really holds group 0; otherwise the 0 expected after the change
        // would prove nothing. Each clip dies at the end of its round, which leaves the number
        // free for the next.
        ASSERT_EQ(U7TextGroupManager::GetInstance()->GetNewGroupIndex(), 1);
        change(clip);
        EXPECT_EQ(U7TextGroupManager::GetInstance()->GetNewGroupIndex(), 0);
    }
}

TEST_F(TextClipStorage, AStyleHoldsTheLookAndNothingOfPlacementOrMotion)
{
    auto source = MakeClip(FullStyle());
    ParamMap style;
    source->Style().CaptureStyleParams(style);
    // FullStyle sets 110 keys. Without the 14 for the group, the scale ratio, the path and the
    // text animations, 96 remain, so a new look parameter changes this count.
    EXPECT_EQ(style.size(), 96u);

    auto clip = MakeClip({{"text", "mine"}});
    // With true the clip keeps its own words, which is why the expected map gets "mine" before the
    // comparison.
    clip->ApplyStyleParams(style, true);
    style["text"] = "mine";
    EXPECT_THAT(AllParams(*clip), IsSupersetOf(style));
    // The source has a path, animations and a group, so any of them found here would have leaked
    // through the style.
    EXPECT_FALSE(clip->IsPathTextEnabled() || clip->HasTextAnim() || clip->GetGroupIndex() >= 0);
}

TEST_F(TextClipStorage, APresetFileBringsItsMediaIntoTheDraft)
{
    const QString draft = QFileInfo(test::ScratchPath("draft/scene.json")).path();
    U7DraftResourceMgr::GetInstance().SetProjectPath(draft);
    // Written next to the preset, which names it by a relative path.
    Picture("preset/plate.png");
    const QString preset =
        test::WriteFile(test::ScratchPath("preset/style.json"),
                        R"({"text": "预设", "background_texture": "plate.png", "font_texture": "gone.png"})");
    auto clip = MakeClip();
    ASSERT_TRUE(clip->ApplyStylePresetFile(preset));
    EXPECT_EQ(clip->Style().GetText(), "预设");
    // The clip points at the draft's copy, so it no longer depends on the preset's folder.
    EXPECT_EQ(clip->Style().GetBackgroundTexture(), draft + "/Medias/plate.png");
    // A font texture that loads would switch the fill to texture; gone.png does not exist, so the
    // fill stays a colour.
    EXPECT_EQ(clip->Style().GetFillMode(), TextFillMode::Color);
    // Overwrites the same preset with text that is not valid JSON, which must be refused.
    EXPECT_FALSE(clip->ApplyStylePresetFile(test::WriteFile(preset, "{broken")));
}

TEST_F(TextClipStorage, AnExportedStyleReadsBackAsADecoratedLetterStyle)
{
    auto source = MakeClip(FullStyle());
    const QString path = test::ScratchPath("mine.json");
    ASSERT_TRUE(source->Style().SaveJson(path, "mine"));
    EXPECT_FALSE(source->Style().SaveJson("/missing/folder/mine.json", "mine"));
    auto clip = MakeClip();
    clip->ApplyDecoratedLetterPreset(U7DecoratedLetterPluginManager::LoadJson(path));

    // What such a style does not hold.
    const QRegularExpression lost("^text$|color_a|extrude|blend|gradient|fill_mode|_per_|frontground_radius");
    // The pattern is unanchored except for text, so color_a also takes out keys such as
    // shadow_color_a and out_line_color_a_0.
    ParamMap expected;
    source->Style().CaptureStyleParams(expected);
    std::erase_if(expected, [&](const auto& entry) { return QString::fromStdString(entry.first).contains(lost); });
    EXPECT_THAT(AllParams(*clip), IsSupersetOf(expected));
    // The source has fill_mode 2, which this format does not carry. The clip takes the texture
    // fill because the style brings a font texture.
    EXPECT_EQ(clip->Style().GetFillMode(), TextFillMode::Texture);
}

TEST_F(TextClipStorage, TheStylePreviewShowsTheFillAndKeepsDarkTextVisible)
{
    // Counts exact matches only, so blended edge pixels do not add up to a colour. Reading the
    // image as one run of QRgb needs a 32-bit format, whose rows have no padding.
    const auto shows = [](const QImage& image, const QColor& color) {
        const auto* pixels = reinterpret_cast<const QRgb*>(image.constBits());
        return std::count(pixels, pixels + image.width() * image.height(), color.rgba()) > 50;
    };
    const QColor lightPlate(230, 230, 230);
    auto clip = MakeClip({{"enable_outline", "1"}});
    clip->Style().SetFontColor(Qt::red);
    const QImage preview = clip->RenderStylePreview({240, 136});
    EXPECT_TRUE(shows(preview, Qt::red) && shows(preview, Qt::blue));
    // The light plate is there only for text that would be hard to see: red goes without it, black
    // gets it.
    EXPECT_FALSE(shows(preview, lightPlate));
    clip->Style().SetFontColor(Qt::black);
    EXPECT_TRUE(shows(clip->RenderStylePreview({240, 136}), lightPlate));
    // A request that is too small is raised to 64 by 40 instead of giving a tiny image.
    EXPECT_EQ(clip->RenderStylePreview({10, 10}).size(), QSize(64, 40));
}

} // namespace
