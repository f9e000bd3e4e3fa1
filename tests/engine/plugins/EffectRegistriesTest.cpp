/*
 * Checks the two effect registries, which read the same program folder but keep different shares
 * of it. Tests write templates, shaders and pictures into the folder, then ask the registries for
 * names, categories, passes, timing and textures. Pictures are told apart by their red value, so a
 * drawn or loaded texture shows which file it came from.
 */
#include "PluginFixtures.h"

#include "plugins/U7EffectLocalPluginManager.h"
#include "plugins/U7EffectPluginManager.h"

#include <gmock/gmock.h>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// The folder is declared first because both registries take its path when they are built. Tests
// add their files after that, which works because a registry reads the folder only when it is
// first asked; add the files before the first question.
class Effects : public testing::Test {
protected:
    /// The red values of the two pictures that the effect "Fx" is drawn with.
    std::pair<int, int> Pictures(Gpu& gpu, float seconds = 0, float speed = 0.33f)
    {
        U7GpuHandle first, second;
        textured.GetEffectDrawTextures(gpu.Device(), "Fx", seconds, speed, first, second);
        return {gpu.RedOf(first), gpu.RedOf(second)};
    }

    ProgramFolder folder;
    U7EffectLocalPluginManager local{folder.Path()};
    U7EffectPluginManager textured{folder.Path()};
};

TEST_F(Effects, EachRegistryTakesItsShareOfTheFolders)
{
    // A template directly in the root reaches only the textured registry.
    folder.Add("effect_plugin/top.json", R"({"name": "InRoot"})");
    // Neither registry lists templates lying directly in the common folder, whose name is matched
    // regardless of case. Those in its subfolders count, and so does the extension .JSON.
    folder.Add("effect_plugin/COMMON/a.json", R"({"name": "Shared"})");
    folder.Add("effect_plugin/COMMON/x/a.JSON", R"({"name": "BelowShared"})");
    // The text "true" does not make a sequence and an empty texture list names no pictures, so the
    // local registry takes this one as well; the real true below keeps "Sequence" out of it.
    folder.Add("effect_plugin/a/plain.json", R"({"name": "Plain", "sequence": "true", "textures": []})");
    folder.Add("effect_plugin/a/sequence.json", R"({"name": "Sequence", "sequence": true})");
    // A file of this name describes the category and is not listed as an effect.
    folder.Add("effect_plugin/a/category.json", R"({"name": "a"})");
    // In the texture folder a template without pictures is left out of both lists, while text
    // after the closing brace of the next one does no harm.
    folder.Add("effect_tex_plugin/a/bare.json", R"({"name": "Bare", "textures": []})");
    folder.Add("effect_tex_plugin/a/pictures.json", R"({"name": "Pictures", "textures": ["a.png"]} trailing)");

    EXPECT_THAT(local.GetPluginList(), ElementsAre("BelowShared", "Plain"));
    EXPECT_THAT(textured.GetPluginList(), ElementsAre("BelowShared", "InRoot", "Pictures", "Plain", "Sequence"));
}

