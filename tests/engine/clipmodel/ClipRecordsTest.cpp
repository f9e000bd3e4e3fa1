/*
 * Checks that a clip survives saving and loading, both as a ClipData record of text properties and
 * as a binary stream, and that ParamTable reads, writes and streams its rows by their rules. Most
 * clip tests change a clip, save it, load the record into a one-frame clip and compare what both
 * give back, so a value lost in either direction shows. The CustomAttributes tests put their
 * definitions into the shared CustomizeAttrManager before they make a clip, because a new clip
 * takes its attributes from there. The ParamTable tests work on small local types instead of a
 * clip.
 */
#include "TestClip.h"

#include "clipmodel/ParamTable.h"
#include "clipmodel/StreamIO.h"
#include "clipmodel/U7SceneLoadContext.h"
#include "clipmodel/U7SceneSaveContext.h"
#include "support/Sandbox.h"

#include <gmock/gmock.h>

#include <thread>
#include <vector>

using test::Frame;
using testing::ElementsAre;
using testing::Key;
using AttrType = CustomizeAttrManager::AttrType;

namespace {

// Moves the clip away from its defaults. The trim from frame 7 to 10 takes 3 frames, 100 ms, off
// the start, so the rotation key at local frame 4 (133 ms) belongs to 233 ms of the material. The
// stream test counts on exactly two attributes being added here.
void Edit(TestClip& clip)
{
    clip.SetTrackPos(Frame(7));
    clip.ChangeTrackPos(Frame(10), true);
    clip.SetImageParam({.x = -4, .y = 9, .width = 64, .height = 32, .rotation = 5, .scaleX = 1.5f}, Frame(10));
    clip.Rotation().AddKey(4, 233, 90);
    clip.SetExitAnimId("zoom_out");
    clip.SetExitAnimDuration(0.25f);
    clip.AddCustomizeAttr("note", AttrType::String, false, "备注");
    clip.AddCustomizeAttr("seen", AttrType::Bool, true, {});
}

ClipData RecordOf(const U7TrackClip& clip)
{
    // Each record gets a context of its own, so nothing noted for one clip can influence the next.
    U7SceneSaveContext context;
    return clip.SaveScene(context);
}

void Load(U7TrackClip& clip, const ClipData& record, int version = U7SceneLoadContext::kCurrentFileVersion)
{
    U7SceneLoadContext context;
    context.fileVersion = version;
    clip.LoadScene(record, context);
}

/// Stands in for the file beside the program.
/// Tests that put definitions of their own in place of the program's, which the next test finds again.
class CustomAttributes : public testing::Test {
protected:
    // The manager is shared by the whole process, so without this release the definitions of one
    // test would leak into the following ones.
    ~CustomAttributes() override { CustomizeAttrManager::ReleaseInstance(); }

    // Assigns over the existing instance. Clips made earlier are not touched, so call this before
    // making the clip under test.
    static void Define(const QByteArray& definitions)
    {
        *CustomizeAttrManager::GetInstance() =
            CustomizeAttrManager(test::WriteFile(test::ScratchPath("attributes.txt"), definitions));
    }
};

} // namespace

TEST(ClipRecord, LeavesDefaultsOutAndRestoresEverything)
{
    TestClip clip(60);
    // A clip that nobody has edited still writes its rotation, under "0", and its image size and
    // origin.
    EXPECT_THAT(RecordOf(clip).properties, ElementsAre(Key("0"), Key("image_height"), Key("image_origin_x"),
                                                       Key("image_origin_y"), Key("image_width")));
    Edit(clip);
    clip.SetUserLabelColor(8);
    TestClip loaded(1);
    Load(loaded, RecordOf(clip));
    // Comparing records alone would miss a value that saving leaves out, hence the second
    // comparison, which lists defaults too.
    EXPECT_EQ(RecordOf(loaded), RecordOf(clip));
    EXPECT_EQ(loaded.Parameters(false), clip.Parameters(false));
}

