/*
 * Checks how the registries of clip and text animations turn template files into slots, order and
 * default values, and what the shader prelude for text computes. The registry tests write small
 * JSON templates into a temporary program folder, point a registry at it and compare its answers.
 * The prelude test needs no templates: it compiles one small shader per expression, draws it with
 * a hand-made glyph table and atlas, and reads the verdict from a pixel.
 */
#include "PluginFixtures.h"

#include "plugins/U7ClipAnimPluginManager.h"
#include "text/anim/U7TextAnimPluginManager.h"

#include <gmock/gmock.h>

using testing::ElementsAre;

namespace {

TEST(ClipAnimations, SlotsOrderAndDefaults)
{
    ProgramFolder folder;
    folder.Add("clip_anim_plugin/s.glsl");
    // Opens the object and names the shader, so members holds just the remaining pairs without
    // braces. The shader lies one level above the templates.
    const auto add = [&](const char* file, const QByteArray& members) {
        folder.Add(QString("clip_anim_plugin/") + file, R"({"ps-shader": "s.glsl", )" + members + "}");
    };
    // With no slot member the folder decides, so Exit puts this one in Out. The text "false" turns
    // blending off, but the quoted duration is not read and stays 0.
    add("Exit/a.json", R"("name": "by_folder", "blend": "false", "duration": "2")");
    // An unknown slot name falls back to In, even in the folder Exit, and an unknown blend text
    // leaves blending on. The order 5.9 counts as 5; otherwise this entry would come after "ramp"
    // in the list.
    add("Exit/b.json", R"("name": "__odd__key", "slot": "Exit", "blend": "no", "order": 5.9)");
    add("in/a.json", R"("name": "ramp", "name-cn": "坡", "order": 5, "ease": "linear", "blend": false, "duration": 2,
        "opacity": {"from": 0, "end": 0.5, "ease": "easeIn"}, "gif": "shown.gif")");
    // The name is taken already, so this second "ramp" is dropped and Out does not list it.
    add("in/b.json", R"("name": "ramp", "slot": "out")");
    add("in/c.json", R"("name": "last")");
    folder.Add("clip_anim_plugin/shown.gif");
    const U7ClipAnimPluginManager registry(folder.Path());

    EXPECT_THAT(registry.GetPluginList(ClipAnimSlot::In), ElementsAre("__odd__key", "ramp", "last"));
    EXPECT_THAT(registry.GetPluginList(ClipAnimSlot::Out), ElementsAre("by_folder"));
    EXPECT_EQ(registry.GetDisplayName("__odd__key", false), "Odd Key");
    EXPECT_EQ(registry.GetDisplayName("ramp", false), "坡");
    EXPECT_EQ(registry.GetPluginGif("ramp"), folder.Path("clip_anim_plugin/shown.gif"));
    for (const auto& [name, blends] :
         {std::pair{"by_folder", false}, {"__odd__key", true}, {"ramp", false}, {"last", true}, {"?", false}})
        EXPECT_EQ(registry.PluginNeedsBlend(name), blends) << name;

    const auto summary = [&](const char* name) {
        const auto desc = registry.GetPlugin(name);
        return std::tuple(desc->ease, desc->duration, desc->opacityFrom, desc->opacityTo, desc->opacityEnd,
                          desc->opacityEase);
    };
    EXPECT_THAT(summary("ramp"), testing::FieldsAre("linear", 2, 0, 1, 0.5f, "easeIn"));
    // The default ease depends on the slot: easeIn for Out here, easeOut for In on the next line.
    EXPECT_THAT(summary("by_folder"), testing::FieldsAre("easeIn", 0, 1, 1, 1, ""));
    EXPECT_THAT(summary("last"), testing::FieldsAre("easeOut", 0, 1, 1, 1, ""));
}

TEST(TextAnimations, SlotsCyclesAndCompositesWithoutShader)
{
    ProgramFolder folder;
    folder.Add("text_anim_plugin/Loop/s.glsl");
    const auto add = [&](const QByteArray& name, const QByteArray& members) {
        folder.Add("text_anim_plugin/Loop/" + name + ".json", R"({"name": ")" + name + "\", " + members + "}");
    };
    // A negative duration is ignored, which leaves the cycle at 1 s, and the number 1 does not
    // count as true for glyph.
    add("bounce", R"("shader": "s.glsl", "duration": -1, "glyph": 1)");
    // The cycle of 0.01 is raised to the minimum of 0.05.
    add("wave", R"("shader": "s.glsl", "order": 5, "cycle": 0.01, "glyph": true)");
    // The slot member wins over the folder Loop. A composite draws from its layers, so the missing
    // shader does not get it skipped, and its duration of 2 serves as the cycle.
    add("layers",
        R"("slot": "exit", "runtime": "composite", "shader": "gone.glsl", "duration": 2, "layers": [{"src": "a.png"}])");
    // The runtime is compared with its case, so this is no composite and its missing shader gets
    // it skipped.
    add("lost", R"("runtime": "Composite", "shader": "gone.glsl")");
    add("none", R"("slot": "in")");
    U7TextAnimPluginManager registry(folder.Path());

