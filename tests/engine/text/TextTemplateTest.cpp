/*
 * Checks clips made from a template folder: a template.json that lists texts and pictures, each
 * hung on an anchor of another part. The tests write such a folder, open it with Open or Blank,
 * call PrepareFrame for a time, and then read the sprites that it laid out. Layout and wording are
 * changed through parameters and must come through saving, loading and copying. The later tests
 * turn to the registry, which lists shipped templates and the user's presets and saves, renames
 * and removes the latter.
 */
#include "TextFixture.h"
#include "clipmodel/Saturate.h"
#include "support/EngineRecords.h"
#include "text/U7TextTemplateClip.h"
#include "text/U7TextTemplatePluginManager.h"
#include "text/anim/U7TextAnimPluginManager.h"

#include "support/PipeSwap.h"

#include <QSignalSpy>

#include <sys/stat.h>

namespace {

using testing::ElementsAre;

// Writes a template into a scratch folder and opens clips on it. In the template of WriteTemplate
// the note is sprite 0, the title 1 and the picture, once visible, 2.
class TextTemplates : public TextFixture {
protected:
    /// Two texts of 284 x 205 and 142 x 205, the second listed first; a 200 x 100 picture fades and slides at a corner.
    static QString WriteTemplate(const QString& folder = test::ScratchPath("模板"))
    {
        test::WriteFile(folder + "/title.json", R"({"text": "标题"})");
        test::WriteFile(folder + "/note.json", R"({"text": "注"})");
        test::WriteFile(folder + "/mark.png", test::ReadFile(test::MakePicture("mark.png", {200, 100})));
        // Some values are odd on purpose of the checks below: a number given as text, a scale of
        // 0.005, " TRUE " with spaces, a picture without a file and one whose file is absent. The
        // note is listed before the title that it hangs on, so targets can't be resolved in a
        // single pass from the top.
        test::WriteFile(folder + "/template.json",
                        R"({"duration_ms": 6000, "display_scale": {"x": "0.5", "y": 0.005}, "texts": [
            {"id": "note", "text_file": "note.json", "background_split_by_line": " TRUE ", "placement":
                {"relative_to": "title", "self_anchor": "top_left", "target_anchor": "bottom_left", "offset": {"y": 10}}},
            {"id": "title", "text_file": "title.json", "text_anims": [{"type": "loop", "name": "pulse", "duration": 4}],
             "images": [{"id": "no file"}, {"file": "gone.png"}, {"file": "mark.png", "anchor": "top_right", "scale": 0.4, "animations": [
                {"property": "visibility", "duration": 1, "keyframes": [{"time": 0, "value": 0}, {"time": 1, "value": 1}]},
                {"property": "position", "start": 0.25, "keyframes": [{"time": 0}, {"time": 1, "value": {"x": 40}}]}]}]}]})");
        return folder;
    }

    // Leaves the clip uninitialized, for tests that fill it through LoadScene or Duplicate or that
    // check Initialize themselves.
    static std::unique_ptr<U7TextTemplateClip> Blank(const QString& path)
    {
        const U7Material material(ResourceType::TextTemplate, path, {});
        return std::make_unique<U7TextTemplateClip>(&material);
    }

    static std::unique_ptr<U7TextTemplateClip> Open(const QString& path)
    {
        auto clip = Blank(path);
        // An ASSERT can't be used in a function that returns a value, so a clip that failed to
        // initialize is still handed back.
        EXPECT_TRUE(clip->Initialize({}));
        return clip;
    }

    /// Moved, lengthened, reworded and rearranged.
    static std::unique_ptr<U7TextTemplateClip> Edited(const QString& path)
    {
        auto clip = Open(path);
        clip->SetTrackPos(U7Time(2000));
        clip->SetDuration(U7Time(9000), true);
        // The edits are a copy. They reach the clip only as JSON through the template_layout
        // parameter.
        std::vector<U7TextTemplateClip::SegmentEdit> segments = clip->GetSegmentEdits();
        segments[0].offsetX = 33.3f;
        segments[1].loopCycle = 8;
        segments[1].images[1].anchor = "bottom_center";
        clip->SetParameters({{"template_layout", clip->MakeLayoutJson(segments).toStdString()}});
        // 2000 ms is the first frame of the moved clip. The layout is prepared before the wording
        // changes, so the longer note is laid out on top of the edited layout.
        clip->PrepareFrame(2000);
        clip->SetParameters({{"text_slots", R"({"note": "更长的注释"})"}});
        clip->PrepareFrame(2000);
        return clip;
    }

    static QRectF Area(const U7TextTemplateClip& clip, int sprite)
    {
        // A sprite that isn't there makes at() throw, so a missing part fails the test instead of
        // reading past the end.
        const U7TextTemplateClip::ComposeSprite& drawn = clip.ComposeSprites().at(sprite);
        return {drawn.x, drawn.y, drawn.width, drawn.height};
    }

    U7TextTemplatePluginManager& m_registry = *U7TextTemplatePluginManager::GetInstance();
};

