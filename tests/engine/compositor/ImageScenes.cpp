// One picture on the canvas: where it goes, its colours, its mask, and how it meets what lies below.
#include "Scenes.h"

namespace scenes {
namespace {

using test::FlatPicture;
using test::QuarteredPicture;
using test::Stage;

constexpr QRgb kGrey = qRgb(200, 200, 200);

// On a key that both maps hold, `first` wins, because merge leaves existing entries alone. Scenes
// therefore put their own values on the left and the defaults on the right: an angle of 90 + a
// default of 0 stays 90. Both maps are taken by value since merge moves entries out of `second`.
ParamMap operator+(ParamMap first, ParamMap second)
{
    first.merge(second);
    return first;
}

/// Unless it is moved, it spans 60..100 by 35..55.
auto Small(ParamMap parameters)
{
    // Captured by value, because the scene is drawn long after this function has returned.
    return [=](Stage& stage) { stage.Add(QuarteredPicture({40, 20}), parameters); };
}

// The picture has the size of the canvas and one colour, so a single pixel tells the result.
auto Filling(QRgb color, ParamMap parameters)
{
    return [=](Stage& stage) { stage.Add(FlatPicture(kCanvas, color), parameters); };
}

// What is added later lies on top, so `picture` covers `below`.
auto Over(QRgb below, QImage picture, ParamMap parameters = {})
{
    return [=](Stage& stage) {
        stage.Add(FlatPicture(kCanvas, below));
        stage.Add(picture, parameters);
    };
}

/// 40 by 20 out of a picture of 80 by 40.
auto Cropped(int x, ParamMap parameters = {})
{
    // The crop window is as large as the drawn picture, so one source pixel is one canvas pixel.
    // The quarters meet at 40, 20 in the source; with x = 30 that is 10, 15 into the window and
    // lands on the canvas at 70, 50. The caller's entries win over the ones here.
    parameters = parameters + ParamMap{{"crop_enabled", "1"},  {"crop_image_w", "80"},
                                       {"crop_image_h", "40"}, {"crop_x", std::to_string(x)},
                                       {"crop_y", "5"},        {"crop_w", "40"},
                                       {"crop_h", "20"},       {"image_width", "40"},
                                       {"image_height", "20"}};
    return [=](Stage& stage) { stage.Add(QuarteredPicture({80, 40}), parameters); };
}

// The expected pixels sit on both sides of an edge, so a shift by a single pixel fails. The canvas
// is 160 by 90 and pictures are centred on it.
std::vector<Scene> Placements()
{
    const ParamMap mirror = {{"is_morror", "1"}};
    // image_origin_y points up: 15 moves the top edge from 35 to 20. Mirroring comes after the
    // crop, which takes the quarters' border from 70 to 90. With crop_r or crop_s the whole
    // picture is turned or enlarged about its centre before the window is cut. The 80 by 40
    // picture on its side is only 40 wide, from 20 to 60, so a window from 10 starts with 10 empty
    // columns, seen as black at 68 and picture at 72.
    return {
        {"Empty", [](Stage&) {}, {{0, 0, kBlack}, {159, 89, kBlack}}},
        {"Moved",
         Small({{"image_origin_x", "30"}, {"image_origin_y", "15"}}),
         {{90, 20, kTL},
          {129, 20, kTR},
          {90, 39, kBL},
          {129, 39, kBR},
          {89, 20, kBlack},
          {90, 19, kBlack},
          {130, 39, kBlack},
          {129, 40, kBlack}}},
        {"Scaled",
         Small({{"scale_same_ratio", "0"}, {"image_scale_x", "2"}, {"image_scale_y", "0.5"}}),
         {{40, 40, kTL}, {119, 49, kBR}, {39, 40, kBlack}, {119, 50, kBlack}}},
        {"TurnedCounterClockwise",
         Small({{"image_rotation", "90"}}),
         {{70, 25, kTR}, {89, 25, kBR}, {70, 64, kTL}, {69, 45, kBlack}, {80, 24, kBlack}}},
        {"Mirrored", Small(mirror), {{60, 35, kTR}, {99, 54, kBL}}},
        {"Cropped", Cropped(30), {{60, 35, kTL}, {69, 49, kTL}, {70, 49, kTR}, {69, 50, kBL}, {99, 54, kBR}}},
        {"CroppedAndMirrored", Cropped(30, mirror), {{89, 49, kTR}, {90, 49, kTL}, {90, 50, kBL}}},
        {"CroppedAfterAClockwiseTurn",
         Cropped(10, {{"crop_r", "90"}}),
         {{68, 40, kBlack}, {72, 40, kBL}, {92, 40, kTL}, {72, 53, kBR}, {92, 53, kTR}}},
        {"CroppedAfterAZoom", Cropped(-30, {{"crop_s", "1.5"}}), {{68, 40, kBlack}, {72, 40, kTL}}},
        {"LostMedia",
         [](Stage& stage) {
             // There is no picture to measure, so the size comes from the parameters, and a flat
             // dark red fills the place: 80 by 40 centred is 40 to 119 by 25 to 64.
             stage.Add({ResourceType::Decal, "/nowhere.png", "lost"}, {{"image_width", "80"}, {"image_height", "40"}});
         },
         {{40, 25, qRgb(110, 26, 26)}, {119, 64, qRgb(110, 26, 26)}, {39, 25, kBlack}}},
        {"Template",
         [](Stage& stage) {
             // The inner picture moves into the top left quarter of its 80 by 40 canvas, and the
             // template starts at 50, 25 on the outer one, so the picture covers 50 to 89 by 25 to
             // 44. The rest of the inner canvas is opaque black: 100, 55 doesn't show the grey
             // below.
             Stage inner({80, 40});
             inner.Add(QuarteredPicture({40, 20}), {{"image_origin_x", "-20"}, {"image_origin_y", "10"}});
             stage.Add(FlatPicture(kCanvas, kGrey));
             stage.AddTemplate(
                 inner,
                 {{"image_width", "80"}, {"image_height", "40"}, {"image_origin_x", "10"}, {"image_origin_y", "0"}});
         },
         {{50, 25, kTL}, {89, 44, kBR}, {100, 55, kBlack}, {49, 25, kGrey}}},
    };
}

/// A flat picture over white, with the colour key on.
auto Keyed(QRgb color, ParamMap key)
{
    // Whatever the key takes away shows as white, and what it leaves keeps its colour. An alpha of
    // 255 turns the key on; without a colour in `key` it stays black.
    return Over(kWhite, FlatPicture(kCanvas, color), key + ParamMap{{"filter_color_alpha", "255"}});
}

Scene Graded(std::string name, QRgb color, ParamMap parameters, QRgb result)
{
    return {std::move(name), Filling(color, std::move(parameters)), {{30, 20, result}}};
}

std::vector<Scene> Adjustments()
{
    constexpr QRgb dark = qRgb(60, 40, 20), middle = qRgb(180, 110, 60), light = qRgb(200, 170, 120),
                   pale = qRgb(240, 220, 200);
    // One setting serves three scenes, and the brightness of the colour decides which three
    // numbers take hold. The triples start with 240, 120 and 0, which act as hues: the dark colour
    // gains blue (20 to 47), the middle one green (110 to 125) and the pale one red (240 to 255).
    const ParamMap wheels = {{"adjust_wheel_enable", "1"},
                             {"adjust_wheel_param", "240, 80, 30, 120, 60, -20, 0, 100, -40"}};
    // A channel's curve must leave the other two channels as they were. The falling line inverts,
    // so the green of 110 becomes 255 - 110 = 145.
    const auto curve = [](const char* channel, const char* points) {
        return ParamMap{{"adjust_curve_enable", "1"}, {std::string("adjust_curve_") + channel, points}};
    };
    // A transparency of 0.75 leaves a quarter of the picture where the key matches, hence the mix
    // of 0.25 over white; the neighbouring quarter is out of its reach and stays whole.
    const ParamMap key = {{"filter_color_red", "190"},
                          {"filter_color_green", "50"},
                          {"filter_color_blue", "50"},
                          {"filter_color_alpha", "255"},
                          {"filter_color_transparent", "0.75"}};
    // Gives the three channels only; Keyed adds the alpha that switches the key on.
    const auto keyColour = [](int red, int green, int blue) {
        return ParamMap{{"filter_color_red", std::to_string(red)},
                        {"filter_color_green", std::to_string(green)},
                        {"filter_color_blue", std::to_string(blue)}};
    };
    const ParamMap white = keyColour(255, 255, 255), green = keyColour(0, 255, 0);
    return {
        Graded("Temperature", middle, {{"temperature", "-0.5"}}, qRgb(148, 119, 97)),
        Graded("Tint", middle, {{"tint", "0.4"}}, qRgb(197, 93, 106)),
        Graded("PureRedSurvivesTheWhiteBalance", qRgb(255, 0, 0), {{"tint", "0.001"}}, qRgb(255, 0, 1)),
        Graded("Saturation", middle, {{"saturation", "-0.3"}}, qRgb(144, 116, 96)),
        Graded("Light", middle, {{"light", "0.3"}}, qRgb(207, 150, 110)),
        Graded("Contrast", light, {{"contrast", "0.8"}}, qRgb(208, 182, 139)),
        Graded("HighLight", light, {{"highLight", "0.2"}, {"black", "1"}}, qRgb(215, 193, 156)),
        Graded("Shadow", middle, {{"shadow", "-0.2"}, {"white", "1"}}, qRgb(142, 87, 47)),
        Graded("White", pale, {{"white", "-0.2"}, {"shadow", "1"}}, qRgb(229, 194, 160)),
        Graded("Black", dark, {{"black", "0.2"}, {"highLight", "1"}}, qRgb(98, 65, 33)),
        Graded("ShadowWheel", dark, wheels, qRgb(43, 39, 47)),
        Graded("MidWheel", middle, wheels, qRgb(143, 125, 48)),
        Graded("HighWheel", pale, wheels, qRgb(255, 156, 136)),
        // Lightness 0.47 is looked up as 0.47 and halved.
        Graded("LumaCurve", middle, curve("luma", "0, 0, 1, 0.5"), qRgb(90, 55, 30)),
        Graded("RedCurve", middle, curve("r", "0, 1, 1, 0"), qRgb(77, 110, 60)),
        Graded("GreenCurve", middle, curve("g", "0, 1, 1, 0"), qRgb(180, 145, 60)),
        Graded("BlueCurve", middle, curve("b", "0, 1, 1, 0"), qRgb(180, 110, 196)),
        {"ColorKey", Over(kWhite, QuarteredPicture(kCanvas), key), {{10, 10, Mix(kWhite, kTL, 0.25)}, {150, 10, kTR}}},
        // The key colour starts black: switching the key on takes only what is near black.
        {"BlackKeyLeavesADarkGreen", Keyed(qRgb(0, 128, 0), {}), {{30, 20, qRgb(0, 128, 0)}}},
        {"BlackKeyTakesNearBlack", Keyed(qRgb(20, 30, 10), {}), {{30, 20, kWhite}}},
        {"WhiteKeyLeavesAPaleYellow", Keyed(qRgb(255, 255, 128), white), {{30, 20, qRgb(255, 255, 128)}}},
        {"GreenKeyTakesAShadeOfItsGreen", Keyed(qRgb(30, 220, 20), green), {{30, 20, kWhite}}},
        // A key picked from the lit part of a green screen takes its shadow at the strength that always took it.
        {"GreenKeyTakesTheShadowOfItsGreen", Keyed(qRgb(18, 102, 36), keyColour(30, 170, 60)), {{30, 20, kWhite}}},
    };
}

std::vector<Scene> HslBands()
{
    // The parameter needs 24 numbers in band order, and a shorter list is refused whole, so bands
    // that aren't named are filled with zeros. try_emplace returns the entry that is there or the
    // one it has just put in, which is why the map is taken by value.
    const auto bands = [](std::map<int, QString> shifts) {
        QStringList triples;
        for (int band = 0; band < 8; ++band)
            triples << shifts.try_emplace(band, "0, 0, 0").first->second;
        return ParamMap{{"adjust_hsl_enable", "1"}, {"adjust_hsl_param", triples.join(", ").toStdString()}};
    };
    // A colour near the middle of each band, and what the band makes of it.
    constexpr std::pair<QRgb, QRgb> colors[] = {
        {qRgb(204, 69, 51), qRgb(192, 158, 117)},  {qRgb(204, 184, 51), qRgb(170, 192, 117)},
        {qRgb(109, 204, 51), qRgb(117, 192, 120)}, {qRgb(51, 204, 108), qRgb(117, 192, 177)},
        {qRgb(51, 186, 204), qRgb(117, 151, 191)}, {qRgb(51, 71, 204), qRgb(139, 116, 192)},
        {qRgb(146, 51, 204), qRgb(192, 117, 188)}, {qRgb(204, 51, 147), qRgb(192, 117, 132)}};
    // This colour has a hue of about 25 degrees, between the 7 and 52 degrees of the first two
    // colours in the table, so both bands have a share in the result.
    std::vector scenes = {
        Graded("TwoBandsAddUp", qRgb(180, 110, 60), bands({{0, "60, 0, 0"}, {1, "0, -80, -100"}}), qRgb(104, 90, 64))};
    for (int band = 0; const auto& [color, result] : colors) {
        // The same shift goes to one band at a time, with a colour that belongs to it. Saturation
        // falls in all eight results: the distance between the highest and lowest channel drops
        // from 153 to about 75.
        scenes.push_back(Graded("Band" + std::to_string(band), color, bands({{band, "60, -40, 50"}}), result));
        ++band;
    }
    return scenes;
}

// Opacity is in percent, and higher is more opaque: with 80, a red of 200 over 70 gives 0.8 * 200
// + 0.2 * 70 = 174.
ParamMap Blended(int mode, int opacity)
{
    return {
        {"blend_enabled", "1"}, {"blend_mode", std::to_string(mode)}, {"blend_transparent", std::to_string(opacity)}};
}

std::vector<Scene> BlendModes()
{
    constexpr QRgb below = qRgb(70, 160, 230);
    // The place in this table is the blend mode's number, so a row that is moved or inserted
    // renumbers those after it. Multiply, at 10, gives a red of 200 * 70 / 255 = 55, and 58 after
    // mixing at 80 percent. The last row is a number without a mode and must come out like Normal.
    constexpr std::pair<const char*, QRgb> modes[] = {
        {"Normal", qRgb(174, 112, 78)},      {"Lighten", qRgb(174, 160, 230)}, {"Screen", qRgb(186, 190, 233)},
        {"Darken", qRgb(70, 112, 78)},       {"Overlay", qRgb(102, 144, 216)}, {"HardLight", qRgb(154, 132, 104)},
        {"SoftLight", qRgb(99, 150, 218)},   {"ColorBurn", qRgb(29, 42, 123)}, {"LinearBurn", qRgb(26, 36, 58)},
        {"ColorDodge", qRgb(218, 236, 250)}, {"Multiply", qRgb(58, 82, 75)},   {"Unknown", qRgb(174, 112, 78)}};
    const QImage halfWhite = FlatPicture({40, 20}, QColor(255, 255, 255, 128));
    // White at half alpha over white has to stay white in the second scene; a colour multiplied by
    // its alpha once too often would come out grey.
    std::vector<Scene> scenes = {
        {"HalfTransparent", Over(below, halfWhite), {{80, 45, Mix(below, kWhite, 0.5)}}},
        {"LayerKeepsStraightAlpha", Over(kWhite, halfWhite, Blended(0, 99)), {{80, 45, kWhite}}},
    };
    for (int mode = 0; const auto& [name, result] : modes) {
        // Moved up by 20, the picture covers rows 15 to 34, so the pixel at row 25 is blended and
        // the one at row 65 must be untouched.
        const ParamMap parameters = Blended(mode++, 80) + ParamMap{{"image_origin_x", "0"}, {"image_origin_y", "20"}};
        scenes.push_back({name,
                          Over(below, FlatPicture({40, 20}, qRgb(200, 100, 40)), parameters),
                          {{80, 25, result}, {80, 65, below}}});
    }
    // Each layer is blended where it lies alone: the second one's blend leaves the first one's as it was.
    scenes.push_back(
        {"TwoLayersApart",
         [=](Stage& stage) {
             const QImage picture = FlatPicture({40, 20}, qRgb(200, 100, 40));
             stage.Add(FlatPicture(kCanvas, below));
             // The two pictures cover rows 15 to 34 and 55 to 74, with bare background at 45
             // between them. Their modes are 0 and 10, so the results come from those places in
             // the table.
             stage.Add(picture, Blended(0, 80) + ParamMap{{"image_origin_x", "0"}, {"image_origin_y", "20"}});
             stage.Add(picture, Blended(10, 80) + ParamMap{{"image_origin_x", "0"}, {"image_origin_y", "-20"}});
         },
         {{80, 25, modes[0].second}, {80, 45, below}, {80, 65, modes[10].second}}});
    return scenes;
}

/// One pixel of the canvas is 12 of a shape's picture.
std::vector<Scene> Masks()
{
    // White shows where the mask lets the picture through and black where it cuts it off, since
    // nothing lies below.
    const auto masked = [](int type, ParamMap more = {}) {
        return Filling(kWhite, more + ParamMap{{"mask_type", std::to_string(type)}});
    };
    // Shapes are centred on the clip, and the square reaches about 36 pixels to each side. Unlike
    // image_origin_y, mask_y points down: 40, 20 takes the centre from 80, 45 to 120, 65, where
    // scales of 0.5 and 0.25 leave about 102 to 138 by 56 to 74. A turn of 90 is counterclockwise,
    // so the line that kept the upper half keeps the left one. In a 40 by 20 clip the circle
    // shrinks with the clip yet isn't stretched to its shape: it ends between 7 and 10 pixels left
    // of the centre.
    return {
        {"Line", masked(1), {{3, 44, kWhite}, {3, 45, kBlack}}},
        {"Band", masked(2), {{3, 8, kBlack}, {3, 10, kWhite}, {156, 80, kWhite}, {156, 82, kBlack}}},
        {"Circle", masked(3), {{114, 45, kWhite}, {117, 45, kBlack}, {80, 10, kWhite}, {110, 15, kBlack}}},
        {"Square", masked(4), {{114, 10, kWhite}, {117, 10, kBlack}, {114, 8, kBlack}}},
        {"Heart", masked(5), {{80, 10, kBlack}, {58, 10, kWhite}, {80, 75, kWhite}, {58, 75, kBlack}}},
        {"Star", masked(6), {{80, 16, kWhite}, {60, 20, kBlack}, {80, 78, kBlack}, {62, 74, kWhite}}},
        {"UnknownShape", masked(9), {{0, 0, kWhite}, {80, 80, kWhite}}},
        {"Inverted", masked(3, {{"mask_invert", "1"}}), {{114, 45, kBlack}, {117, 45, kWhite}}},
        {"MovedAndScaled",
         masked(4, {{"mask_x", "40"}, {"mask_y", "20"}, {"mask_s", "0.5"}, {"mask_s_height", "0.25"}}),
         {{103, 57, kWhite}, {136, 72, kWhite}, {101, 57, kBlack}, {136, 75, kBlack}}},
        {"Turned", masked(1, {{"mask_r", "90"}}), {{79, 80, kWhite}, {80, 10, kBlack}}},
        {"Feathered",
         masked(1, {{"mask_feather", "50"}}),
         {{80, 44, Mix(kBlack, kWhite, 0.517)}, {80, 34, Mix(kBlack, kWhite, 0.825)}}},
        {"FollowsItsClipAndStaysRound",
         Small({{"mask_type", "3"}, {"image_origin_x", "-40"}, {"image_origin_y", "0"}}),
         {{33, 44, kTL}, {30, 44, kBlack}, {40, 51, kBR}, {40, 54, kBlack}}},
    };
}

std::vector<Scene> Decorations()
{
    // The fill belongs to the upper picture and has to cover the grey below it, so a grey corner
    // would mean that it is missing.
    const auto fill = [](ParamMap more) {
        return Over(kGrey, QuarteredPicture({40, 40}), more + ParamMap{{"bg_fill_enabled", "1"}});
    };
    // These are defaults that a scene's own entries override. Half opaque black turns the grey of
    // 200 into 100, the `shaded` colour below.
    const auto shadow = [](QImage picture, ParamMap more) {
        return Over(kGrey, std::move(picture),
                    more + ParamMap{{"drop_shadow_enabled", "1"},
                                    {"drop_shadow_angle", "0"},
                                    {"drop_shadow_distance", "50"},
                                    {"drop_shadow_blur", "0"},
                                    {"drop_shadow_opacity", "50"},
                                    {"drop_shadow_color", "0|0|0|255"}});
    };
    constexpr QRgb shaded = qRgb(100, 100, 100);
    const QImage white = FlatPicture({40, 20}, kWhite);
    // Only its left half is there.
    const QImage half = FlatPicture({20, 20}, kWhite).copy(0, 0, 40, 20);
    // The shadow's distance grows with the picture: 50 shifts it by 10 pixels at 40 by 20 and by
    // about 20 at 40 by 40. An angle of 0 points right and 90 up. The inner shadow is moved the
    // same way but drawn only inside the shape, so it starts at 70 and stops at 100. The shadow
    // follows what is really drawn: after mirroring, the filled half lies at 80 to 100 and its
    // shadow ends at 110, and a line mask leaves no shadow in the lower half.
    return {
        {"ColorFill",
         fill({{"bg_fill_type", "1"}, {"bg_fill_color", "#204060"}}),
         {{0, 0, qRgb(32, 64, 96)}, {61, 26, kTL}}},
        {"EnlargedFill",
         fill({{"bg_fill_blur_level", "0"}}),
         {{0, 0, kTL}, {159, 0, kTR}, {0, 89, kBL}, {61, 26, kTL}}},
        {"BlurredFill",
         Over(kGrey, QuarteredPicture({160, 160}),
              {{"bg_fill_enabled", "1"}, {"image_scale_x", "0.1"}, {"image_scale_y", "0.1"}}),
         {{0, 0, kTL}, {159, 89, kBR}, {80, 2, Mix(kTL, kTR, 0.525)}}},
        {"OuterShadow",
         shadow(white, {{"drop_shadow_angle", "90"}}),
         {{80, 24, kGrey}, {80, 25, shaded}, {80, 35, kWhite}, {80, 55, kGrey}}},
        {"InnerShadow",
         shadow(white, {{"drop_shadow_kind", "1"}}),
         {{69, 45, kWhite}, {70, 45, qRgb(127, 127, 127)}, {100, 45, kGrey}}},
        {"ShadowOfAMirroredShape", shadow(half, {{"is_morror", "1"}}), {{75, 45, kGrey}, {105, 45, shaded}}},
        {"ShadowOfAMask", shadow(white, {{"mask_type", "1"}}), {{105, 40, shaded}, {105, 50, kGrey}}},
        {"BlurredShadow",
         shadow(FlatPicture({40, 40}, kWhite),
                {{"drop_shadow_blur", "12"}, {"drop_shadow_opacity", "100"}, {"drop_shadow_color", "255|0|0|255"}}),
         {{120, 45, Mix(kGrey, qRgb(255, 0, 0), 0.459)}, {135, 45, kGrey}}},
    };
}

/// A picture over the whole canvas hides what lies below only where it is opaque and drawn as it is.
std::vector<Scene> Stacks()
{
    // The quarters below tell from a corner pixel whether the lower layer was drawn; had it been
    // left out, the corner would not show its quarter's colour.
    const auto overQuarters = [](QImage cover, ParamMap parameters) {
        return [=](Stage& stage) {
            stage.Add(QuarteredPicture(kCanvas));
            stage.Add(cover, parameters);
        };
    };
    const QImage grey = FlatPicture(kCanvas, kGrey);
    // Apart from the first, each scene has one reason why a canvas-sized cover doesn't hide
    // everything: alpha in the picture, opacity, a mask, scale or rotation. At a scale of 0.9 the
    // cover is 144 by 81, which leaves about 8 columns free on each side, and a turn by 10 degrees
    // uncovers the corners.
    return {
        {"AnOpaqueCoverHidesAll",
         [=](Stage& stage) {
             stage.Add(QuarteredPicture(kCanvas));
             stage.Add(FlatPicture(kCanvas, kWhite), {{"mask_type", "3"}});
             stage.Add(grey);
         },
         {{0, 0, kGrey}, {80, 45, kGrey}, {159, 89, kGrey}}},
        {"UnderAHalfTransparentCover",
         overQuarters(FlatPicture(kCanvas, QColor(255, 255, 255, 128)), {}),
         {{10, 10, Mix(kTL, kWhite, 0.5)}, {150, 80, Mix(kBR, kWhite, 0.5)}}},
        {"UnderACoverAtPartOpacity", overQuarters(grey, Blended(0, 50)), {{10, 10, Mix(kTL, kGrey, 0.5)}}},
        {"UnderAMaskedCover", overQuarters(grey, {{"mask_type", "3"}}), {{0, 0, kTL}, {80, 45, kGrey}}},
        {"UnderAShrunkCover",
         overQuarters(grey, {{"image_scale_x", "0.9"}, {"image_scale_y", "0.9"}}),
         {{1, 1, kTL}, {158, 88, kBR}, {80, 45, kGrey}}},
        {"UnderATurnedCover", overQuarters(grey, {{"image_rotation", "10"}}), {{1, 1, kTL}, {80, 45, kGrey}}},
    };
}

} // namespace

// The functions above are local to their unnamed namespace, so these lines are what puts their
// scenes to use; a new list needs a line of its own.
DRAW_SCENES(Placement, Placements());
DRAW_SCENES(Adjustment, Adjustments());
DRAW_SCENES(Hsl, HslBands());
DRAW_SCENES(Blend, BlendModes());
DRAW_SCENES(Mask, Masks());
DRAW_SCENES(Decoration, Decorations());
DRAW_SCENES(Stack, Stacks());

} // namespace scenes