TEST(ClipRecord, OldDraftsAreConverted)
{
    // Times are rounded to the nearest frame of 1000/30 ms: 1010 is 30.3 frames and becomes frame
    // 30, while 1020 is 30.6 frames and becomes frame 31, or 1033 ms. The unrounded 1020 lives on
    // as the reference material position, and the reference start of 9 becomes 0.
    ClipData record;
    record.duration = 2000;
    record.trackPos = 1010;
    record.materialStartPos = 1020;
    record.refStartPos = 9;
    record.properties = {{"image_left", "0"},
                         {"image_top", "0"},
                         {"image_width", "960"},
                         {"image_height", "540"},
                         {"1", "0,2,0,0,30,90"}};
    TestClip clip(1);
    Load(clip, record, 20260602);
    EXPECT_EQ(clip.GetIDString().size(), 36);
    EXPECT_EQ(clip.GetTrackPos(), Frame(30));
    EXPECT_EQ(clip.GetDuration(), Frame(60));
    EXPECT_EQ(clip.GetMaterialStartPos(), 1033);
    EXPECT_EQ(std::pair(clip.GetRefStartPos(), clip.GetRefMaterialPos()), std::pair(0, std::int64_t{1020}));
    // The zero left and top turn into -480 and 270, half the width and half the height of the
    // image, with y counted the other way.
    EXPECT_EQ(clip.GetImageParam(U7Time()).x, -480);
    EXPECT_EQ(clip.GetImageParam(U7Time()).y, 270);
    // The stored rotation text has no clip times. Doubling the speed moves its key from frame 30
    // to 15 all the same, so loading must have left the keys able to follow a speed change.
    clip.SetSpeed(2);
    EXPECT_THAT(clip.Rotation().GetKeyTimes(), ElementsAre(0, 15));
}

TEST(ClipRecord, AClipKeepsTheIdOfItsRecordAndOneWithoutHasItsOwnForEveryReader)
{
    ClipData record;
    record.id = "0f2b6c1e-6a4d-4c8e-9d3a-5b7e1f2a3c4d";
    TestClip loaded(1);
    Load(loaded, record);
    EXPECT_EQ(loaded.GetIDString().toStdString(), record.id);
    EXPECT_EQ(RecordOf(loaded).id, record.id);

    // First asked for on several threads at once: all of them, and the saved record, see the same id.
    TestClip made(1);
    // Has its full size before the threads start, because each one holds a reference to its own
    // element.
    std::vector<QString> seen(8);
    {
        // The jthreads join when this block ends, so the ids are read only after every thread has
        // written.
        std::vector<std::jthread> readers;
        for (QString& id : seen)
            readers.emplace_back([&made, &id] { id = made.GetIDString(); });
    }
    EXPECT_EQ(seen.front().size(), 36);
    EXPECT_THAT(seen, testing::Each(seen.front()));
    EXPECT_EQ(RecordOf(made).id, seen.front().toStdString());
    EXPECT_NE(TestClip(1).GetIDString(), seen.front());
    EXPECT_EQ(RecordOf(TestClip(1)).id.size(), 36);

    // A record without an id leaves the clip one of its own.
    TestClip unnamed(1);
    Load(unnamed, ClipData{});
    EXPECT_EQ(unnamed.GetIDString().size(), 36);
    EXPECT_EQ(unnamed.GetIDString(), unnamed.GetIDString());
}

TEST(ClipRecord, HalfAPairIsSkippedAndValuesAreLimited)
{
    ClipData record;
    // A left without a top and an origin x without its y are ignored, leaving zeros. The scales
    // are held to their limits, 10 becoming 5 and "nan" becoming 0.01, and label colour 12 falls
    // back to 0.
    record.properties = {{"image_left", "5"},
                         {"image_origin_x", "7"},
                         {"image_scale_x", "10"},
                         {"image_scale_y", "nan"},
                         {"user_label_color", "12"}};
    TestClip clip(1);
    Load(clip, record);
    EXPECT_EQ(clip.GetImageParam(U7Time()), (ImageParam{0, 0, 0, 0, 0, 5.0f, 0.01f}));
    EXPECT_EQ(clip.GetUserLabelColor(), 0);
}