TEST_F(TextTemplates, TextsAndImagesHangOnTheirAnchorsAndMoveInsideTheCanvas)
{
    auto clip = Open(WriteTemplate());
    EXPECT_EQ(clip->GetDuration(), U7Time(6000));
    // The template gives no name, so the folder's name is shown.
    EXPECT_EQ(clip->GetDisplayName(), "模板");
    // The x scale "0.5" is read although it is text; the y scale of 0.005 is not taken and becomes
    // 1.
    EXPECT_THAT(clip->GetImageParam(0),
                testing::FieldsAre(0, 0, clip->ComposeWidth(), clip->ComposeHeight(), 0, 0.5f, 1));
    EXPECT_TRUE(clip->GetTextClips().at(0)->Style().GetBackgroundPerLine());
    EXPECT_EQ(clip->GetTextClips().at(1)->GetTextLoopCycle(), 4);

    clip->SetTrackPos(U7Time(1000));
    // Time 0 lies before the clip's start at 1000 ms, where the visibility is still 0, and a part
    // that can't be seen gets no sprite.
    clip->PrepareFrame(0);
    ASSERT_EQ(clip->ComposeSprites().size(), 2u) << "the picture has not faded in yet";
    const QRectF title = Area(*clip, 1);
    EXPECT_EQ(title.size(), QSizeF(284, 205));
    EXPECT_EQ(Area(*clip, 0).topLeft().toPoint(), (title.bottomLeft() + QPointF(0, 10)).toPoint());
    // The picture's diagonal is 89.4, and it slides by 40.
    EXPECT_EQ(ImageSize(*clip), QSize(284 + 45 + 40 + 4, 45 + 205 + 10 + 205 + 4));

    // At 1500 ms the clip is 0.5 s in: half faded, and 0.25 s past the start of the slide, so 10
    // of 40. At 3000 ms the slide has run for 1.75 s; it repeats every second, so it stands at
    // 0.75, which is 30.
    for (const auto& [timeMs, opacity, slide] : {std::tuple{1500, 0.5, 10}, {3000, 1, 30}}) {
        clip->PrepareFrame(timeMs);
        EXPECT_NEAR(clip->ComposeSprites().at(2).opacity, opacity, 1e-4);
        EXPECT_EQ(Area(*clip, 2).size(), QSizeF(80, 40));
        EXPECT_EQ(Area(*clip, 2).center().toPoint(), (title.topRight() + QPointF(slide, 0)).toPoint());
    }
}

TEST_F(TextTemplates, ATextThatGrowsLeavesTheOthersWhereTheyAreOnScreen)
{
    auto clip = Open(WriteTemplate());
    // Measured from the middle because the canvas widens with the note; a distance from the left
    // edge would change even if nothing moved on screen.
    const auto titleFromCentre = [&] { return Area(*clip, 1).center().x() - clip->ComposeWidth() / 2.0; };
    const double before = titleFromCentre();
    clip->SetParameters({{"text_slots", R"({"note": "一条长得多的注释"})"}});
    clip->PrepareFrame(0);
    EXPECT_EQ(Area(*clip, 0).width(), 8 * 142);
    EXPECT_LE(Area(*clip, 0).right(), clip->ComposeWidth());
    EXPECT_NEAR(titleFromCentre(), before, 0.5);
}

