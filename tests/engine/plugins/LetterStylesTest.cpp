/*
 * Checks how the letter style registry sorts the JSON files of one folder into two name lists, and
 * how a single style file is parsed. The first test asks a registry built on a temporary folder;
 * the second calls the static LoadJson directly, so it needs no registry.
 */
#include "PluginFixtures.h"

#include "plugins/U7DecoratedLetterPluginManager.h"

#include <gmock/gmock.h>

using testing::ElementsAre;
using testing::FieldsAre;

namespace {

TEST(LetterStyles, NameDecidesTheTypeAndTheLastFileOfANameWins)
{
    ProgramFolder folder;
    // In plain byte order "B.json" would come before "a.json" and a.json would win the name
    // "neon", so the B.json expected below shows an order that ignores case. A lower-case first
    // letter makes a Decorated style, an upper-case one a Bubble. F.JSON and the file in the
    // subfolder are not picked up.
    for (const auto& [file, name] : {std::pair{"a.json", "neon"},
                                     {"B.json", "neon"},
                                     {"c.json", "Kite"},
                                     {"d.json", "dusk"},
                                     {"e.json", "Dream"},
                                     {"F.JSON", "loud"},
                                     {"sub/g.json", "deep"}})
        folder.Add(QString("decorated_letter_plugins/") + file,
                   QString(R"({"name": "%1", "name-cn": "%2"})").arg(name, file).toUtf8());
    folder.Add("decorated_letter_plugins/neon.png");
    const U7DecoratedLetterPluginManager registry(folder.Path());

    EXPECT_THAT(registry.GetPluginList(DecoratedLetterType::Decorated), ElementsAre("dusk", "neon"));
    EXPECT_THAT(registry.GetPluginList(DecoratedLetterType::Bubble), ElementsAre("Dream", "Kite"));
    EXPECT_EQ(registry.GetPluginDesc("neon").nameCn, "B.json");
    // The picture is found by the style's name beside its JSON file; a style without one gives an
    // empty string.
    EXPECT_EQ(registry.GetPluginImage("neon"), folder.Path("decorated_letter_plugins/neon.png"));
    EXPECT_EQ(registry.GetPluginImage("dusk"), "");
    EXPECT_EQ(registry.GetPluginDesc("loud").name, "");
}

TEST(LetterStyles, ValuesOfTheWrongTypeCountAsMissing)
{
    ProgramFolder folder;
    folder.Add("style.json", R"({"name": "s", "width": 36.5, "char_distance": 4.0, "bold": 1, "italic": true,
        "color": "#80ff0000", "outline": [{"color": "teal", "width": 3}, 7],
        "bloom": {"blur": 12, "style": 2}, "enable_frontground": true, "frontground": {"source": "2"},
        "background": {"color": "nothing", "texture": "t.png", "video": "v.mp4", "video_luma_alpha": true,
            "video_play_mode": 1, "alpha": 2, "radius": 3, "width": 4, "height": 5, "offset_x": 6, "offset_y": 7,
            "tile_type": 8}})");
    const auto style = U7DecoratedLetterPluginManager::LoadJson(folder.Path("style.json"));

    // A fractional 36.5 does not fit the integer size and becomes 0, while 4.0 counts as 4. The
    // number 1 is no boolean, so bold stays false.
    EXPECT_THAT(std::tie(style.fontSize, style.charDistance, style.bold, style.italic), FieldsAre(0, 4, false, true));
    // Eight hex digits put alpha first: 0x80 is 128.
    EXPECT_EQ(style.color, QColor(255, 0, 0, 128));
    // An entry that is no object still takes its place in the list, with an invalid colour and
    // width 0.
    EXPECT_THAT(style.outlines, ElementsAre(FieldsAre(QColor(0, 128, 128), 3), FieldsAre(QColor(), 0)));
    EXPECT_THAT(std::tie(style.bloomRange, style.bloomRayStyle), FieldsAre(12, 0));
    // The numbers 1 to 8 differ so that two swapped members would show. No member in the JSON
    // supplies the first false or the -1.
    EXPECT_THAT(style.background, FieldsAre(false, QColor(), "t.png", "v.mp4", true, 1, -1, 2, 3, 4, 5, 6, 7, 8));
    EXPECT_THAT(std::tie(style.frontground.enabled, style.frontground.source), FieldsAre(true, 0));
}

} // namespace