TEST(ClipRecord, ATemplateNamesEachFileOnce)
{
    // One context serves all four saves, since it remembers the number given to a path: the second
    // "/a.mp4" gets "0" again instead of a new number.
    U7SceneSaveContext context;
    context.templateSave = true;
    std::vector<std::string> names;
    for (const char* path : {"/a.mp4", "/b.mp3", "/a.mp4", "/c.png"})
        names.push_back(TestClip(1, GetMediaType(path), path).SaveScene(context).media_path);
    EXPECT_THAT(names, ElementsAre("0", "1", "0", "2"));
    EXPECT_EQ(context.namedCount, 2);
}

TEST(ClipStream, CopiesAllButTheIdAndRefusesEveryShortRecord)
{
    TestClip clip(60);
    Edit(clip);
    TestClip copy(1);
    ASSERT_TRUE(clip.Duplicate(&copy, {}));
    ClipData expected = RecordOf(clip);
    // Swaps the id of the copy into the expected record and checks the old one on the way. With
    // the ids made equal, the next comparison covers the rest of the record in one go.
    EXPECT_NE(std::exchange(expected.id, copy.GetIDString().toStdString()), copy.GetIDString().toStdString());
    EXPECT_EQ(RecordOf(copy), expected);

    QByteArray bytes;
    RecordStream out(&bytes);
    clip.serialize(out);
    // Cuts the stream at each length short of the whole, so a read that fails inside whichever
    // field must be reported. A new clip per length keeps one failed read from affecting the next.
    for (qsizetype size = 0; size < bytes.size(); ++size) {
        RecordStream in(bytes.left(size));
        ASSERT_FALSE(TestClip(1).Duplicate(in, {})) << size;
    }
    // Position of the four-byte attribute count. The assertion below finds the 2 from Edit there,
    // so a change to the layout fails at that point instead of letting the test overwrite some
    // other field.
    constexpr int kAttributeCountOffset = 103;
    ASSERT_EQ(bytes.mid(kAttributeCountOffset, 4).toHex(), "00000002");
    // Claims 2147483647 attributes with only two behind the count. The copy still holds two from
    // the Duplicate above, so finding none afterwards shows that a failed read clears them.
    RecordStream hugeCount(bytes.replace(kAttributeCountOffset, 4, "\x7f\xff\xff\xff"));
    EXPECT_FALSE(copy.Duplicate(hugeCount, {}));
    EXPECT_TRUE(copy.GetCustomizeAttrs().empty());
}

TEST_F(CustomAttributes, NewClipsGetTheDefinitionsOfTheirKind)
{
    // Tabs, spaces and both kinds of comma separate fields, and "*" stands for every kind. Names
    // are lowered and a later line wins, so "owner" is "me" for video and "Seen no" gives way to
    // "seen TRUE". The comment, the line with a lower-case "video" and the one without a name add
    // nothing. The empty choice in "a|b||c" is dropped.
    Define("# Video bool comment 1\n*, string, Owner, anyone\nVideo\tenum，Kind b a|b||c\nVideo text owner me\n"
           "video bool case 1\nVideo bool\nVideo bool Seen no\nVideo bool seen TRUE\n");
    const auto attributesOf = [](ResourceType type) {
        ParamMap params = TestClip(1, type).Parameters(false);
        std::erase_if(params, [](const auto& entry) { return !entry.first.starts_with("clip_customize_"); });
        return params;
    };
    EXPECT_EQ(
        attributesOf(ResourceType::Video),
        (ParamMap{{"clip_customize_kind", "b||a|b|c"}, {"clip_customize_owner", "me"}, {"clip_customize_seen", "1"}}));
    EXPECT_EQ(attributesOf(ResourceType::Audio), (ParamMap{{"clip_customize_owner", "anyone"}}));
}