TEST_F(TextTemplates, ALayoutIsTakenOnlyWhenItsTextsHangTogether)
{
    // A layout may name only some texts, and the rest keep their placement. Unknown ids are
    // skipped. What results must hang from one text: the note alone without a target leaves two
    // free texts, and the title hung on the note closes a ring, as the note still hangs on the
    // title.
    const std::pair<QString, bool> cases[] = {
        {R"([{"id": "stranger", "relative_to": "nobody"}])", true},
        {R"([{"id": "note"}, {"id": "title", "relative_to": "note"}])", true},
        {R"([{"id": "note"}])", false},
        {R"([{"id": "title", "relative_to": "note"}])", false},
        {R"([{"id": "note", "relative_to": "note"}])", false},
        {R"([{"id": "note", "relative_to": "nobody"}])", false},
        {"[]", false},
        {"broken", false},
    };
    const QString folder = WriteTemplate();
    for (const auto& [segments, accepted] : cases) {
        auto clip = Open(folder);
        const auto before = clip->GetSegmentEdits();
        EXPECT_EQ(clip->ApplyLayoutJson(R"({"segments": )" + segments + "}"), accepted) << qPrintable(segments);
        // No case mentions pictures, so they stay as they were. A refused layout must change
        // nothing at all.
        EXPECT_EQ(clip->GetSegmentEdits()[1].images, before[1].images);
        EXPECT_TRUE(accepted || clip->GetSegmentEdits() == before);
    }
}

TEST_F(TextTemplates, EditsSurviveReopeningAndCopying)
{
    const QString folder = WriteTemplate();
    auto clip = Edited(folder);
    const ClipData saved = Saved(*clip);
    EXPECT_THAT(saved.properties.at("template_layout"), testing::HasSubstr(R"("file":"mark.png")"));

    auto reopened = Blank(folder);
    U7SceneLoadContext context;
    ASSERT_TRUE(reopened->LoadScene(saved, context));
    auto copy = Blank(folder);
    ASSERT_TRUE(clip->Duplicate(copy.get(), {}));
    for (U7TextTemplateClip* other : {reopened.get(), copy.get()}) {
        // Sprites are laid out by PrepareFrame, so this comes before the areas are compared.
        other->PrepareFrame(2000);
        EXPECT_EQ(Saved(*other).properties, saved.properties);
        EXPECT_EQ(other->GetTextClips()[0]->Style().GetText(), "更长的注释");
        EXPECT_EQ(other->GetTextClips()[1]->GetTextLoopCycle(), 8);
        EXPECT_EQ(Area(*other, 0), Area(*clip, 0));
    }
}

TEST_F(TextTemplates, WritesTheRecordsThatItHasAlwaysWritten)
{
    auto clip = Edited(WriteTemplate());
    // The digests belong to the clip that Edited makes. A change to Edited or WriteTemplate that
    // reaches the record alters them too, not only a change to the writing code.
    EXPECT_EQ(test::DigestRecords(*clip, "TextTemplate"),
              (test::RecordDigests{"6b210585fa9cd0f5b5273938", "6b5dadd341efe264d6fcf102"}));
}

TEST_F(TextTemplates, AnOffsetPastAnyImageGivesTheLargestCanvas)
{
    const QString folder = test::ScratchPath("远");
    // 4e36 still fits in a float but is far beyond an int, so the size has to be limited before it
    // is converted.
    test::WriteFile(folder + "/template.json", R"({"texts": [{"id": "near"},
        {"id": "far", "placement": {"relative_to": "near", "offset": {"x": 4e36, "y": -4e36}}}]})");
    const auto clip = Open(folder);
    EXPECT_EQ(clip->ComposeWidth(), kMaxPicturePx);
    EXPECT_EQ(clip->ComposeHeight(), kMaxPicturePx);
}

TEST_F(TextTemplates, AClipWhoseTemplateIsMissingKeepsItsRecord)
{
    const QString folder = WriteTemplate();
    const ClipData saved = Saved(*Edited(folder));
    ASSERT_TRUE(QDir(folder).removeRecursively());

    auto clip = Blank(folder);
    U7SceneLoadContext context;
    // Loading reports the failure, yet the clip must hold on to the loaded record: without the
    // template it can't build the record again, and saving the project would lose the edits.
    EXPECT_FALSE(clip->LoadScene(saved, context));
    clip->PrepareFrame(3000);
    EXPECT_TRUE(clip->ComposeSprites().empty());
    EXPECT_EQ(Saved(*clip), saved);

    auto copy = Blank(folder);
    ASSERT_TRUE(clip->Duplicate(copy.get(), {}));
    EXPECT_EQ(Saved(*copy).properties, saved.properties);
}

