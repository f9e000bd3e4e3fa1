/*
 * Checks what the plug-in registries have in common: reading folders, reporting bad manifests,
 * keeping programs and textures per device, and surviving a clear. The typed suites run one test
 * body for each registry class; the tests after them use a single kind where the rule needs its
 * files. OpenGL calls act on the current context, and a new Gpu makes its own current, so a test
 * with two devices has to switch back before it uses the first again.
 */
#include "PluginFixtures.h"

#include "compositor/PluginGpuResources.h"
#include "plugins/U7ClipAnimPluginManager.h"
#include "plugins/U7DecoratedLetterPluginManager.h"
#include "plugins/U7EffectLocalPluginManager.h"
#include "plugins/U7EffectPluginManager.h"
#include "plugins/U7LutFilterManager.h"
#include "plugins/U7TransitionPluginManager.h"
#include "text/anim/U7TextAnimPluginManager.h"

#include <gmock/gmock.h>

#include <thread>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

template <class Registry>
class EveryRegistry : public testing::Test {
protected:
    /// A plug-in in a form that all of the registries accept.
    void Add(const QString& name, const QByteArray& manifest = {})
    {
        // The registry names its root in full, while ProgramFolder takes paths relative to the
        // program folder.
        const QString root = QDir(folder.Path()).relativeFilePath(registry.GetPluginRootDir());
        // Letter styles are single files in the root, such as "a.json"; the other kinds get
        // "a/lut.json".
        const bool flat = std::is_same_v<Registry, U7DecoratedLetterPluginManager>;
        folder.Add(root + "/" + name + (flat ? ".json" : "/lut.json"),
                   manifest.isEmpty() ? R"({"name": ")" + name.toUtf8() + R"(", "shader": "s.glsl"})" : manifest);
        // The shader and the cube are written for each kind, so that a registry which wants one
        // finds it. Their contents are unusable, which does not matter as long as a test asks
        // about names and not for programs or textures.
        folder.Add(root + "/" + name + "/s.glsl", "not GLSL");
        folder.Add(root + "/" + name + "/filter.cube");
    }

    ProgramFolder folder;
    Registry registry{folder.Path()};
};

using Registries =
    testing::Types<U7ClipAnimPluginManager, U7TextAnimPluginManager, U7EffectLocalPluginManager, U7EffectPluginManager,
                   U7LutFilterManager, U7TransitionPluginManager, U7DecoratedLetterPluginManager>;
TYPED_TEST_SUITE(EveryRegistry, Registries);

TYPED_TEST(EveryRegistry, MalformedManifestIsReportedOnceAndTheOthersLoad)
{
    this->Add("a");
    this->Add("broken", R"({"name": "broken",)");
    this->Add("中文");

    // Three queries and one report: the folder is read once, and the bad manifest does not stop
    // the files on either side of it.
    const QStringList reports = ReportsOf([&] {
        EXPECT_TRUE(this->registry.HasPlugin("a"));
        EXPECT_FALSE(this->registry.HasPlugin("broken"));
        EXPECT_TRUE(this->registry.HasPlugin("中文"));
    });
    // Ends the test on a wrong count, since the next line reads the first entry.
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains("/broken"));
}

TYPED_TEST(EveryRegistry, MissingFolderIsQuietAndEmpty)
{
    // Nothing was added, so the root does not exist. That is no error: lookups give null or an
    // empty list, and the display name falls back to the name asked for.
    EXPECT_THAT(ReportsOf([&] {
                    EXPECT_EQ(this->registry.GetPlugin("Any"), nullptr);
                    EXPECT_EQ(this->registry.GetDisplayName("Any", false), "Any");
                    EXPECT_THAT(this->registry.GetCategories(), IsEmpty());
                }),
                IsEmpty());
}

/// The kinds that keep their plug-ins in folders; letter styles lie in their root.
template <class Registry>
class EveryFolderRegistry : public EveryRegistry<Registry> {};
using FolderRegistries = testing::Types<U7ClipAnimPluginManager, U7TextAnimPluginManager, U7EffectLocalPluginManager,
                                        U7EffectPluginManager, U7LutFilterManager, U7TransitionPluginManager>;
TYPED_TEST_SUITE(EveryFolderRegistry, FolderRegistries);

