/*
 * Checks the cube parser on its own, then the registry that finds, names and loads filters from a
 * folder tree. The registry tests put files into a temporary program folder, ask for a filter's
 * textures on a real device and read a red value back to tell which picture was used. The registry
 * is built while that folder is still empty and reads it at a query, so files must be added before
 * the first query or be followed by ClearPlugins.
 */
#include "PluginFixtures.h"

#include "plugins/U7CubeLutParser.h"
#include "plugins/U7LutFilterManager.h"

#include "support/PipeSwap.h"

#include <gmock/gmock.h>

#include <thread>

#include <sys/stat.h>

using testing::ElementsAre;

namespace {

// One point short of the 2 x 2 x 2 = 8 that a cube of size 2 needs; a test adds the eighth line or
// leaves it out.
const std::string kSevenPoints = QByteArray("0 0 0\n").repeated(7).toStdString();

TEST(CubeParser, ReadsPointsInOrderClampedAndRounded)
{
    U7CubeLutData cube;
    // The size line has a byte-order mark, lower case and a tab, and the lines end in three
    // different ways. The comment, TITLE, DOMAIN_MAX, "1 1" and "1 x 1" must not count as points.
    // That leaves one real point, seven black ones and a surplus ninth that is dropped.
    ASSERT_TRUE(U7CubeLutParser::ParseText(
        "\xEF\xBB\xBFlut_3d_size\t2\r\n# 1 1 1\rTITLE 1 1 1\nDOMAIN_MAX 2 2 2\n1 1\n1 x 1\n\n"
        "  1.2 -0.1 5e-1 # note\n" +
            kSevenPoints + "1 1 1",
        cube));
    EXPECT_EQ(cube.size, 2);
    // Eight points of four bytes each.
    ASSERT_EQ(cube.rgba.size(), 32u);
    // 1.2 is clamped to 255 and -0.1 to 0; 0.5 * 255 = 127.5 rounds to 128. The domain line does
    // not scale the values. The second point is the first black one.
    EXPECT_THAT(std::span(cube.rgba).first(8), ElementsAre(255, 0, 128, 255, 0, 0, 0, 255));
}

TEST(CubeParser, RefusesWhatIsNoCompleteCube)
{
    const std::string eight = kSevenPoints + "0 0 0\n";
    // In order: no text, no size line, seven points for eight, a keyword run into its number, a
    // size too small, a size that is no integer, a size too large, and a one-dimensional table
    // declared after a complete cube.
    for (const std::string& text :
         {std::string(), eight, "LUT_3D_SIZE 2\n" + kSevenPoints, "LUT_3D_SIZE2\n" + eight, "LUT_3D_SIZE 1\n" + eight,
          "LUT_3D_SIZE 2.0\n" + eight, "LUT_3D_SIZE 2048\n" + eight, "LUT_3D_SIZE 2\n" + eight + "LUT_1D_SIZE 2"}) {
        // Starts out filled, so the check below proves that a refusal empties the result and
        // leaves no old cube behind.
        U7CubeLutData cube{9, {1}};
        EXPECT_FALSE(U7CubeLutParser::ParseText(text, cube)) << text;
        EXPECT_THAT(cube, testing::FieldsAre(0, testing::IsEmpty()));
    }
}

class LutFilters : public testing::Test {
protected:
    void Add(const QString& path, const QByteArray& contents = "x") { folder.Add("lut_filter/" + path, contents); }