TEST_F(TextTemplates, APictureThatIsAPipeIsLeftOutAndNothingWaits)
{
    const QString folder = WriteTemplate();
    // The name has to be free, as mkfifo fails on one that exists. Opening a pipe for reading
    // normally waits until someone opens it for writing.
    ASSERT_TRUE(QFile::remove(folder + "/mark.png"));
    ASSERT_EQ(mkfifo(QFile::encodeName(folder + "/mark.png").constData(), 0600), 0);
    std::unique_ptr<U7TextTemplateClip> clip;
    EXPECT_TRUE(test::ReturnsWhileThePipeIsSilent(folder + "/mark.png", [&] { clip = Open(folder); }));
    ASSERT_TRUE(clip);
    // By 3 s the picture would be fully visible, so its absence is not due to the fade.
    clip->PrepareFrame(3000);
    EXPECT_EQ(clip->ComposeSprites().size(), 2u) << "the texts without the picture";
}

TEST_F(TextTemplates, EveryShippedTemplateIsComplete)
{
    const QStringList ids = m_registry.GetPluginList(false);
    ASSERT_GE(ids.size(), 6);
    for (const QString& id : ids) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_NE(m_registry.GetDisplayName(id, true), id);
        // 0x4E00 is where the common Chinese characters begin in Unicode, so this name has to be a
        // Chinese one.
        EXPECT_GT(m_registry.GetDisplayName(id, false).at(0).unicode(), 0x4E00);
        EXPECT_FALSE(QImage(m_registry.GetThumbPath(id)).isNull());

        auto clip = Open(id);
        // The record holds the path from the plugin folder on, not the place on this machine. The
        // next line opens the same template by a path whose front part doesn't exist here.
        EXPECT_EQ(Saved(*clip).media_path, "TextTemplatePlugin/" + id.toStdString());
        EXPECT_TRUE(Blank("/another/machine/TextTemplatePlugin/" + id)->Initialize({}));
        EXPECT_TRUE(clip->CanApplyLayoutJson(clip->ExportLayoutJson()));
        for (const U7TextClip* text : clip->GetTextClips()) {
            EXPECT_NE(text->Style().GetText(), TextStyle::DefaultText());
            EXPECT_TRUE(U7FontDatabase::GetInstance()->HasFont(text->Style().GetFont()));
            for (const QString& anim :
                 {text->GetTextEnterAnimId(), text->GetTextExitAnimId(), text->GetTextLoopAnimId()})
                EXPECT_TRUE(anim.isEmpty() || U7TextAnimPluginManager::GetInstance()->HasPlugin(anim))
                    << qPrintable(anim);
        }
        // One sprite for each text and each of its pictures. A picture that can't be read, or that
        // is hidden at 2.5 s, makes the count fall short.
        std::size_t parts = 0;
        for (const auto& segment : clip->GetSegmentEdits())
            parts += 1 + segment.images.size();
        clip->PrepareFrame(2500);
        EXPECT_EQ(clip->ComposeSprites().size(), parts);
        EXPECT_LE(clip->ComposeWidth(), 1920);
    }
}

