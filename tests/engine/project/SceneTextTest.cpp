/*
 * Checks the readers that take a scene straight from JSON text against a parse into a JSON tree,
 * which serves as the reference. A text goes through both ways, and the two scenes are written
 * back to JSON and compared as text. A table fixes which texts the quick reader must take itself;
 * generated texts then move cuts, escapes and odd bytes over many positions. The outline tests
 * instead step over a track's clip list, fetch its clips one at a time and compare each with the
 * tree's clip.
 */
#include "project/SceneData.h"
#include "project/SceneJson.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

struct Case {
    std::string_view text;
    bool quick; ///< Whether it is read without a JSON tree.
};

// Gives the reference answer. A text that does not parse and a text whose values have the wrong
// type both end as nullopt, the latter through the exception thrown by the conversion. Exceptions
// of other kinds are not caught and fail the calling test.
std::optional<SceneData> ThroughTree(std::string_view text)
{
    try {
        if (const auto json = SceneJson::Parse(text))
            return json->get<SceneData>();
    } catch (const nlohmann::json::exception&) {
    }
    return std::nullopt;
}

/// Long enough to hold two runs of text that are read at once, and a few bytes more.
constexpr std::size_t kRunBytes = 35;

// Scenes are compared in this form, so a difference counts only if the conversion to JSON writes
// the field. The tree sorts object keys, so the order in which keys were read has no effect on the
// text.
std::string Written(const SceneData& scene)
{
    return SceneJson::ToText(nlohmann::json(scene));
}

using namespace std::string_view_literals;

// The flag tells whether the quick reader succeeds, not whether the text is valid: the row with
// preview_ratio "one" and then 2 is false although the tree reads it, keeping the last value.
// Numbers too large for a double, such as 1e400, are refused, while ones too small, such as
// 1e-400, are read.
const Case kCases[] = {
    // Texts of every kind of character and escape.
    {R"({"global_settings":{"user":"a\"b\\c\/d\b\f\n\r\t\u00e9\u4E2D\ud83d\ude00\u0000end"}})", true},
    {R"({"global_settings":{"user":"草稿 ✓ 😀","projectDir_path":"C:\\用户\\视频"}})", true},
    {R"({"doc":{"tracks":[{"clips":[{"properties":{"text":"第一行\n\"二\"","0":"0,0,0,0,1,2,x"}}]}]}})", true},
    // Numbers as the parser classifies them, cut and wrapped as the tree's conversions do.
    {R"({"ui_settings":{"play_window":{"width":640,"height":-0,"scale":2},"library_window":{"scale":1e-5}}})", true},
    {R"({"doc":{"preview_ratio":3.99,"preview_settings":{"fps":29.97,"width":1.5e3}}})", true},
    {R"({"doc":{"tracks":[{"curPos":9223372036854775807,"index":-2147483649,"clips":[{"duration":1E3,
        "trackPos":18446744073709551615,"refStartPos":-1.5e300,"scaledDuration":123456789012345678901234,
        "materialStartPos":-9223372036854775809}]}]}})",
     true},
    // Missing, empty, extra and repeated keys.
    {"{}", true},
    {"null", true},
    {R"({"doc":null,"ui_settings":{"play_window":null},"medias":[null,{}]})", true},
    {R"({"zz":[{"a":[1,{"b":null},[]],"c":true,"d":"\u00e9"}],"doc":{"x":{"y":[[[]]]},"tracks":[{"clips":[{}],"q":-1.5}]}})",
     true},
    {R"({"doc":{"preview_ratio":1,"preview_ratio":2},"doc":{"preview_ratio":3}})", true},
    {R"({"doc":{"tracks":[{"clips":[{"properties":{"a":"1","a":"2","b":"3"}}]}]}})", true},
    // Keys with escapes, other characters and white space, read as the tree reads them.
    {R"({"glob\u0061l_settings":{"us\"er":"x","user" :"y", "用户":1,"version":"2"}})", true},
    // What the parser lets through around the value.
    {" \t\r\n{\"medias\" : [ {\"id\" : \"7\"} ] } and some words", true},
    {"\xEF\xBB\xBF{}", true},
    // Only the tree knows that the wrong value of a repeated key is replaced.
    {R"({"doc":{"preview_ratio":"one","preview_ratio":2}})", false},
    // Damaged texts and values of the wrong type.
    {"", false},
    {"{", false},
    {"\xEF\xBB{}", false},
    {R"({"doc":})", false},
    {R"({"doc":{},})", false},
    {R"({,})", false},
    {"[1]", false},
    {"/*note*/{}", false},
    {R"({"global_settings":{"user":"a)"
     "\x01"
     R"("}})",
     false},
    {"{\"global_settings\":{\"user\":\"\xC0\x80\"}}", false},
    {"{\"global_settings\":{\"user\":\"\xED\xA0\x80\"}}", false},
    {"{\"global_settings\":{\"user\":\"\xF4\x90\x80\x80\"}}", false},
    {"{\"global_settings\":{\"user\":\"\xE4\xB8\"}}", false},
    {R"({"global_settings":{"user":"\ud800"}})", false},
    {R"({"global_settings":{"user":"\udc00\ud800"}})", false},
    {R"({"global_settings":{"user":"\x41"}})", false},
    {R"({"global_settings":{"version":20260911}})", false},
    {R"({"doc":{"preview_ratio":true}})", false},
    {R"({"doc":{"preview_ratio":01}})", false},
    {R"({"doc":{"preview_ratio":-}})", false},
    {R"({"doc":{"preview_ratio":1.}})", false},
    {R"({"doc":{"preview_settings":{"fps":1e400}}})", false},
    {R"({"doc":{"preview_settings":{"fps":-1e400}}})", false},
    {R"({"doc":{"preview_settings":{"fps":1e99999999999999999999}}})", false},
    {R"({"ui_settings":{"library_window":{"scale":1e-400},"play_window":{"scale":-2.5E-999}}})", true},
    {R"({"ui_settings":{"library_window":{"scale":0.00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000001}}})",
     true},
    {R"({"ui_settings":{"library_window":{"scale":123e-99999999999999999999}}})", true},
    {R"({"doc":{"preview_settings":{"width":"1920"}}})", false},
    {R"({"doc":{"tracks":null}})", false},
    {R"({"doc":{"tracks":[1]}})", false},
    {R"({"doc":{"tracks":[{"enable":1}]}})", false},
    {R"({"doc":{"tracks":[{"clips":[{"properties":{"volume":1}}]}]}})", false},
    {R"({"doc":{"tracks":[{"clips":[{"customizeAttrs":null}]}]}})", false},
    {R"({"doc":"text"})", false},
    {R"({"doc":{"tracks":[{"clips":[{"id":"a"}]}]})", false},
    {R"({"unknown":[1,2})", false},
};