TEST_F(CustomAttributes, OneAtItsDefaultComesBackWithItAndARemovedOneStaysAway)
{
    // "seen" stays at its default and is left out of the record, so the loaded clip can only get
    // it from the definitions. "gone" is defined as well, yet must not return, which means that
    // the record has to carry its removal.
    Define("Video bool seen 1\nVideo enum kind b a|b\nVideo string gone x\n");
    TestClip clip(30);
    clip.RemoveCustomizeAttr("gone");
    const ClipData record = RecordOf(clip);
    EXPECT_FALSE(record.properties.contains("clip_customize_seen"));
    TestClip loaded(1);
    Load(loaded, record);
    EXPECT_EQ(loaded.Parameters(false), clip.Parameters(false));
}

TEST(ParamTable, EachRuleAppliesToItsRowAlone)
{
    struct Block {
        int blur = 40;
        bool on = false;
        QColor tint = Qt::red;
        U7FloatAnimProperty amount{9, 0.2f};
    } block;
    // The default of the last row is the double 0.2 while the member holds 0.2f. The row must
    // still count as unchanged, or it would appear in the first comparison below.
    const ParamTable<Block> table = {Param("blur", &Block::blur, 40).Range(0, 100).ResetWhenMissing(),
                                     Param("on", &Block::on, false).Always(), Param("tint", &Block::tint, Qt::red),
                                     Param("amount", &Block::amount, 0.2)};
    const auto changed = [&] {
        ParamMap params;
        table.Write(block, params, true);
        return params;
    };
    EXPECT_EQ(changed(), (ParamMap{{"on", "0"}}));
    // 250 is cut to the upper limit of 100, and "true" does not read as on. "1e-7x" is read up to
    // the x; the result prints as 0.000000 but differs from 0.2, so it is written.
    table.Read(block, {{"blur", "250"}, {"on", "true"}, {"tint", "1|2|3|4"}, {"amount", "1e-7x"}});
    EXPECT_EQ(changed(), (ParamMap{{"blur", "100"}, {"on", "0"}, {"tint", "1|2|3|4"}, {"amount", "0.000000"}}));
    // Three parts do not make a colour, so the old tint stays. The missing blur goes back to 40
    // and drops out of the output, while the missing amount keeps its value, as its row has no
    // such rule.
    table.Read(block, {{"tint", "9|9|9"}});
    EXPECT_EQ(changed(), (ParamMap{{"on", "0"}, {"tint", "1|2|3|4"}, {"amount", "0.000000"}}));
}

TEST(ParamTable, ReadsItsRowsInTheirOwnOrderWhereverTheirKeysSortAmongOthers)
{
    using Log = std::vector<std::string>;
    // Logs each write, which makes the order visible. The inner parentheses build a string first;
    // key + '=' would be pointer arithmetic.
    const auto row = [](const char* key) {
        return Param(
            key, [](const Log&) { return 0; },
            [key](Log& log, int value) { log.push_back(key + ('=' + std::to_string(value))); }, 0);
    };
    const ParamTable<Log> table = {row("zoom"), row("alpha"), row("mid"), row("alpha")};
    Log log;
    // The keys "a", "m" and "zz" sort around those of the rows but match none, so "mid" is not set
    // from "m". Both "alpha" rows receive the one value.
    table.Read(log, {{"a", "1"}, {"alpha", "2"}, {"m", "5"}, {"zoom", "3"}, {"zz", "4"}});
    EXPECT_EQ(log, (Log{"zoom=3", "alpha=2", "alpha=2"}));
}

TEST(ParamTable, RowsThatResetWhenMissingKeepTheirPlaceAmongTheRowsRead)
{
    using Log = std::vector<std::string>;
    const auto row = [](const char* key) {
        return Param(
            key, [](const Log&) { return 0; },
            [key](Log& log, int value) { log.push_back(key + ('=' + std::to_string(value))); }, 7);
    };
    const ParamTable<Log> table = {row("zoom").ResetWhenMissing(), row("beta"), row("alpha").ResetWhenMissing(),
                                   row("mid"), row("omega").ResetWhenMissing()};
    Log log;
    // "zoom" and "omega" are absent and get their default 7 in their own place in the order, not
    // before or after the others. "beta" is absent too, but without the reset rule it is not
    // written.
    table.Read(log, {{"alpha", "2"}, {"mid", "5"}});
    EXPECT_EQ(log, (Log{"zoom=7", "alpha=2", "mid=5", "omega=7"}));
}

