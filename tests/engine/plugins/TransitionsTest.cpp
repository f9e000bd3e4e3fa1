/*
 * Tests transitions from manifest to saved draft. The first tests write manifests and pictures
 * into a folder of their own and ask the registry for categories, mask frames and pass programs.
 * The later ones make transition objects from materials and send them through SaveScene and
 * LoadScene or through the record stream. Both ways must agree: a plug-in transition restored by
 * either has to save the same scene again.
 */
#include "PluginFixtures.h"

#include "clipmodel/StreamIO.h"
#include "clipmodel/TransitionData.h"
#include "clipmodel/U7Material.h"
#include "plugins/U7TransitionLocal.h"
#include "plugins/U7TransitionMaskPlugin.h"
#include "plugins/U7TransitionPluginManager.h"

#include <gmock/gmock.h>

using testing::ElementsAre;
using testing::Pair;

namespace {

std::unique_ptr<U7Transition> Generate(const QString& name, ResourceSubType subType)
{
    const U7Material material(ResourceType::Transition, name, name, subType);
    return GenerateTransition(&material);
}

QByteArray Record(const U7Transition& transition)
{
    QByteArray bytes;
    RecordStream out(&bytes);
    transition.serialize(out);
    return bytes;
}

// The registry is built before a test adds its files and still finds them; each test writes its
// files before it asks the first question.
class TransitionRegistry : public testing::Test {
protected:
    void Add(const QString& path, const QByteArray& contents = "x")
    {
        folder.Add("transition_plugin/" + path, contents);
    }

    ProgramFolder folder;
    U7TransitionPluginManager registry{folder.Path()};
};

TEST_F(TransitionRegistry, CategoriesNamesAndPreviews)
{
    Add("A/category.json", R"({"category": "named", "name-cn": "甲"})");
    Add("A/B/1.json", R"({"name": "b", "shader": "s", "category-cn": "后"})");
    Add("A/B/2.json", R"({"name": "Z", "shader": "s", "category-cn": "先"})");
    // Repeats the name Z, which counts once, and gives a category name that loses to the one in
    // A/category.json.
    Add("A/C/1.json", R"({"name": "Z", "shader": "s", "category": "named", "category-cn": "乙"})");
    Add("A/C/2.json", R"({"name": "NoShader"})");
    Add("A/B/Z.png");
    Add("Z.gif");

    // Without a category of its own a plug-in falls into the one named after its folder, here B.
    EXPECT_THAT(registry.GetCategories(), ElementsAre("B", "named"));
    EXPECT_THAT(registry.GetPluginList("B"), ElementsAre("Z", "b"));
    EXPECT_EQ(registry.GetPluginList().size(), 2);
    // Z sorts before b, capitals first, and its category-cn is the one shown.
    EXPECT_EQ(registry.GetCategoryDisplayName("B", false), "先");
    EXPECT_EQ(registry.GetCategoryDisplayName("named", false), "甲");
    EXPECT_EQ(registry.GetPluginGif("Z"), folder.Path("transition_plugin/Z.gif"));
}

TEST_F(TransitionRegistry, MaskFramesPlayInNaturalOrder)
{
    Add("a/a.json", R"({"name": "M", "shader": "s", "sequence": true, "textureDir": "f", "texturePattern": "m_*.png",
                        "maskSize": [0, 0], "maskChannel": "R"})");
    Add("a/b.json", R"({"name": "Empty", "shader": "s", "sequence": true})");
    // Each picture carries its number in red. In plain text order m_10 would follow m_1, and
    // progress 0.2 would then show 10 instead of 2.
    for (int frame = 0; frame <= 10; ++frame)
        folder.AddPicture(QString("transition_plugin/a/f/m_%1.png").arg(frame), frame);
    folder.AddPicture("transition_plugin/a/f/other.png", 99);
    Gpu gpu;

    // The frame is progress times 10, rounded: 0.4 gives 0 and 0.5 gives 1. Progress beyond either
    // end is held there, and NaN counts as 0.
    for (const auto& [progress, frame] :
         {std::pair{0.04f, 0}, {0.05f, 1}, {0.2f, 2}, {1.0f, 10}, {7.0f, 10}, {-3.0f, 0}, {NAN, 0}})
        EXPECT_EQ(gpu.RedOf(registry.GetMaskTexture(gpu.Device(), "M", progress)), frame) << progress;
    // A maskSize of 0 by 0 gives way to the size of the frames.
    EXPECT_EQ(QSizeF(registry.GetMaskWidth("M"), registry.GetMaskHeight("M")), QSizeF(4, 2));
    EXPECT_TRUE(registry.UseRedMask("M"));
    EXPECT_FALSE(registry.IsMaskSequence("Empty"));
    EXPECT_FALSE(registry.GetMaskTexture(gpu.Device(), "Empty", 0));
}