class SceneText : public testing::TestWithParam<Case> {};

TEST_P(SceneText, ReadWithoutATreeItGivesWhatTheTreeGives)
{
    const Case& given = GetParam();
    const std::optional<SceneData> tree = ThroughTree(given.text);
    const std::optional<SceneData> quick = SceneJson::QuickRead<SceneData>(given.text);
    // Checked in both directions: a quick reader that begins to refuse a text marked true fails
    // here, even though the tree could still read it.
    ASSERT_EQ(quick.has_value(), given.quick);
    if (quick) {
        ASSERT_TRUE(tree.has_value());
        EXPECT_EQ(Written(*quick), Written(*tree));
    }
    // However it is read, a draft opens exactly when the tree can be read, and holds more than a bare null.
    EXPECT_EQ(SceneJson::SceneFromText(given.text).has_value(), tree.has_value() && given.text != "null");
}

// Tests are named by the position of their row, counted from 0, so inserting a row in the middle
// renames those after it.
INSTANTIATE_TEST_SUITE_P(Texts, SceneText, testing::ValuesIn(kCases));

/// Whether the text is read as the tree reads it, or left to the tree.
void ExpectReadAsTheTree(std::string_view text)
{
    const std::optional<SceneData> tree = ThroughTree(text);
    // A refusal by the quick reader passes here, since the tree may then take over. Callers that
    // need the quick path to be taken must check that themselves.
    if (const std::optional<SceneData> quick = SceneJson::QuickRead<SceneData>(text)) {
        ASSERT_TRUE(tree.has_value());
        EXPECT_EQ(Written(*quick), Written(*tree));
    }
    // No exception is made for a bare null, so that text must not be passed in. A failed assertion
    // above leaves only this helper; the caller's loop goes on.
    EXPECT_EQ(SceneJson::SceneFromText(text).has_value(), tree.has_value());
}