TEST(ParamTable, EveryOneOfManyRowsFindsItsOwnKey)
{
    // Keys that agree in length and in their first and last eight bytes, and keys that only a short suffix tells
    // apart, as the style keys of a text clip are.
    std::vector<std::string> keys;
    for (char middle = 'a'; middle <= 'z'; ++middle)
        keys.push_back(std::string("same_headX") + middle + "Xsame_tail");
    for (int layer = 0; layer < 40; ++layer)
        keys.push_back("out_line_width_" + std::to_string(layer));
    keys.push_back("");
    keys.push_back("k");
    using Values = std::map<std::string, int>;
    ParamTable<Values> table;
    for (const std::string& key : keys) {
        // The lambdas copy the key, so the rows do not depend on the vector.
        table.Add(Param(
            key, [key](const Values& values) { return values.contains(key) ? values.at(key) : -1; },
            [key](Values& values, int value) { values[key] = value; }, -1));
    }
    ParamMap params;
    for (std::size_t i = 0; i < keys.size(); ++i)
        params[keys[i]] = std::to_string(i);
    // These two resemble real keys but have no row. A lookup that compared only parts of a key
    // would let their 1000 replace a proper value.
    params["same_headXAXsame_tail"] = "1000";
    params["out_line_width_"] = "1000";
    Values values;
    table.Read(values, params);
    // Must come before the loop, because operator[] there would quietly add a missing key.
    ASSERT_EQ(values.size(), keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(values[keys[i]], static_cast<int>(i)) << keys[i];
}

TEST(ParamTable, StreamsItsRowsInTheirOrderAndTypesAndKeepsWhatAShortRecordLacks)
{
    enum class Shape : std::int8_t { Round, Square, Star };
    struct Block {
        int blur = 40;
        Shape shape = Shape::Round;
        QColor tint = Qt::red;
        U7FloatAnimProperty amount{9, 0.2f};
        QString name = "a";
    };
    // The text conversion of the tint loses the colour on purpose: the stream has to carry the
    // colour itself and not go through that text. The range of 0 to 10 likewise has no effect on
    // the 99 below.
    const ParamTable<Block> table = {Param("blur", &Block::blur, 40).Range(0, 10),
                                     Param("shape", &Block::shape, Shape::Round),
                                     Param("tint", &Block::tint, Qt::red)
                                         .As([](const QColor&) { return std::string(); },
                                             [](const std::string&) { return std::optional<QColor>(); }),
                                     Param("amount", &Block::amount, 0.2f), Param("name", &Block::name, QString())};
    Block block{.blur = 99, .shape = Shape::Star, .tint = Qt::blue, .amount = {9, 0.75f}, .name = "名字"};

    QByteArray bytes;
    RecordStream out(&bytes);
    table.Stream(block, StreamWriter(out));
    QByteArray expected;
    RecordStream byHand(&expected);
    // Spells out the expected form: the plain values in row order, the animated amount as a bare
    // float.
    StreamWriter{byHand}(99, Shape::Star, QColor(Qt::blue), 0.75f, QString("名字"));
    EXPECT_EQ(bytes, expected);

    // Read without the range that a map's text is held to.
    Block copy;
    RecordStream in(bytes);
    EXPECT_TRUE(table.Stream(copy, StreamReader(in)));
    EXPECT_EQ(std::tuple(copy.blur, copy.shape, copy.tint, copy.amount.GetValue(), copy.name),
              std::tuple(99, Shape::Star, QColor(Qt::blue), 0.75f, QString("名字")));

    Block shortRead;
    // Two bytes less damages only the name, the last row. The rows before it keep what was read,
    // and the name keeps the member's "a" rather than the row's empty default.
    RecordStream truncated(bytes.left(bytes.size() - 2));
    EXPECT_FALSE(table.Stream(shortRead, StreamReader(truncated)));
    EXPECT_EQ(std::tuple(shortRead.blur, shortRead.amount.GetValue(), shortRead.name),
              std::tuple(99, 0.75f, QString("a")));
}