// A category may be a link to a collection kept elsewhere, and that collection may link back to the root.
TYPED_TEST(EveryFolderRegistry, ACategoryThatIsALinkIsReadAndALinkThatLoopsOnlyOnce)
{
    // Also creates the root folder, in which the link is made below.
    this->Add("here");
    const QString root = this->registry.GetPluginRootDir();
    const QString collection = this->folder.Path("collection");
    const auto add = [&](const QString& name, const QByteArray& manifest) {
        this->folder.Add("collection/" + name + "/lut.json", manifest);
        this->folder.Add("collection/" + name + "/s.glsl", "not GLSL");
        this->folder.Add("collection/" + name + "/filter.cube");
    };
    add("linked", R"({"name": "linked", "shader": "s.glsl"})");
    add("broken", R"({"name": "broken",)");
    ASSERT_TRUE(QFile::link(collection, root + "/shared_collection"));
    // Closes the loop: root/shared_collection/back is the root again, so a scan that followed
    // links without noting where it had been would not end.
    ASSERT_TRUE(QFile::link(root, collection + "/back"));

    const QStringList reports = ReportsOf([&] {
        EXPECT_TRUE(this->registry.HasPlugin("here"));
        EXPECT_TRUE(this->registry.HasPlugin("linked"));
        EXPECT_FALSE(this->registry.HasPlugin("broken"));
    });
    // One report shows that the collection was read a single time, although the loop offers more
    // than one path to it.
    ASSERT_EQ(reports.size(), 1) << reports.join('\n').toStdString();
    EXPECT_TRUE(reports[0].contains("/broken"));
}

TEST(RegistryKit, RecordsOutliveAClearOnAnotherThread)
{
    ProgramFolder folder;
    folder.Add("effect_plugin/a/a.json", R"({"name": "A", "passes": ["one.glsl"]})");
    U7EffectLocalPluginManager registry(folder.Path());

    // Clears without pause until the end of the test, when the jthread's destructor asks it to
    // stop and joins it. It is declared after the registry and is therefore gone before the
    // registry is destroyed.
    std::jthread panel([&](const std::stop_token& stop) {
        while (!stop.stop_requested())
            registry.ClearPlugins();
    });
    for (int frame = 0; frame < 300; ++frame) {
        // A clear may fall between any two of these lines. The record fetched here must stay
        // readable after it, and the count must come from a folder that is read again when needed.
        const auto pass = registry.GetPassDesc("A", 0);
        ASSERT_TRUE(pass);
        ASSERT_EQ(registry.GetPassCount("A"), 1);
        ASSERT_EQ(pass->shader, "one.glsl");
    }

    folder.Add("effect_plugin/b/b.json", R"({"name": "B"})");
    // The other thread's last clear may have come before the new file was written, so the test
    // does one of its own to be sure that "B" is seen.
    registry.ClearPlugins();
    EXPECT_THAT(registry.GetPluginList(), ElementsAre("A", "B"));
}

TEST(RegistryKit, BrokenShaderIsTriedOncePerCatalogUntilItIsReset)
{
    ProgramFolder folder;
    folder.Add("clip_anim_plugin/a.json", R"({"name": "a", "shader": "a.glsl"})");
    folder.Add("clip_anim_plugin/a.glsl", "not GLSL");
    U7ClipAnimPluginManager registry(folder.Path());
    Gpu gpu;

    // The first request compiles, fails and says so.
    EXPECT_THAT(ReportsOf([&] { EXPECT_FALSE(registry.GetPluginProgram(gpu.Catalog(), "a")); }),
                testing::Contains("U7ClipAnimPluginManager: compile failed for 'a'"));
    folder.Add("clip_anim_plugin/a.glsl", "uniform float amount; uniform vec2 offset; uniform sampler2D noise;\n"
                                          "vec4 clipAnim(vec2 uv) { return vec4(amount); }");
    // The file is good by now, but the failure is remembered for this catalog, so there is neither
    // a program nor a second report.
    EXPECT_THAT(ReportsOf([&] { EXPECT_FALSE(registry.GetPluginProgram(gpu.Catalog(), "a")); }), IsEmpty());

    Gpu other;
    // The memory belongs to one catalog: another one compiles the repaired file at once.
    EXPECT_TRUE(registry.GetPluginProgram(other.Catalog(), "a"));
    // Creating the second Gpu made its context current. The reset and the compile that follow must
    // act on the first one.
    gpu.Device()->MakeCurrent();
    registry.ResetPluginPragma(gpu.Catalog());
    EXPECT_TRUE(registry.GetPluginProgram(gpu.Catalog(), "a"));
    // The shader declares offset and noise as well, but just the single float gets a slot name.
    EXPECT_THAT(registry.GetD3dParamSlotNames("a"), ElementsAre("amount"));
    // Without a catalog there is nothing to compile for, and the answer is 0.
    EXPECT_EQ(registry.GetPluginPragma(nullptr, "a"), 0u);
}