    ProgramFolder folder;
    // Must be declared after the folder, whose path its initializer reads.
    U7LutFilterManager registry{folder.Path()};
};

TEST_F(LutFilters, CategoriesAndNamesComeFromFoldersAndManifests)
{
    // This manifest has no name, so the folder's name "Warm" serves, and its capital letters do
    // not hide it. Category B has no category.json, so its Chinese name comes from here.
    Add("B/Warm/LUT.json", R"({"category-cn": "乙", "defaultIntensity": 0.8})");
    Add("B/Warm/filter.cube");
    Add("B/Warm/cover.png");
    // No plug-in lies in C; this file alone makes it a category.
    Add("C/category.json", R"({"order": 5})");
    Add("a/category.json", R"({"order": 5, "name-cn": "甲"})");
    // Both manifests claim the name "Twin" and the one read later, in a/2, wins: the name is
    // listed once, with the later text and category. The "丙" given here also loses to the name in
    // a/category.json.
    Add("a/1/lut.json", R"({"name": "Twin", "name-cn": "先", "category-cn": "丙", "lut": "../../common/x.cube"})");
    Add("a/2/lut.json", R"({"name": "Twin", "name-cn": "后", "category": "extra", "lut": "../../common/x.cube"})");
    // A strip type that comes with nothing but a cube is not listed.
    Add("a/NoStrip/lut.json", R"({"type": "strip2d", "lut": "../../common/x.cube"})");
    Add("common/x.cube");

    EXPECT_THAT(registry.GetPluginList(), ElementsAre("Twin", "Warm"));
    // Categories with an order come first, and equal orders are sorted without regard to case, so
    // "a" precedes "C". B and extra have no order and follow.
    EXPECT_THAT(registry.GetCategories(), ElementsAre("a", "C", "B", "extra"));
    EXPECT_THAT(registry.GetPluginList("B"), ElementsAre("Warm"));
    EXPECT_EQ(registry.GetDisplayName("Twin", false), "后");
    EXPECT_EQ(registry.GetCategoryDisplayName("a", false), "甲");
    EXPECT_EQ(registry.GetCategoryDisplayName("B", false), "乙");
    // Without a declared name, the category's own name is shown with a capital first letter.
    EXPECT_EQ(registry.GetCategoryDisplayName("extra", true), "Extra");
    EXPECT_EQ(registry.GetDefaultIntensity("Warm"), 0.8f);
    EXPECT_EQ(registry.GetCover("Warm"), folder.Path("lut_filter/B/Warm/cover.png"));
    EXPECT_EQ(registry.GetCover("Twin"), "");
}

TEST_F(LutFilters, DualStripPrefersItsOwnFileNames)
{
    Add("c/a/lut.json", R"({"type": "dualstrip"})");
    // The red value tells the files apart: with both background names present, bgfilter (2) must
    // win over filter_bg (1).
    for (const auto& [file, red] : {std::pair{"filter_bg", 1}, {"bgfilter", 2}, {"filter_skin", 3}, {"facemask", 4}})
        folder.AddPicture(QString("lut_filter/c/a/%1.png").arg(file), red);
    Gpu gpu;

    const LutFilterTextures textures = registry.GetGpuTextures(gpu.Device(), "a");
    EXPECT_THAT(
        (std::array{gpu.RedOf(textures.bgTexture), gpu.RedOf(textures.skinTexture), gpu.RedOf(textures.maskTexture)}),
        ElementsAre(2, 3, 4));
    // A dual strip has no cube, so the request for a lookup texture gives an empty handle.
    EXPECT_FALSE(registry.GetOrCreateLutTexture(gpu.Device(), "a"));
}

TEST_F(LutFilters, AMaskThatBecameAPipeIsLeftOutAndNothingWaits)
{
    Add("c/a/lut.json", R"({"type": "dualstrip"})");
    folder.AddPicture("lut_filter/c/a/bgfilter.png", 2);
    folder.AddPicture("lut_filter/c/a/filter_skin.png", 3);
    folder.AddPicture("lut_filter/c/a/facemask.png", 4);
    // Replaced after the folder was read, as an update of the plug-in may do while the program runs.
    ASSERT_THAT(registry.GetPluginList(), ElementsAre("a"));
    const QString mask = folder.Path("lut_filter/c/a/facemask.png");
    ASSERT_TRUE(QFile::remove(mask));
    // A plain open of a pipe for reading blocks until a writer appears, so a load that opened the
    // mask that way would hang the thread that draws.
    ASSERT_EQ(mkfifo(QFile::encodeName(mask).constData(), 0600), 0);
    Gpu gpu;

    LutFilterTextures textures;
    EXPECT_TRUE(
        test::ReturnsWhileThePipeIsSilent(mask, [&] { textures = registry.GetGpuTextures(gpu.Device(), "a"); }));
    // The missing mask must not cost the filter its other two textures.
    EXPECT_THAT((std::array{gpu.RedOf(textures.bgTexture), gpu.RedOf(textures.skinTexture)}), ElementsAre(2, 3));
    EXPECT_FALSE(textures.maskTexture);
}

// A mask swapped for a pipe between the look at its name and its reading, as another program may do, is read as the
// picture that was looked at, and nothing waits.
TEST_F(LutFilters, AMaskSwappedForAPipeAfterItsLookIsReadAsThePictureLookedAt)
{
    Add("c/a/lut.json", R"({"type": "dualstrip"})");
    folder.AddPicture("lut_filter/c/a/bgfilter.png", 2);
    folder.AddPicture("lut_filter/c/a/filter_skin.png", 3);
    folder.AddPicture("lut_filter/c/a/facemask.png", 4);
    ASSERT_THAT(registry.GetPluginList(), ElementsAre("a"));
    const QString mask = QFileInfo(folder.Path("lut_filter/c/a/facemask.png")).absoluteFilePath();
    // Set up after GetPluginList has read the folder, so it covers the loading of the textures.
    const test::PipeAtWaitingOpen swap(mask);
    Gpu gpu;

    LutFilterTextures textures;
    EXPECT_TRUE(
        test::ReturnsWhileThePipeIsSilent(mask, [&] { textures = registry.GetGpuTextures(gpu.Device(), "a"); }));
    EXPECT_FALSE(swap.Swapped()) << "the mask was opened by its name again";
    EXPECT_THAT(
        (std::array{gpu.RedOf(textures.bgTexture), gpu.RedOf(textures.skinTexture), gpu.RedOf(textures.maskTexture)}),
        ElementsAre(2, 3, 4));
}

TEST_F(LutFilters, MalformedCubeIsReportedOnceAndTheOthersLoad)
{
    Add("c/bad/lut.json", "{}");
    // Announces eight points and holds none, so parsing fails.
    Add("c/bad/filter.cube", "LUT_3D_SIZE 2");
    Add("c/good/lut.json", "{}");
    // One white point and seven black ones make a complete cube.
    Add("c/good/filter.cube", QByteArray::fromStdString("LUT_3D_SIZE 2\n1 1 1\n" + kSevenPoints));
    Gpu gpu;

    const QStringList reports = ReportsOf([&] {
        // Asks again as each drawn frame would. Unless the failure is remembered, three frames
        // would give three reports.
        for (int frame = 0; frame < 3; ++frame) {
            EXPECT_FALSE(registry.EnsureGpuTextures(gpu.Device(), "bad"));
            EXPECT_TRUE(registry.GetOrCreateLutTexture(gpu.Device(), "good"));
        }
    });
    EXPECT_EQ(reports.size(), 1);
}

TEST_F(LutFilters, ClearingLeavesTheTexturesToTheThreadThatDraws)
{
    Add("c/a/lut.json", R"({"type": "strip"})");
    folder.AddPicture("lut_filter/c/a/filter.png", 10);
    Gpu gpu;
    // Keeps a bare handle, to look at the texture after the registry has been cleared.
    const U7GpuHandle old = registry.GetGpuTextures(gpu.Device(), "a").stripTexture;

    folder.AddPicture("lut_filter/c/a/filter.png", 20);
    // The new thread has no OpenGL context current and could not delete a texture, so the clear
    // has to leave that to a later call on the drawing thread. The join ends the clear before the
    // next check.
    std::jthread([&] { registry.ClearPlugins(); }).join();
    EXPECT_EQ(gpu.RedOf(old), 10);

    EXPECT_EQ(gpu.RedOf(registry.GetGpuTextures(gpu.Device(), "a").stripTexture), 20);
    // The old handle is either dead, which reads as 0, or its number was given to the new texture,
    // which reads as 20. Both are accepted, so the check is for "not 10".
    EXPECT_NE(gpu.RedOf(old), 10);
}

} // namespace