TEST_F(TextTemplates, ASavedPresetOpensAsTheTextThatItWasMadeFrom)
{
    // One file is used twice, and another file has the same name in another folder. The preset
    // must hold two files: no second copy of the first, and neither overwriting the other.
    const std::string shared = Picture("one/plate.png");
    auto source = MakeClip({{"text", "我的"},
                            {"font_texture", shared},
                            {"background_texture", shared},
                            {"frontground_texture", Picture("two/plate.png", {30, 20})},
                            {"image_scale_x", "2"}});
    // The length is set before the enter time, because the clip's length limits that time.
    source->SetDuration(U7Time(5000), true);
    source->SetParameters({{"text_enter_anim", "pop_in"}, {"text_enter_anim_duration", "3"}});
    Animate(*source, 25, "0", "90");
    Animate(*source, U7TrackClip::kRotationId, "0", "40");

    QSignalSpy changes(&m_registry, &U7TextTemplatePluginManager::presetsChanged);
    ASSERT_TRUE(m_registry.SaveUserPreset(source.get()));
    EXPECT_EQ(changes.size(), 1);
    ASSERT_THAT(m_registry.GetPluginList(true), ElementsAre("my-text-template1"));
    EXPECT_EQ(m_registry.GetDisplayName("my-text-template1", false), "模板预设1");
    EXPECT_EQ(QImage(m_registry.GetThumbPath("my-text-template1")).size(), QSize(240, 136));
    const QString folder = m_registry.GetDirectory("my-text-template1");
    EXPECT_EQ(QDir(folder + "/texts/assets").entryList(QDir::Files).size(), 2) << "one copy of each file";

    // With the pictures gone from their old places, the preset can only open with its own copies.
    for (const char* originals : {"one", "two"})
        QDir(test::ScratchPath(originals)).removeRecursively();
    auto clip = Open(folder);
    EXPECT_EQ(clip->GetDuration(), U7Time(5000));
    // Halfway between the keyframes, at 500 ms, the rotation of 0 to 40 is 20. The rotation is
    // found on the template clip, while the shadow alpha, 45 of 90, stays with the text.
    EXPECT_EQ(clip->GetImageParam(500).rotation, 20);
    EXPECT_EQ(clip->GetImageParam(500).scaleX, 2);
    const U7TextClip& text = *clip->GetTextClips().at(0);
    EXPECT_EQ(text.Style().GetText(), "我的");
    EXPECT_EQ(text.Style().GetShadowAlpha(15), 45);
    EXPECT_EQ(text.GetTextEnterAnimDuration(), 3);
    EXPECT_EQ(text.Style().GetBackgroundImage().size(), QSize(200, 100));
    EXPECT_EQ(text.Style().GetFrontgroundImage()->GetWidth(), 30);
}

TEST_F(TextTemplates, PresetsAreNumberedRenamedAndRemovedButNothingElseIs)
{
    const QString root = m_registry.GetUserPresetRootDir();
    WriteTemplate(root + "/my-text-template10");
    WriteTemplate(root + "/lower_third");
    const QString elsewhere = WriteTemplate();
    ASSERT_TRUE(QFile::link(elsewhere, root + "/linked"));
    ASSERT_TRUE(m_registry.SaveUserPreset(MakeClip().get()));
    // The new preset gets the number after the highest one, 11, though lower ones are free. A
    // preset folder named like a shipped template is listed with "#preset", so that the two ids
    // differ.
    EXPECT_THAT(m_registry.GetPluginList(true),
                ElementsAre("linked", "lower_third#preset", "my-text-template10", "my-text-template11"));

    // Both presets ask for the same name once the spaces are trimmed. After the reload one has it
    // and the other has a 2 added, so they can be told apart.
    EXPECT_TRUE(m_registry.RenameUserPreset("my-text-template10", " 模板预设1 "));
    EXPECT_TRUE(m_registry.RenameUserPreset("my-text-template11", "模板预设1"));
    EXPECT_FALSE(m_registry.RenameUserPreset("my-text-template11", "  "));
    m_registry.Reload();
    EXPECT_EQ(m_registry.GetDisplayName("my-text-template10", true), "模板预设1 2");
    EXPECT_EQ(m_registry.GetDisplayName("my-text-template11", false), "模板预设1");

    // A shipped template, a link and an unknown id are all refused. Following the link would
    // delete a folder outside the preset root.
    for (const char* id : {"lower_third", "linked", "unknown"})
        EXPECT_FALSE(m_registry.RenameUserPreset(id, "x") || m_registry.RemoveUserPreset(id)) << id;
    EXPECT_TRUE(QFile::exists(elsewhere + "/template.json"));
    EXPECT_TRUE(m_registry.RemoveUserPreset("lower_third#preset"));
    EXPECT_EQ(m_registry.GetPluginList(true).size(), 3);
}

TEST_F(TextTemplates, APresetThatCannotBeWrittenLeavesNothingBehind)
{
    // The limit lasts as long as this object, so it has to be alive during the save.
    const test::FullDisk disk(100);
    EXPECT_FALSE(m_registry.SaveUserPreset(MakeClip().get()));
    EXPECT_TRUE(QDir(m_registry.GetUserPresetRootDir()).isEmpty());
}

} // namespace