TEST_F(TransitionRegistry, OneBrokenPassLeavesTheOthers)
{
    Add("c/a/a.json", R"({"name": "P", "shader": "gone", "passes": [
        {"ps-shader": "shared.glsl", "in2": "mask"}, {"in0": "to"}, "gone"]})");
    Add("c/shared.glsl", "vec4 transition(vec2 uv) { return getToColor(uv); }");
    Gpu gpu;

    EXPECT_EQ(registry.GetPassCount("P"), 2);
    EXPECT_EQ(registry.GetPassDesc("P", 0)->in2, "mask");
    // The broken pass is asked for first, to show that its failure does not spoil the one that
    // compiles.
    EXPECT_FALSE(registry.GetPassProgram(gpu.Catalog(), "P", 1));
    EXPECT_TRUE(registry.GetPassProgram(gpu.Catalog(), "P", 0));
}

TEST(Transitions, BuiltInKindsKeepTheirNumberThroughNameAndDraft)
{
    const char* names[] = {"",          "渐变",       "水平平移",   "垂直平移", "对角移动",
                           "对角移动2", "水平百叶窗", "垂直百叶窗", "圆形内",   "圆形外"};
    for (int type = 0; type < std::ssize(names); ++type) {
        const auto transition = Generate(names[type], ResourceSubType::Local);
        const TransitionData saved = GenerateTransition(GetMaterialFromTransition(transition.get()).get())->SaveScene();
        EXPECT_THAT(std::tie(saved.transitionType, saved.transitionName, saved.timeLength),
                    testing::FieldsAre(type, "", 500));

        // Begins as Fade, so for the other kinds the name can come from nothing but the loaded
        // number; the saved name is empty.
        U7TransitionLocal loaded(TransitionType::Fade, nullptr, nullptr);
        loaded.LoadScene(saved);
        EXPECT_EQ(loaded.GetTransitionName(), names[type]);
    }
    EXPECT_EQ(Generate("渐变", ResourceSubType::Network), nullptr);
}

TEST(Transitions, RecordsHaveTheirFixedLayout)
{
    U7TransitionLocal local(TransitionType::Diagonal, nullptr, nullptr);
    // The fraction is cut off: 700.9 is stored as 700, which is 0x2bc in the record.
    local.SetParameters({{"timeLen", "700.9"}});
    EXPECT_EQ(Record(local), QByteArray::fromHex("00000001 00000000000002bc 00000004"));
    // The default length 500 is 0x1f4; the name is its length in bytes, 2, and then UTF-16, 0041.
    EXPECT_EQ(Record(U7TransitionPlugin("A", nullptr, nullptr)),
              QByteArray::fromHex("00000002 00000000000001f4 000000020041 00000000 47454e41 00000000"));
}

TEST(Transitions, PlugInKeepsItsSettingsThroughDraftAndUndo)
{
    const auto transition = Generate("Ripple", ResourceSubType::LocalPlugin);
    EXPECT_THAT(transition->SaveScene().properties, ElementsAre(Pair("timeLen", "500")));
    transition->SetParameters({{"gen_amount", "12.5"}, {"timeLen", "800"}});
    const TransitionData saved = transition->SaveScene();
    // A parameter is saved with six decimals, the length as a whole number.
    EXPECT_THAT(saved.properties, ElementsAre(Pair("gen_amount", "12.500000"), Pair("timeLen", "800")));
    EXPECT_THAT(std::tie(saved.transitionType, saved.transitionName), testing::FieldsAre(2, "Ripple"));

    const auto material = GetMaterialFromTransition(transition.get());
    const auto reopened = GenerateTransition(material.get());
    reopened->LoadScene(saved);
    EXPECT_EQ(reopened->SaveScene(), saved);

    const auto restored = GenerateTransition(material.get());
    RecordStream in(Record(*transition));
    restored->deserialize(in);
    EXPECT_EQ(restored->SaveScene(), saved);
}

TEST(Transitions, OnlyMaskSequencesBecomeMaskTransitions)
{
    const auto ink = Generate("Ink", ResourceSubType::LocalPlugin);
    // The cast to a reference throws if Ink is no mask transition, which fails the test; the
    // pointer cast below gives null instead.
    EXPECT_GT(dynamic_cast<U7TransitionMaskPlugin&>(*ink).MaskWidth(), 0);
    const auto unknown = Generate("Not installed", ResourceSubType::LocalPlugin);
    EXPECT_EQ(dynamic_cast<U7TransitionMaskPlugin*>(unknown.get()), nullptr);
    EXPECT_EQ(unknown->GetTransitionName(), "Not installed");
}

} // namespace