TEST(RegistryKit, EmptyShaderFileIsReadAgainOnTheNextRequest)
{
    ProgramFolder folder;
    folder.Add("clip_anim_plugin/a.json", R"({"name": "a", "shader": "a.glsl"})");
    folder.Add("clip_anim_plugin/a.glsl", "");
    U7ClipAnimPluginManager registry(folder.Path());
    Gpu gpu;

    // Unlike a shader that does not compile, an empty file is not remembered as a failure. The
    // second request uses the same catalog, without a reset, and succeeds.
    EXPECT_FALSE(registry.GetPluginProgram(gpu.Catalog(), "a"));
    folder.Add("clip_anim_plugin/a.glsl", "vec4 clipAnim(vec2 uv) { return vec4(uv, 0.0, 1.0); }");
    EXPECT_TRUE(registry.GetPluginProgram(gpu.Catalog(), "a"));
}

TEST(RegistryKit, DevicesKeepTexturesOfTheirOwn)
{
    ProgramFolder folder;
    folder.Add("lut_filter/c/a/lut.json", R"({"type": "strip"})");
    folder.AddPicture("lut_filter/c/a/filter.png", 40);
    U7LutFilterManager registry(folder.Path());
    Gpu preview;
    const U7GpuHandle first = registry.GetGpuTextures(preview.Device(), "a").stripTexture;

    Gpu exporter;
    // The second device must get a texture of its own, since a handle from the first context means
    // nothing here.
    EXPECT_EQ(exporter.RedOf(registry.GetGpuTextures(exporter.Device(), "a").stripTexture), 40);
    // Both contexts may use the same texture numbers, so the release has to go by device. The
    // first device's texture must still hold its red value of 40.
    registry.ReleaseGpuResources(exporter.Device());

    preview.Device()->MakeCurrent();
    EXPECT_EQ(preview.RedOf(first), 40);
}

TEST(RegistryKit, OutputTeardownLeavesNothingForTheNextContext)
{
    Gpu gpu;
    // Draws one picture for each of six programs, with textures from three registries, through the
    // shared instances. It asks the registries anew on each call, so a second run uses whatever
    // handles they hold by then.
    const auto pictures = [&] {
        auto* const device = gpu.Device();
        auto* const catalog = gpu.Catalog();
        // The same texture goes to units 0, 1 and 2, so a program that samples a second or third
        // input finds one there.
        const auto draw = [&](U7GpuHandle program, U7GpuHandle texture) {
            return gpu.Draw(program, {texture, texture, texture}, {}, {64, 64});
        };
        const auto strip = U7LutFilterManager::GetInstance()->GetGpuTextures(device, "Faded").stripTexture;
        const auto mask = U7TransitionPluginManager::GetInstance()->GetMaskTexture(device, "Ink", 0.5f);
        const auto stars = U7EffectPluginManager::GetInstance()->GetPluginTextures(device, "Starlight").at(0);
        // This program comes from source text passed in, not from a plug-in file, so teardown has
        // to cover that path too.
        const char* copy = "vec4 textAnim(vec2 uv) { return getRawColor(uv); }";
        return std::vector{
            draw(U7ClipAnimPluginManager::GetInstance()->GetPluginProgram(catalog, "fade_in"), strip),
            draw(U7TextAnimPluginManager::GetInstance()->GetPluginProgram(catalog, "rainbow"), mask),
            draw(U7TextAnimPluginManager::GetInstance()->GetBuiltinProgram(catalog, "copy", copy), stars),
            draw(U7EffectLocalPluginManager::GetInstance()->GetPluginProgram(catalog, "Glitch"), strip),
            draw(U7EffectPluginManager::GetInstance()->GetPluginProgram(catalog, "Old Film"), mask),
            draw(U7TransitionPluginManager::GetInstance()->GetPluginProgram(catalog, "Push"), strip),
        };
    };
    // The images are copies in main memory and outlast the context they were drawn in.
    const auto before = pictures();

    // The new context has the old one's address, so a handle that a registry kept would be used, and be dead.
    ReleasePluginGpuResources(*gpu.Device());
    // Has to follow the release above, which needs the old device. Equal pictures afterwards show
    // that programs and textures were made again.
    gpu.Restart();
    EXPECT_TRUE(pictures() == before);
}

} // namespace
