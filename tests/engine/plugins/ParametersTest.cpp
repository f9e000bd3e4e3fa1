/*
 * Checks how parameter declarations become typed values and how their owner saves, animates and
 * reloads them. JSON goes through Parse into ParamDef records, and SetParamDefs gives the visible
 * ones an animation property. ApplyGenerateParamsAtTime then copies the properties' values at a
 * frame back into the parameters, which Saved reads as text. A test that sets keys must therefore
 * apply a frame before it looks at values. Two stored forms are covered: the text map and the
 * binary record.
 */
#include "clipmodel/StreamIO.h"
#include "clipmodel/U7AnimPropertyInterface.h"
#include "plugins/U7GenerateClipInterface.h"
#include "plugins/kit/Manifest.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

using testing::ElementsAre;
using testing::IsEmpty;
using testing::Key;
using testing::Pair;

namespace {

// Wraps the fragment as the "params" member of a manifest. Malformed JSON and a malformed
// declaration both end in an nlohmann exception, which the tests rely on.
std::vector<ParamDef> Parse(const std::string& params)
{
    return Manifest::ParseParamDefs(nlohmann::json::parse(R"({"params": )" + params + "}"));
}

// Pastes `members` in as raw JSON after a comma, so it must hold at least one member. Declare("b",
// R"("type": "bool")") gives {"name": "b", "shaderName": "u", "type": "bool"}. The shader name is
// always written because a declaration without one is refused.
std::string Declare(const std::string& name, const std::string& members)
{
    return R"({"name": ")" + name + R"(", "shaderName": "u", )" + members + "}";
}

// A minimal parameter owner with a switch, a slider, an integer pair and a colour, which differ in
// how they round and how they move between keys.
struct Owner : U7GenerateClipInterface {
    Owner()
    {
        // Here the parameters form an object with numbered members; other tests pass an array,
        // which is accepted too.
        SetParamDefs(Parse(R"({
            "1": {"name": "on", "shaderName": "a", "type": "bool"},
            "2": {"name": "gain", "name-cn": "增益", "shaderName": "b", "type": "floatSlider",
                  "defaultVal": 1, "minValue": -1, "maxValue": 9},
            "3": {"name": "cell", "shaderName": "c", "type": "intpoint", "defaultVal": [1, 2]},
            "4": {"name": "tint", "shaderName": "d", "type": "color3", "defaultVal": [1, 0.2, 0]}})"));
    }

    std::string GetName() const override { return "owner"; }

    // With onlyChanged the map leaves out parameters that still have their defaults and no keys.
    ParamMap Saved(bool onlyChanged = false) const
    {
        ParamMap params;
        GetParameters(params, onlyChanged);
        return params;
    }