TEST_F(Effects, CategoriesNamesAndPreviews)
{
    folder.Add("effect_plugin/Blur/categories.json", R"([{"id": "soft", "displayName": "柔"}])");
    // The category's name from categories.json wins over category-cn here. The preview is found by
    // the effect's name with its space removed.
    folder.Add("effect_plugin/Blur/soft/1.json", R"({"name": "Snow Fall", "name-cn": "雪", "category-cn": "旧"})");
    folder.Add("effect_plugin/Blur/soft/SnowFall.gif");
    folder.Add("effect_plugin/Blur/soft/2.json",
               R"({"name": "Z", "order": 2.7, "builtin": "blur", "blurKind": "oval"})");
    folder.Add("effect_plugin/Blur/soft/3.json",
               R"({"name": "Y", "order": 2, "builtin": "bloom", "blurKind": "oval"})");
    folder.Add("effect_plugin/Unused/category.json", R"({"name-cn": "无"})");
    // The name "Z" is taken, so this template is dropped, name-cn included. Its category still
    // shows up in the local registry, but not in the textured one.
    folder.Add("effect_plugin/twin/1.json", R"({"name": "Z", "name-cn": "重"})");

    // Generic because the two registries are different types that must give the same answers here.
    const auto check = [&](const auto& registry) {
        EXPECT_THAT(registry.GetPluginList("soft"), ElementsAre("Y", "Z", "Snow Fall"));
        EXPECT_EQ(registry.GetCategoryDisplayName("soft", false), "柔");
        EXPECT_EQ(registry.GetCategoryDisplayName("soft", true), "soft");
        EXPECT_EQ(registry.GetDisplayName("Snow Fall", false), "雪");
        EXPECT_EQ(registry.GetDisplayName("Snow Fall", true), "Snow Fall");
        EXPECT_EQ(registry.GetDisplayName("Z", false), "Z");
        EXPECT_EQ(registry.GetPluginGif("Snow Fall"), folder.Path("effect_plugin/Blur/soft/SnowFall.gif"));
        EXPECT_EQ(registry.GetBuiltinBlurKind("Z"), "oval");
        // A blurKind is reported only for the builtin blur, and "Y" is a bloom.
        EXPECT_EQ(registry.GetBuiltinBlurKind("Y"), "");
        // A path is reduced to its base name and looked up; if no effect has that name, the path
        // comes back unchanged.
        EXPECT_EQ(registry.ResolvePluginName("D:/any/Z.json"), "Z");
        EXPECT_EQ(registry.ResolvePluginName("D:/any/Q.json"), "D:/any/Q.json");
    };
    check(local);
    check(textured);
    EXPECT_THAT(local.GetCategories(), ElementsAre("soft", "twin"));
    EXPECT_THAT(textured.GetCategories(), ElementsAre("soft"));
}

TEST_F(Effects, PassesGetTheirInputsAndProgramsOfTheirOwn)
{
    // The number and the object without a shader are passed over, which leaves two passes. An
    // input not given defaults to "source" in the first pass and to "prev" in the later one.
    folder.Add("effect_plugin/a/a.json", R"({"name": "Fx", "passes": [
        7, "one.glsl", {"in0": "source"}, {"ps-shader": "common/two.glsl", "in1": "source"}]})");
    folder.Add("effect_plugin/a/one.glsl", "void main() { FragColor = vec4(0.2); }");
    folder.Add("effect_plugin/common/two.glsl", "uniform vec2 center;\r\nvoid main() { FragColor = vec4(0.4); }");
    Gpu gpu;

    ASSERT_EQ(local.GetPassCount("Fx"), 2);
    EXPECT_EQ(local.GetPassDesc("Fx", 0)->in0, "source");
    EXPECT_EQ(local.GetPassDesc("Fx", 1)->in0, "prev");
    EXPECT_EQ(local.GetPassDesc("Fx", 1)->in1, "source");
    // The red value tells which pass was compiled: 0.2 * 255 = 51 for the first and 0.4 * 255 =
    // 102 for the second.
    EXPECT_EQ(gpu.Draw(local.GetPluginProgram(gpu.Catalog(), "Fx"), {}).pixelColor(0, 0).red(), 51);
    EXPECT_EQ(gpu.Draw(local.GetPassProgram(gpu.Catalog(), "Fx", 1), {}).pixelColor(0, 0).red(), 102);
    EXPECT_FALSE(local.GetPassProgram(gpu.Catalog(), "Fx", 2));
    EXPECT_THAT(local.GetPassD3dParamSlotNames("Fx", 1), ElementsAre("center"));
}

TEST_F(Effects, AtlasAndTimingValuesAreKeptInRange)
{
    // Values out of range are raised to the smallest usable ones: a duration of 0 to 0.1 and the
    // frame count to 1.
    folder.Add("effect_plugin/a/a.json",
               R"({"name": "A", "blend": "Add", "seqDuration": 0, "atlas": {"cols": 0, "rows": -2, "frames": -1}})");
    // Without a frame count the grid gives it, 4 * 2 = 8. The word "additive" is not recognised,
    // unlike "Add", and leaves the blend mode Normal.
    folder.Add("effect_plugin/a/b.json",
               R"({"name": "B", "blend": "additive", "seq-duration": 2, "atlas": {"cols": 4, "rows": 2}})");

    EXPECT_EQ(textured.GetBlendMode("A"), U7EffectBlendMode::Additive);
    EXPECT_EQ(textured.GetBlendMode("B"), U7EffectBlendMode::Normal);
    EXPECT_THAT((std::array{textured.GetSeqDuration("A"), textured.GetSeqDuration("B"), textured.GetSeqDuration("?")}),
                ElementsAre(0.1f, 2.0f, 3.0f));
    EXPECT_THAT((std::array{textured.GetAtlasFrames("A"), textured.GetAtlasFrames("B"), textured.GetAtlasFrames("?")}),
                ElementsAre(1, 8, 1));
}