TEST(SceneTextCut, ADraftCutAtAnyByteIsReadAsTheTreeReadsIt)
{
    SceneData scene;
    scene.global_settings = {.version = "20260911", .user = "用户 \"q\"", .projectDir_path = "/草稿/a\\b"};
    scene.ui_settings.play_window = {.height = 720, .width = 1280, .scale = 0.75};
    // The reference points into the vector of tracks and would dangle if another track were added
    // while it is in use.
    TrackData& track = scene.doc.tracks.emplace_back(TrackData{.index = 1, .type = 4, .enableAudio = false});
    track.clips.push_back({.id = "c1",
                           .type = 4,
                           .duration = 2500,
                           .trackPos = -3,
                           .customizeAttrs = {{"a", "bool"}},
                           .properties = {{"text", "第一行\n\t😀"}, {"font_size", "12.5"}}});
    track.clips.emplace_back();
    track.transitions.push_back({.secClipIndex = 1, .timeLength = 500, .transitionName = "擦除"});
    scene.medias.push_back({.id = "-1", .filepath = "/媒体/a.mp4", .duration = 40});
    const std::string text = Written(scene);
    // Without this the loop could pass with the quick reader refusing every text, as the helper
    // accepts refusals.
    ASSERT_TRUE(SceneJson::QuickRead<SceneData>(text).has_value());
    for (std::size_t length = 0; length <= text.size(); ++length) {
        SCOPED_TRACE(text.substr(0, length));
        // The view ends at the cut, but the bytes after it are still there in the full text, so a
        // reader must go by the length and not by a terminator. Cuts also fall inside multi-byte
        // characters, escapes and numbers.
        ExpectReadAsTheTree(std::string_view(text).substr(0, length));
    }
}

TEST(SceneTextRun, EveryKindOfByteIsSeenWhereverItFallsInALongText)
{
    // Plain text is taken over several bytes at a time: whatever ends a run must be seen at every place in it, over
    // two runs of sixteen.
    const std::string_view inserts[] = {
        "\\n",  "\\\"", "\\u00e9",  "\xC3\xA9", "\xE4\xB8\xAD", "\x01",         "\x1F",         "\x7F",        " ",
        "\xFF", "\xC3", "\xE4\xB8", "\x80",     "\xE0\x9F\xBF", "\xED\xA0\x80", "\xEF\xBF\xBF", "\xE4\xC0\x80"};
    for (const std::string_view insert : inserts) {
        // The filler always adds up to 35 bytes, so only the place of the insert changes. With 15
        // bytes before it, a three-byte character takes bytes 15 to 17 of the value and lies
        // across the sixteen-byte mark.
        for (std::size_t before = 0; before <= kRunBytes; ++before) {
            const std::string user =
                std::string(before, 'a') + std::string(insert) + std::string(kRunBytes - before, 'b');
            const std::string text = R"({"global_settings":{"user":")" + user + R"("}})";
            SCOPED_TRACE(text);
            ExpectReadAsTheTree(text);
            // Stricter than the helper: here the quick reader must accept exactly the texts the
            // tree accepts, so handing a valid one over to the tree is a failure too.
            EXPECT_EQ(SceneJson::QuickRead<SceneData>(text).has_value(), ThroughTree(text).has_value());
        }
    }
}

TEST(SceneTextCut, DeepNestingIsReadWithoutExhaustingTheStack)
{
    constexpr std::size_t kDepth = 100'000;
    const std::string arrays = std::string(kDepth, '[') + std::string(kDepth, ']');
    std::string objects;
    for (std::size_t level = 0; level < kDepth; ++level)
        objects += R"({"a":)";
    objects += "1" + std::string(kDepth, '}');
    // Covers nesting under an unknown key, as arrays and as objects, nesting where an object is
    // expected, and arrays cut off at their deepest point. Running out of stack would end the
    // whole test program rather than fail one expectation.
    for (const std::string& text : {R"({"unknown":)" + arrays + "}", R"({"unknown":)" + objects + "}",
                                    R"({"doc":)" + arrays + "}", R"({"unknown":)" + arrays.substr(0, kDepth)})
        ExpectReadAsTheTree(text);
    // Confirms that the quick reader itself gets through the nesting, which the helper does not
    // demand.
    EXPECT_TRUE(SceneJson::QuickRead<SceneData>(R"({"unknown":)" + arrays + "}").has_value());
}