    // This has to be the first question to the registry: the templates are read, and the skipped
    // ones reported, while it is answered.
    EXPECT_THAT(
        ReportsOf([&] { EXPECT_THAT(registry.GetPluginList(TextAnimSlot::Loop), ElementsAre("wave", "bounce")); }),
        ElementsAre("U7TextAnimPluginManager: skip 'lost' (shader not found)",
                    "U7TextAnimPluginManager: skip 'none' (missing shader)"));
    EXPECT_THAT(registry.GetPluginList(TextAnimSlot::Exit), ElementsAre("layers"));
    for (const auto& [name, cycle] : {std::pair{"bounce", 1.0f}, {"wave", 0.05f}, {"layers", 2.0f}}) {
        EXPECT_EQ(registry.GetPlugin(name)->cycle, cycle);
        // The comparison goes through std::string because name is a char pointer, which would
        // otherwise be compared by address.
        EXPECT_EQ(registry.GetPlugin(name)->glyph, name == std::string("wave"));
    }
    EXPECT_EQ(registry.GetPlugin("layers")->package.layers.size(), 1u);
    Gpu gpu;
    EXPECT_FALSE(registry.GetPluginProgram(gpu.Catalog(), "layers"));
}

TEST(TextAnimations, PreludeReadsTheGlyphTableAndAtlas)
{
    // Three glyphs in a picture of 100 x 100 with 10 pixels of padding. The cores of the first two overlap.
    const std::vector<float> table = {
        0,    0.1f, 1,     0.9f,                                                        // content
        0,    0.1f, 0.45f, 0.9f, 0.2f, 0.1f, 0.6f, 0.9f, 0.45f, 0.1f, 1, 0.9f,          // glyphs
        0.1f, 0.1f,                                                                     // padding
        2,    2,    3,     0,    0,    4,    5,    0,    0,     0,    0, 0,             // atlas grid, layers
        0,    0,    1,     0.8f,                                                        // all expanded
        0,    0,    0,     0.5f, 1,    2,    0.2f, 0,    0.7f,  1,    1, 0.4f, 0, 1, 1, // cells and expanded rectangles
    };
    // One green cell among red ones shows whether the right cell is read. In the text picture the
    // white pixel is the lower one, which the shader finds at v = 0.25.
    QImage atlas(2, 2, QImage::Format_RGB32);
    atlas.fill(Qt::red);
    atlas.setPixelColor(0, 1, Qt::green);
    QImage text(1, 2, QImage::Format_RGB32);
    text.fill(Qt::blue);
    text.setPixelColor(0, 1, Qt::white);

    constexpr float kWholeText = 1;
    // Expected values worked out from the table. Glyphs 0 and 1 overlap from 0.2 to 0.45, so they
    // part at 0.325: x = 0.32 belongs to glyph 0 and 0.38 to glyph 1. In textOver the second
    // colour lies on top: alpha is 0.5 + 0.5 * 0.5 = 0.75 and green 0.5 / 0.75 = 0.66667. For
    // textUnmap, (1.5, 3) less the offset and the pivot is (0, 2), turned (2, 0), divided by the
    // scale (1, 0), and with the pivot added back (2, 1).
    const struct {
        float layerCode;
        const char* expression;
        const char* expected;
    } cases[] = {
        {kWholeText, "textGlyphRect(1)", "0.2, 0.1, 0.6, 0.9"},
        {kWholeText, "textPivotBottom(), textAnimPad()", "0.5, 0.9, 0.1, 0.1"},
        {kWholeText, "textLayer(), textLayerKind(), textMainLayer(), textGlyphBase()", "0, 5, 1, 18"},
        {kWholeText,
         "glyphOwns(0, vec2(0.32, 0.5), 3), glyphOwns(1, vec2(0.32, 0.5), 3), "
         "glyphOwns(0, vec2(0.38, 0.5), 3), glyphOwns(1, vec2(0.38, 0.5), 3)",
         "1, 0, 0, 1"},
        {kWholeText,
         "glyphOwns(1, vec2(0.525, 0.5), 3), glyphOwns(2, vec2(0.525, 0.5), 3), "
         "glyphOwns(2, vec2(0.93, 0.5), 3), glyphOwns(2, vec2(0.96, 0.5), 3)",
         "1, 1, 1, 0"},
        {kWholeText, "getGlyphColor(2, vec2(0.7, 0.25))", "1, 1, 1, 1"},
        {kWholeText, "getGlyphColor(0, vec2(0.7, 0.25))", "0"},
        {kWholeText,
         "textCharProgress(0, 0.5, 0), textCharProgress(1, 0.5, 0), textCharProgress(2, 0.5, 0), "
         "textCharProgress(2, 0.5, 1)",
         "1, 0.5, 0, 1"},
        {kWholeText, "textOver(vec4(1, 0, 0, 0.5), vec4(0, 1, 0, 0.5))", "0.33333, 0.66667, 0, 0.75"},
        {kWholeText, "textOver(vec4(1, 1, 1, 0), vec4(1, 1, 1, 0))", "0"},
        {kWholeText, "textUnmap(vec2(1.5, 3), vec2(1), 2, 0.5, 90, vec2(0.5, 0)), textEaseOut(0.5), textEaseIn(2)",
         "2, 1, 0.75, 1"},
        {kWholeText, "textPalette(-1), textPalette(10).r", "1, 0.435, 0.153, 0.984"},
        {3.4f, "textLayer(), textLayerKind(), textMainLayer(), textContentBounds().w", "1, 4, 0, 0.8"},
        {2, "getGlyphColor(1, vec2(0.5))", "0, 1, 0, 1"},
        {2, "getGlyphColor(1, vec2(0.75, 0.5))", "0"},
    };

    Gpu gpu;
    U7TextAnimPluginManager registry(ProgramFolder().Path());
    const std::vector textures{gpu.Texture(text), gpu.FloatTable(table), gpu.Texture(atlas)};
    for (const auto& each : cases) {
        // Each of the four channels becomes 1 where expression and expected value differ by less
        // than 0.001, so a full match draws opaque white. A single number such as "0" is spread
        // over all four by vec4().
        const QString body =
            QString("vec4 textAnim(vec2 uv) { return vec4(lessThan(abs(vec4(%1) - vec4(%2)), vec4(0.001))); }")
                .arg(each.expression, each.expected);
        const auto program = registry.GetBuiltinProgram(gpu.Catalog(), each.expression, qUtf8Printable(body));
        const QImage matches = gpu.Draw(program, textures, [&](IU7RenderDevice& device) {
            device.SetUniform("glyphCount", 3);
            device.SetUniform("iResolution", 100, 100);
            device.SetUniform("textLayerCode", each.layerCode);
        });
        EXPECT_EQ(matches.pixel(0, 0), 0xffffffff) << each.expression;
    }
}

} // namespace
