/*
 * Pins down how loosely typed template values are read as numbers, flags and whole numbers, and
 * when a value counts as absent. A table drives the conversions, each tried on the member "v" of a
 * small object; plain tests cover member lookup and the parsing of whole texts.
 */
#include "plugins/kit/Manifest.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>

namespace {

struct Lenient {
    const char* value; ///< As a template file writes it.
    float number;      ///< With 7 when absent.
    bool flagIfOff;    ///< With off when absent,
    bool flagIfOn;     ///< and with on.
    std::optional<int> whole;
};

// A number works as a flag only if it is a whole one that fits an int: 0.5 and 4294967297 read as
// off, even when the default is on. Texts are trimmed, and as flags only true, false, 1 and 0 in
// any spelling shown here are understood; "yes" and "inf" leave the default. No text gives a whole
// number, not even "1".
const Lenient kValues[] = {
    {"2", 2, true, true, 2},
    {"-3.0", -3, true, true, -3},
    {"0", 0, false, false, 0},
    {"0.5", 0.5f, false, false, std::nullopt},
    {"1e10", 1e10f, false, false, std::nullopt},
    {"4294967297", 4294967297.0f, false, false, std::nullopt},
    {R"("1.5")", 1.5f, false, true, std::nullopt},
    {R"(" 2 ")", 2, false, true, std::nullopt},
    {R"("1")", 1, true, true, std::nullopt},
    {R"(" TRUE ")", 7, true, true, std::nullopt},
    {R"("false")", 7, false, false, std::nullopt},
    {R"("0")", 0, false, false, std::nullopt},
    {R"("yes")", 7, false, true, std::nullopt},
    {R"("inf")", 7, false, true, std::nullopt},
    {R"("")", 7, false, true, std::nullopt},
    {"true", 7, true, true, std::nullopt},
    {"false", 7, false, false, std::nullopt},
    {"null", 7, false, true, std::nullopt},
    {"[1]", 7, false, true, std::nullopt},
    {R"({"x":1})", 7, false, true, std::nullopt},
};

class LenientJson : public testing::TestWithParam<Lenient> {};

TEST_P(LenientJson, AValueIsReadAsTemplateFilesMeanIt)
{
    const Lenient& given = GetParam();
    // Kept in a variable because value may refer into it.
    const nlohmann::json object = nlohmann::json::parse(std::string(R"({"v":)") + given.value + "}");
    const nlohmann::json& value = Manifest::MemberIf(object, "v");
    EXPECT_EQ(Manifest::NumberOrText(value, 7), given.number);
    // Asked with both defaults, since a single one could not tell a value that was read from one
    // that was ignored.
    EXPECT_EQ(Manifest::FlagOrText(value, false), given.flagIfOff);
    EXPECT_EQ(Manifest::FlagOrText(value, true), given.flagIfOn);
    EXPECT_EQ(Manifest::IntIf(object, "v"), given.whole);
}

INSTANTIATE_TEST_SUITE_P(Values, LenientJson, testing::ValuesIn(kValues));

TEST(LenientJson, AMemberOfWhatIsNoObjectIsAbsent)
{
    // Looking up a key in a JSON value that is no object must give null here, not an exception.
    for (const char* text : {"[1]", "3", "null", R"({"w":1})"})
        EXPECT_TRUE(Manifest::MemberIf(nlohmann::json::parse(text), "v").is_null()) << text;
}

TEST(LenientJson, ATextIsReadWholeOrNotAtAll)
{
    EXPECT_EQ(Manifest::ParseText(R"({"segments":[]})"), nlohmann::json::parse(R"({"segments":[]})"));
    // Empty, followed by other text, cut short, and not valid UTF-8: each must give no value at
    // all, not the part that could be read.
    for (const char* text : {"", R"({"a":1} x)", R"({"a":)", "\xC0\x80"})
        EXPECT_FALSE(Manifest::ParseText(text).has_value()) << text;
}

} // namespace