TEST_F(Effects, SequencePlaysByTimeAndSpeed)
{
    QByteArrayList names;
    for (int frame = 0; frame < 12; ++frame) {
        folder.AddPicture(QString("effect_tex_plugin/a/%1.png").arg(frame), frame);
        names << '"' + QByteArray::number(frame) + ".png\"";
    }
    folder.AddPicture("effect_plugin/common/empty_border.png", 99);
    folder.Add("effect_tex_plugin/a/a.json", R"({"name": "Fx", "sequenceFiles": true, "seqDuration": 2,
        "atlas": {"frames": 10}, "textures": [)" +
                                                 names.join(',') + "]}");
    Gpu gpu;

    const struct {
        float seconds, speed;
        int frame;
    } cases[] = {{0, 0.33f, 0}, {1, 0.33f, 4}, {1, 1, 0}, {-0.5f, 1, 5}, {0.35f, 7, 3}, {1, -3, 2}, {NAN, 1, 0}};
    for (const auto& [seconds, speed, frame] : cases)
        EXPECT_EQ(Pictures(gpu, seconds, speed), std::pair(frame, 99)) << seconds << " s at speed " << speed;
}

TEST_F(Effects, MissingBorderIsReportedOnceAndTheSecondPictureStandsIn)
{
    folder.Add("effect_plugin/a/a.json", R"({"name": "Fx", "textures": ["a.png", "b.png", "gone.png"]})");
    folder.AddPicture("effect_plugin/a/a.png", 10);
    // Placed in another plugin type's common folder, where the lookup still has to find it.
    folder.AddPicture("filter_plugin/common/b.png", 20);
    Gpu gpu;

    EXPECT_THAT(ReportsOf([&] { EXPECT_EQ(Pictures(gpu), std::pair(10, 20)); }),
                testing::Contains("Effect texture load failed: " + folder.Path("effect_plugin/a/gone.png")));
    // The failure is remembered: asking the same registry again gives the same pictures without
    // another report.
    EXPECT_THAT(ReportsOf([&] { EXPECT_EQ(Pictures(gpu), std::pair(10, 20)); }), IsEmpty());
}

TEST_F(Effects, ClipMaskReachesTheEffectsPicturesButNotTheFrame)
{
    folder.Add("effect_plugin/a/a.json", R"({"name": "Fx"})");
    // Would not compile if chosen; the program must come from a.glsl, which shares its base name
    // with the template.
    folder.Add("effect_plugin/a/b.glsl", "not GLSL");
    folder.Add("effect_plugin/a/a.glsl", R"(void main() {
        FragColor = vec4(texture(texture1, TexCoord).r, texture2D( texture2, TexCoord).r,
                         SampleTexture(texture3, TexCoord).r, 1.0); })");
    Gpu gpu;
    const auto red = [&](int value) {
        QImage image(1, 1, QImage::Format_RGB32);
        image.fill(QColor(value, 0, 0));
        return gpu.Texture(image);
    };

    // The last texture is the mask, 51 / 255 = 0.2. The frame keeps its 200, while the other two
    // become 200 * 0.2 = 40 and 100 * 0.2 = 20, whichever sampling function the shader calls.
    const QImage drawn =
        gpu.Draw(textured.GetPluginProgram(gpu.Catalog(), "Fx"), {red(200), red(200), red(100), red(51)},
                 [](IU7RenderDevice& device) { device.SetEffectTextureMask(true, false); });
    EXPECT_EQ(drawn.pixelColor(0, 0), QColor(200, 40, 20));
}

} // namespace