TEST(SceneTextRun, AClipListIsSteppedOverWhateverItsTextsHoldWhereverItFalls)
{
    // The list is stepped over by its brackets and quotes, sixty-four bytes at a time, before the track's type is read:
    // whatever it holds must be seen at every place of such a block, and where a block ends.
    constexpr std::size_t kBlockBytes = 2 * 64 + 8;
    const std::string_view inserts[] = {
        "]", "}", "[", "{", "\\\"", "\\\\", "\\\\\\\"", "\\u005d", "\xE4\xB8\xAD", "\\\\]", "\\\"}]\\\""};
    for (const std::string_view insert : inserts) {
        // At the last step no filler follows, so the insert stands right before the closing quote.
        // An insert ending in two backslashes and a bracket, or in an escaped quote, then tests
        // that an even run of backslashes leaves the next character plain and an odd run escapes
        // it.
        for (std::size_t before = 0; before <= kBlockBytes; ++before) {
            const std::string value =
                std::string(before, 'a') + std::string(insert) + std::string(kBlockBytes - before, 'b');
            const std::string text = R"({"doc":{"tracks":[{"clips":[{"properties":{"text":")" + value +
                                     R"("}},{"id":")" + value + R"("}],"type":4,"index":3}]}})";
            SCOPED_TRACE(text);
            const std::optional<SceneData> tree = ThroughTree(text);
            ASSERT_TRUE(tree.has_value());
            const std::optional<SceneJson::SceneOutline> outline = SceneJson::QuickOutline(text);
            ASSERT_TRUE(outline.has_value());
            // Both values stand after the clip list in the text, so they come out right only if
            // the list was left at its true end.
            EXPECT_EQ(outline->scene.doc.tracks.at(0).type, 4);
            EXPECT_EQ(outline->scene.doc.tracks.at(0).index, 3);
            SceneJson::OutlineClipRecords read(*outline);
            for (const ClipData& expected : tree->doc.tracks.at(0).clips) {
                const ClipData* record = read.Next(0);
                ASSERT_NE(record, nullptr);
                EXPECT_EQ(*record, expected);
            }
            // A null pointer alone does not tell the end of the list from an error, hence the
            // check of Failed after it.
            EXPECT_EQ(read.Next(0), nullptr);
            EXPECT_FALSE(read.Failed());
        }
    }
}

TEST(SceneTextRecords, EachRecordReadIntoTheOneBeforeIsWhatTheTreeReads)
{
    // One list, so that each record is read into the memory of the one before, whose keys it shares in part.
    const std::string records[] = {
        R"({"id":"a name too long to be kept inside the text itself","properties":{"a":"1","b":"2","c":"3"}})",
        R"({"properties":{"b":"a value too long to be kept inside the text itself","d":"4"},"type":4})",
        R"({"properties":{"d":"5","a":"6"}})",
        R"({"properties":{"a":"1","a":"2","e":"3"},"media_label":"x"})",
        R"({})",
        R"(null)",
        R"({"customizeAttrs":{"k":"bool"},"properties":{"z":"1"}})",
        R"({"properties":{"a":"1","c":"2","b":"3"},"customizeAttrs":{}})",
        R"({"properties":{"a":"1"},"properties":{"b":"2"}})",
        R"({"properties":{"b":"2","c":"3","a":"0"}})",
    };
    std::string list = "[";
    // The list starts as one bracket, so its size exceeds 1 only once a record is in it, which
    // keeps a comma from the front.
    for (const std::string& record : records)
        list += (list.size() > 1 ? "," : "") + record;
    list += "]";
    const std::string text = R"({"doc":{"tracks":[{"clips":)" + list + "}]}}";

    const std::optional<SceneData> tree = ThroughTree(text);
    ASSERT_TRUE(tree.has_value());
    const std::optional<SceneJson::SceneOutline> outline = SceneJson::QuickOutline(text);
    ASSERT_TRUE(outline.has_value());
    SceneJson::OutlineClipRecords read(*outline);
    // Each record must be compared before the next call, which reuses its memory. Leftovers would
    // show up here: the second record has no id, so the long one of the first must be gone, and
    // the third has no b, so that key must vanish. Where properties is repeated, only b with 2
    // remains, not a merge of both objects.
    for (const ClipData& expected : tree->doc.tracks.at(0).clips) {
        const ClipData* record = read.Next(0);
        ASSERT_NE(record, nullptr);
        // On a mismatch the record read is wrapped in a scene with one track, because Written
        // takes only whole scenes.
        EXPECT_EQ(*record, expected) << Written(SceneData{.doc = {.tracks = {{.clips = {*record}}}}});
    }
    EXPECT_EQ(read.Next(0), nullptr);
    EXPECT_FALSE(read.Failed());
}

} // namespace