    // The key is added before its text is set at the same frame. The name must belong to a visible
    // parameter, since the lookup gives null for a hidden one.
    void SetKey(const std::string& name, int frame, const std::string& text)
    {
        GetAnimPropertyByName(name)->AddKey(frame, 0);
        GetAnimPropertyByName(name)->SetValue(frame, 0, text);
    }
};

TEST(ParamDefs, EachTypeFillsItsSlotsAndHasItsText)
{
    // Slots that a case does not list are 0. The string "true" switches a bool on, while JSON's
    // own true leaves it at 0. Integers are cut toward zero and clamped: 2.9 gives 2, -1.5 gives
    // -1 and 1e30 gives 2147483647. A scoped point stores its value, then the x range, then the y
    // range, so [1, 2], [3, 4], [5, 6] becomes 1, 2, 3, 5, 4, 6. A third number for a point is
    // ignored.
    const struct {
        const char* members;
        ParamType type;
        std::array<double, 6> values;
        const char* text;
    } cases[] = {
        {R"("type": "bool", "defaultVal": "true")", ParamType::Bool, {1}, "1"},
        {R"("type": "bool", "defaultVal": true)", ParamType::Bool, {0}, "0"},
        {R"("type": "int", "defaultVal": 1e30)", ParamType::Int, {2147483647}, "2147483647"},
        {R"("type": "intSlider", "defaultVal": 2.9, "minValue": -1.5, "maxValue": 7)",
         ParamType::IntSlider,
         {2, -1, 7},
         "2"},
        {R"("type": "float", "defaultVal": true)", ParamType::Float, {1}, "1.000000"},
        {R"("type": "angle", "defaultVal": 90, "minValue": 0, "maxValue": 360)",
         ParamType::FloatSlider,
         {90, 0, 360},
         "90.000000"},
        {R"("type": "point", "defaultVal": [0.25, 1, 9])", ParamType::Point, {0.25, 1}, "0.250000|1.000000"},
        {R"("type": "scopedPoint", "defaultVal": [1, 2], "minVal": [3, 4], "maxVal": [5, 6])",
         ParamType::ScopedPoint,
         {1, 2, 3, 5, 4, 6},
         "1.000000|2.000000"},
        {R"("type": "intPoint", "defaultVal": [3, -4])", ParamType::IntPoint, {3, -4}, "3|-4"},
        {R"("type": "color", "defaultVal": [1, 0, 0.5, 1])",
         ParamType::Color,
         {1, 0, 0.5, 1},
         "1.000000|0.000000|0.500000|1.000000"},
    };
    for (const auto& [members, type, values, text] : cases) {
        SCOPED_TRACE(members);
        const ParamDef param = Parse("[" + Declare("p", members) + "]").at(0);
        EXPECT_EQ(param.type, type);
        EXPECT_EQ(param.values, values);
        EXPECT_EQ(param.ValueText(), text);

        QByteArray bytes;
        RecordStream out(&bytes);
        out << param;
        RecordStream in(bytes);
        EXPECT_EQ(StreamReader(in).Next<ParamDef>(), param);
        // Reading must use up exactly the bytes written; otherwise whatever follows a parameter in
        // a longer record would be misread.
        EXPECT_TRUE(in.atEnd());
    }
}

TEST(ParamDefs, UnknownTypeIsSkippedButMalformedDeclarationSpoilsTheManifest)
{
    EXPECT_THAT(Parse("null"), IsEmpty());
    // A type that is not known drops that one parameter and keeps its neighbours.
    EXPECT_THAT(Parse("[" + Declare("a", R"("type": "matrix")") + "," + Declare("b", R"("type": "bool")") + "]"),
                ElementsAre(testing::Field(&ParamDef::name, "b")));

    // In order: no list at all, an entry that is no object, a missing shader name, a slider
    // without its maximum, a colour with three components, and a text as default of an integer.
    for (const std::string& params :
         {std::string("3"), std::string("[7]"), std::string(R"([{"name": "a", "type": "bool"}])"),
          "[" + Declare("a", R"("type": "floatSlider", "defaultVal": 1, "minValue": 0)") + "]",
          "[" + Declare("a", R"("type": "color", "defaultVal": [1, 1, 1])") + "]",
          "[" + Declare("a", R"("type": "int", "defaultVal": "1")") + "]"})
        EXPECT_THROW(Parse(params), nlohmann::json::exception) << params;
}

TEST(ParameterInterface, ReadsWhatFitsAndSavesOnlyWhatChanged)
{
    Owner owner;
    EXPECT_THAT(owner.Saved(true), IsEmpty());

    // Only the gain is taken. "7" does not switch the bool on, three numbers do not fit a pair,
    // and gen_other names no parameter.
    owner.SetParameters({{"gen_on", "7"}, {"gen_gain", "0.5"}, {"gen_cell", "8|9|10"}, {"gen_other", "1"}});
    // A drawn frame takes the values from the properties, so those must have followed.
    owner.ApplyGenerateParamsAtTime(5);
    EXPECT_THAT(owner.Saved(true), ElementsAre(Pair("gen_gain", "0.500000")));
}

TEST(ParameterInterface, KeyframesDriveTheValuesAndSurviveBothStoredForms)
{
    Owner owner;
    // The expected values follow from these keys. The bool holds its value until the next key, so
    // it is 0 at frame 9 and 1 at frame 10. The gain moves linearly: 5 * 9 / 10 = 4.5. The pair is
    // cut toward zero to 2|-1. The colour is clamped to 0..1 and rounded to 8-bit steps, so 0.5
    // becomes 128 / 255 = 0.501961.
    owner.SetKey("on", 0, "0");
    owner.SetKey("on", 10, "1");
    owner.SetKey("gain", 0, "0");
    owner.SetKey("gain", 10, "5");
    owner.SetKey("cell", 0, "2.7|-1.5");
    owner.SetKey("tint", 0, owner.FormatAnimValueFromUiString("tint", "1.2|0.5|-0.3"));

    Owner reopened;
    reopened.SetParameters(owner.Saved(true));
    Owner pasted;
    // Drops the declarations, so whatever the copy knows afterwards must have come from the
    // record.
    pasted.SetParamDefs({});
    QByteArray bytes;
    RecordStream out(&bytes);
    owner.serialize(out);
    RecordStream in(bytes);
    pasted.deserialize(in);

    for (Owner* copy : {&owner, &reopened, &pasted}) {
        copy->ApplyGenerateParamsAtTime(9);
        const ParamMap values = copy->Saved();
        EXPECT_EQ(values.at("gen_on"), "0");
        EXPECT_EQ(values.at("gen_gain"), "4.500000");
        EXPECT_EQ(values.at("gen_cell"), "2|-1");
        EXPECT_EQ(values.at("gen_tint"), "1.000000|0.501961|0.000000");
        copy->ApplyGenerateParamsAtTime(10);
        EXPECT_EQ(copy->Saved().at("gen_on"), "1");
    }

    // Frame 4 lies on the way from 0 to 5, at 2.0. Cutting the animation there must keep that
    // value to the end, so frame 10 gives 2.0 as well. This changes the owner and thus comes after
    // the comparison of the copies.
    owner.ClampParamAnimToDuration(4);
    owner.ApplyGenerateParamsAtTime(10);
    EXPECT_EQ(owner.Saved().at("gen_gain"), "2.000000");
}

TEST(ParameterInterface, PropertyIdsSkipHiddenParametersAndEndAt256)
{
    std::vector<ParamDef> params(300, {.type = ParamType::Float});
    for (std::size_t i = 0; i < params.size(); ++i)
        params[i].name = std::to_string(i);
    // The hidden parameter gets no property and uses up no id, so each later one moves down by
    // one: "2" has 100001 and "256" has 100255, the last id given. The remaining visible
    // parameters have no property.
    params[1].type = ParamType::HiddenInt;
    Owner owner;
    owner.SetParamDefs(params);

    EXPECT_EQ(owner.GetAnimPropertyByName("1"), nullptr);
    EXPECT_EQ(owner.GetAnimPropertyByName("2")->GetId(), 100001);
    EXPECT_EQ(owner.GetAnimPropertyById(100255), owner.GetAnimPropertyByName("256"));
    EXPECT_EQ(owner.GetAnimPropertyById(100256), nullptr);
    EXPECT_EQ(owner.GetAnimPropertyById(21), nullptr);
}

TEST(ParameterInterface, RecordWithoutPropertyBlockLeavesWhatFollowsUnread)
{
    QByteArray bytes;
    RecordStream out(&bytes);
    // Writes the declarations without the properties that normally follow; 11 and 12 stand for the
    // next data in the stream.
    StreamWriter{out}(Owner().GetParamDefs(), 11, 12);

    Owner owner;
    RecordStream in(bytes);
    owner.deserialize(in);
    // To find that the block is absent, deserialize has to look at what comes next, and it must
    // give those bytes back.
    EXPECT_EQ(StreamReader(in).Next<int>(), 11);
}

TEST(ParameterInterface, DamagedRecordFailsTheStreamAndChangesNothing)
{
    Owner owner;
    const ParamMap before = owner.Saved();
    RecordStream in(QByteArray::fromHex("7fffffff00000003"));
    owner.deserialize(in);
    // The failure must show in the stream's status, where a caller can see it, and no half-read
    // parameters may replace the old ones.
    EXPECT_NE(in.status(), QDataStream::Ok);
    EXPECT_EQ(owner.Saved(), before);
}

TEST(ParameterInterface, SettingsOfAPlugInThatIsNotInstalledAreSavedAgain)
{
    Owner owner;
    // Without declarations no key can be matched to a parameter. Keys with the two generator
    // prefixes are then kept as they came, so saving the project again does not lose them; the
    // intensity is not among them.
    owner.SetParamDefs({});
    owner.SetParameters({{"gen_gain", "0.5"}, {"genanim_gain", "keys"}, {"intensity", "1"}});
    EXPECT_THAT(owner.Saved(true), ElementsAre(Key("gen_gain"), Key("genanim_gain")));
}

TEST(ParameterInterface, SupportedFormatsAreKeptBestFirst)
{
    const auto formats = [](std::initializer_list<int> values) {
        std::vector<PixelFormat> list;
        for (const int value : values)
            list.push_back(static_cast<PixelFormat>(value));
        return list;
    };
    Owner owner;
    // The state before a list is set: a best format of 100, and Float16 not supported.
    EXPECT_EQ(static_cast<int>(owner.GetBestSupportFormat()), 100);
    EXPECT_FALSE(owner.IsSupportedFormat(PixelFormat::Float16));

    owner.SetSupportFormat(formats({1, 3}));
    EXPECT_EQ(owner.GetBestSupportFormat(), PixelFormat::Float16);
    // Added ones join the ranking; repeats stay; a value without a rank goes first.
    owner.SetSupportFormat(formats({7, 6, 4, 1, 12}));
    // The two formats of the first call and the five of the second make seven entries, with 1 from
    // both calls. After the unranked 12, the ranking is 3, 6, 1, 4, 7.
    EXPECT_EQ(owner.GetSupportFormat(), formats({12, 3, 6, 1, 1, 4, 7}));
    EXPECT_TRUE(owner.IsSupportedFormat(PixelFormat::Float32));
    EXPECT_FALSE(owner.IsSupportedFormat(PixelFormat::Unsigned16));
}

} // namespace
