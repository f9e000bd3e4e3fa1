// Filters, effects, transitions and animations. The plug-ins are tiny ones of the test's own.
#include "Scenes.h"

#include "PlatformPaths.h"
#include "clipmodel/U7Track.h"
#include "plugins/U7ClipAnimPluginManager.h"
#include "plugins/U7EffectLocalPluginManager.h"
#include "plugins/U7EffectPluginManager.h"
#include "plugins/U7LutFilterManager.h"
#include "plugins/U7Transition.h"
#include "plugins/U7TransitionPluginManager.h"
#include "support/Sandbox.h"

#include <QPainter>

namespace scenes {
namespace {

using test::FlatPicture;
using test::QuarteredPicture;
using test::Stage;

// Supplies the scenes of five suites: a name, a function that fills a Stage, the pixels to probe
// with their expected colours and, where it matters, a time in milliseconds and other colours for
// Direct3D 11. Helpers such as Applied and Joined return the fill function, which runs later, once
// a Stage exists. WithPlugins wraps those functions so that the plug-in managers read the test's
// own files first and go back to the program's folder when the Stage dies.
constexpr QRgb kBrown = qRgb(180, 110, 60);
constexpr QRgb kTeal = qRgb(0, 120, 120);

// Each pair is a path below the plug-in folder and the text of that file. Dim multiplies by level
// and Time; its last factor is 1 at a width of 160. Some entries cannot work: the shaders holding
// nonsense do not compile, missing.glsl is not written, and Bare gets no picture. The table of
// Cube holds the inverse of each corner, red running fastest, so its first row turns black into
// white.
constexpr std::pair<const char*, const char*> kPluginFiles[] = {
    {"effect_plugin/a/dim/dim.json", R"({"name": "Dim", "ps-shader": "dim.glsl",
        "params": [{"name": "gain", "shaderName": "level", "type": "float", "defaultVal": 1}]})"},
    {"effect_plugin/a/dim/dim.glsl", R"(uniform float level; void main() {
        FragColor = vec4(texture(texture1, TexCoord).rgb * level * Time * iResolution.x / 160.0, 1); })"},
    {"effect_plugin/a/two/two.json", R"({"name": "Two",
        "passes": ["invert.glsl", "missing.glsl", {"ps-shader": "halves.glsl", "in0": "prev", "in1": "source"}]})"},
    {"effect_plugin/a/two/invert.glsl", "void main() { FragColor = vec4(1.0 - texture(texture1, TexCoord).rgb, 1); }"},
    {"effect_plugin/a/two/halves.glsl",
     "void main() { FragColor = TexCoord.x < 0.5 ? texture(texture1, TexCoord) : texture(texture2, TexCoord); }"},
    {"effect_plugin/a/broken/broken.json", R"({"name": "Broken", "ps-shader": "broken.glsl"})"},
    {"effect_plugin/a/broken/broken.glsl", "nonsense"},
    {"effect_tex_plugin/a/veil/veil.json", R"({"name": "Veil", "ps-shader": "veil.glsl", "textures": ["veil.png"]})"},
    {"effect_tex_plugin/a/veil/veil.glsl", R"(void main() { vec4 veil = SampleEffectMap(texture2, TexCoord);
        FragColor = mix(texture(texture1, TexCoord), veil, veil.a); })"},

    {"transition_plugin/a/push/push.json", R"({"name": "Push", "shader": "push.glsl",
        "params": [{"name": "rate", "shaderName": "rate", "type": "float", "defaultVal": 2}]})"},
    {"transition_plugin/a/push/push.glsl", R"(uniform float rate;
        vec4 transition(vec2 uv) { return uv.y < progress * rate ? getToColor(uv) : getFromColor(uv); })"},
    {"transition_plugin/a/chain/chain.json", R"({"name": "Chain", "shader": "first.glsl",
        "passes": ["first.glsl", "first.glsl", {"shader": "halves.glsl", "in0": "prev", "in1": "to"}]})"},
    {"transition_plugin/a/chain/first.glsl", "vec4 transition(vec2 uv) { return getFromColor(uv); }"},
    {"transition_plugin/a/chain/halves.glsl",
     "vec4 transition(vec2 uv) { return uv.x < 0.5 ? getFromColor(uv) : getToColor(uv); }"},
    {"transition_plugin/a/reveal/reveal.json", R"({"name": "Reveal", "shader": "reveal.glsl", "sequence": true,
        "textures": ["none.png", "corner.png", "none.png"]})"},
    {"transition_plugin/a/reveal/reveal.glsl",
     "vec4 transition(vec2 uv) { return mix(getFromColor(uv), getToColor(uv), SampleTexture(texture3, uv).a); }"},
    {"transition_plugin/a/broken/broken.json", R"({"name": "Broken", "shader": "broken.glsl"})"},
    {"transition_plugin/a/broken/broken.glsl", "nonsense"},

    {"clip_anim_plugin/in/fade_in.json", R"({"name": "fade_in", "shader": "fade_in.glsl"})"},
    {"clip_anim_plugin/in/fade_in.glsl",
     "vec4 clipAnim(vec2 uv) { return getFromColor(uv) * vec4(1, 1, 1, progress); }"},
    {"clip_anim_plugin/in/wipe.json", R"({"name": "wipe", "shader": "wipe.glsl"})"},
    {"clip_anim_plugin/in/wipe.glsl",
     "vec4 clipAnim(vec2 uv) { return uv.y < progress ? getFromColor(uv) : vec4(0); }"},
    {"clip_anim_plugin/in/ramp.json",
     R"({"name": "ramp", "shader": "ramp.glsl", "ease": "linear", "opacity": {"from": 0, "to": 1}})"},
    {"clip_anim_plugin/in/ramp.glsl", "vec4 clipAnim(vec2 uv) { return getFromColor(uv); }"},
    {"clip_anim_plugin/in/broken.json", R"({"name": "broken", "shader": "broken.glsl"})"},
    {"clip_anim_plugin/in/broken.glsl", "nonsense"},

    {"lut_filter/a/cube/lut.json", R"({"name": "Cube", "type": "cube3d"})"},
    {"lut_filter/a/cube/filter.cube", "LUT_3D_SIZE 2\n1 1 1\n0 1 1\n1 0 1\n0 0 1\n1 1 0\n0 1 0\n1 0 0\n0 0 0\n"},
    {"lut_filter/a/strip/lut.json", R"({"name": "Strip", "type": "strip2d"})"},
    {"lut_filter/a/skin/lut.json", R"({"name": "Skin", "type": "skin_bg"})"},
    {"lut_filter/a/face/lut.json", R"({"name": "Face", "type": "skin_bg",
        "lutBg": "../skin/filter_bg.png", "lutSkin": "../skin/filter_skin.png"})"},
    {"lut_filter/a/bare/lut.json", R"({"name": "Bare", "type": "strip2d"})"},
};

void WritePlugins()
{
    const auto path = [](const QString& name) { return test::ScratchPath("plugins/" + name); };
    for (const auto& [name, text] : kPluginFiles)
        test::WriteFile(path(name), text);
    QuarteredPicture(kCanvas).save(path("effect_tex_plugin/a/veil/veil.png"));
    // The whole table is teal, so whatever colour is looked up, the result moves towards teal by
    // the intensity alone.
    FlatPicture({512, 512}, kTeal).save(path("lut_filter/a/strip/filter.png"));
    FlatPicture({512, 512}, kTeal).save(path("lut_filter/a/skin/filter_bg.png"));
    FlatPicture({512, 512}, kWhite).save(path("lut_filter/a/skin/filter_skin.png"));

    QImage mask(kCanvas, QImage::Format_ARGB32);
    mask.fill(Qt::transparent);
    // Saved before the rectangle is painted, because the same image then becomes corner.png.
    mask.save(path("transition_plugin/a/reveal/none.png"));
    // The temporary painter ends with the statement, so the picture is complete when it is saved.
    QPainter(&mask).fillRect(0, 0, 80, 45, Qt::white);
    mask.save(path("transition_plugin/a/reveal/corner.png"));
    mask.save(path("lut_filter/a/face/facemask.png"));
}

void OpenPlugins(const QString& folder)
{
    U7EffectLocalPluginManager::OpenInstance(folder);
    U7EffectPluginManager::OpenInstance(folder);
    U7TransitionPluginManager::OpenInstance(folder);
    U7ClipAnimPluginManager::OpenInstance(folder);
    U7LutFilterManager::OpenInstance(folder);
}

/// They stand in for the shipped plug-ins for as long as the stage lives.
std::vector<Scene> WithPlugins(std::vector<Scene> scenes)
{
    for (Scene& scene : scenes) {
        // The capture copies the old function before the assignment replaces it, so the wrapper
        // calls the scene's own build and not itself.
        scene.build = [build = scene.build](Stage& stage) {
            // The files must exist before the managers open the folder, and both must happen
            // before build names a plug-in.
            WritePlugins();
            OpenPlugins(test::ScratchPath("plugins"));
            // Tied to the stage's end, this also runs when a probe fails. Without it later scenes
            // that use the shipped plug-ins, such as BuiltinEffects, would look them up in the
            // scratch folder.
            QObject::connect(&stage, &QObject::destroyed, [] { OpenPlugins(platform::ProgramFolder()); });
            build(stage);
        };
    }
    return scenes;
}

auto Applied(QImage picture, ResourceType type, ResourceSubType subType, QString name, ParamMap parameters)
{
    // Captures by value, since the function runs after Applied has returned and its arguments are
    // gone.
    return [=](Stage& stage) {
        stage.Add(picture);
        stage.Add({type, name, name, subType}, parameters);
    };
}

std::vector<Scene> Filters()
{
    const auto builtin = [](const char* name, const char* intensity, QRgb result) {
        const auto build = [=](Stage& stage) {
            // Centred, a strip 40 high would miss the probes at y 10, so the origin moves it to
            // the top.
            stage.Add(FlatPicture({160, 40}, kBrown), {{"image_origin_x", "0"}, {"image_origin_y", "25"}});
            stage.Add({ResourceType::Filter, name, name}, {{"intensity", intensity}});
            // Added after the filter and expected to stay teal: a filter reaches only what was
            // added before it.
            stage.Add(FlatPicture({40, 40}, kTeal), {{"image_origin_x", "0"}, {"image_origin_y", "25"}});
        };
        return Scene{name, build, {{10, 10, result}, {80, 10, kTeal}}};
    };
    // These filters count their intensity up to 100, where the built-in ones above count to 1:
    // Strip at 25 gives a Mix of 0.25.
    const auto lut = [](const char* name, const char* intensity, QImage picture, std::vector<Probe> probes) {
        return Scene{
            name, Applied(picture, ResourceType::Filter, ResourceSubType::LutFilter, name, {{"intensity", intensity}}),
            probes};
    };
    const QImage quarters = QuarteredPicture(kCanvas);
    // BlackWhite aims at the mean of the channels, (180 + 110 + 60) / 3 = 117, and at 0.5 goes
    // half the way. YellowTone at 0.25 moves blue a quarter of the way to 255: 60 + 0.25 * 195 =
    // 109. Cube also covers the black around its picture, which becomes white. Face takes the skin
    // from facemask.png, so only the top left quarter turns white. Unknown and Bare must leave the
    // picture as it is.
    return WithPlugins({
        builtin("BlackWhite", "0.5", Mix(kBrown, qRgb(117, 117, 117), 0.5)),
        builtin("Nostalgia", "0.5", qRgb(173, 129, 88)),
        builtin("YellowTone", "0.25", qRgb(180, 110, 109)),
        builtin("Filte1977", "1", qRgb(190, 112, 75)),
        builtin("Amaro", "1", qRgb(192, 126, 79)),
        builtin("Brannan", "1", qRgb(175, 115, 66)),
        builtin("FairyTale", "1", qRgb(193, 118, 91)),
        builtin("Hudson", "1", qRgb(168, 116, 85)),
        builtin("Nashville", "1", qRgb(192, 116, 75)),
        builtin("Sierra", "1", qRgb(181, 122, 71)),
        builtin("Vertigo", "0.5", Mix(kBrown, qRgb(199, 104, 55), 0.5)),
        builtin("Unknown", "1", kBrown),
        lut("Cube", "100", FlatPicture({40, 20}, kBrown), {{80, 45, qRgb(75, 145, 195)}, {10, 10, kWhite}}),
        lut("Strip", "25", quarters, {{10, 10, Mix(kTL, kTeal, 0.25)}, {10, 80, Mix(kBL, kTeal, 0.25)}}),
        // Skin weighs 0.833 in this colour and 0.093 in the black around it.
        lut("Skin", "100", FlatPicture({40, 20}, qRgb(170, 180, 100)),
            {{80, 45, Mix(kTeal, kWhite, 0.833)}, {10, 80, Mix(kTeal, kWhite, 0.093)}}),
        lut("Face", "100", quarters, {{10, 10, kWhite}, {150, 10, kTeal}, {10, 80, kTeal}}),
        lut("Bare", "100", quarters, {{10, 10, kTL}}),
    });
}

auto Effect(const char* name, ParamMap parameters = {}, QImage picture = QuarteredPicture(kCanvas))
{
    return Applied(picture, ResourceType::Effect, ResourceSubType::LocalPlugin, name, parameters);
}

std::vector<Scene> Effects()
{
    // Veil lies under effect_tex_plugin and is added with the sub-type Local, unlike the
    // LocalPlugin that Effect passes. Its texture is opaque, so it covers the teal wherever the
    // mask lets it.
    const auto veil = [](ParamMap parameters) {
        return Applied(FlatPicture(kCanvas, kTeal), ResourceType::Effect, ResourceSubType::Local, "Veil", parameters);
    };
    // Each channel is 255 minus that of kTL, as invert.glsl computes it: 55 comes from 200, 215
    // from 40.
    constexpr QRgb invertedTopLeft = qRgb(55, 215, 215);
    // A parameter is addressed by gen_ and its name in the JSON, not by its shader name. Gain 0.5
    // at 1500 ms gives 0.5 * 1.5 = 0.75 of the colour. The masked Dim scenes give no time, so Time
    // is 0 and black marks the part that the effect reached. In Two the missing pass is skipped,
    // so prev is still the inverted picture: it fills the left half and the source the right.
    return WithPlugins({
        {"ParameterAndTime", Effect("Dim", {{"gen_gain", "0.5"}}), {{10, 10, Mix(kBlack, kTL, 0.75)}}, 1500},
        {"Masked", Effect("Dim", {{"mask_type", "1"}}), {{10, 10, kBlack}, {10, 80, kBL}}},
        {"MaskInverted", Effect("Dim", {{"mask_type", "1"}, {"mask_invert", "1"}}), {{10, 10, kTL}, {10, 80, kBlack}}},
        {"PassesSkipABrokenOneAndKeepTheSource", Effect("Two"), {{10, 10, invertedTopLeft}, {150, 10, kTR}}},
        {"PassesMasked", Effect("Two", {{"mask_type", "1"}}), {{10, 10, invertedTopLeft}, {10, 80, kBL}}},
        {"BrokenChangesNothing", Effect("Broken"), {{10, 10, kTL}, {150, 80, kBR}}},
        {"Texture", veil({}), {{10, 10, kTL}, {150, 80, kBR}}},
        {"TextureMasked", veil({{"mask_type", "1"}}), {{10, 10, kTL}, {150, 80, kTeal}}},
    });
}

/// These are the shipped plug-ins. At full strength sigma is 5.4 pixels, of which the short kernel reaches 5.15: half a
/// pixel beyond an edge a Gaussian blur leaves 0.539 of the colour there, and 5.5 pixels beyond it 0.857.
std::vector<Scene> BuiltinEffects()
{
    QImage lit = FlatPicture(kCanvas, qRgb(60, 60, 60));
    QPainter(&lit).fillRect(0, 0, 80, 45, Qt::white);
    const QRgb blurredTop = Mix(kTL, kTR, 0.539);
    const QRgb blurredBottom = Mix(kBL, kBR, 0.539);
    // The mixed colours are shares of the far side of an edge. The probe at 0, 0 shows that the
    // blur draws in nothing from beyond the border. Streak blurs sideways only, so 10, 45 keeps
    // its colour right at the horizontal edge. For Burst 10.46 / 24 = 0.436. For Bloom 255 * 0.143
    // * 0.494 = 18, and 60 + 18 = 78.
    return {
        {"Even",
         Effect("Soft Blur", {{"gen_spread", "100"}}),
         {{80, 10, blurredTop}, {85, 10, Mix(kTL, kTR, 0.857)}, {10, 45, Mix(kTL, kBL, 0.539)}, {0, 0, kTL}}},
        {"EvenKeepingHalf",
         Effect("Soft Blur", {{"gen_spread", "100"}, {"gen_keep", "50"}}),
         {{80, 10, Mix(blurredTop, kTR, 0.5)}}},
        {"TooWeakToShow", Effect("Motion Blur", {{"gen_spread", "3"}}), {{80, 10, kTR}}},
        // Sigma 0.7 asks for steps of 0.17 texels. OpenGL steps at least half a texel, a blur of sigma 2.1; Direct3D 11
        // takes the small steps, and its taps between texels, read linearly, leave 0.716 and 0.052 of the far side.
        {"Slight",
         Effect("Soft Blur", {{"gen_spread", "30"}}),
         {{80, 10, Mix(kTL, kTR, 0.594)}, {78, 10, Mix(kTL, kTR, 0.237)}},
         0,
         {{80, 10, Mix(kTL, kTR, 0.716)}, {78, 10, Mix(kTL, kTR, 0.052)}}},
        {"Oval",
         Effect("Oval Focus", {{"gen_outerSpread", "100"}, {"gen_center", "50|25"}}),
         {{80, 15, kTR}, {80, 80, blurredBottom}}},
        {"Band",
         Effect("Tilt Shift", {{"gen_outerSpread", "100"}, {"gen_bandPos", "20"}}),
         {{80, 15, kTR}, {80, 80, blurredBottom}}},
        {"Streak", Effect("Motion Blur", {{"gen_spread", "100"}}), {{80, 10, Mix(kTL, kTR, 0.531)}, {10, 45, kBL}}},
        // Of 24 taps that go 28 % of the way to the centre, 10.46 stay right of the edge.
        {"Burst",
         Effect("Zoom Blur", {{"gen_spread", "100"}, {"gen_center", "25|10"}}),
         {{85, 10, Mix(kTL, kTR, 0.436)}, {10, 40, kTL}}},
        {"Whirl", Effect("Spin Blur", {{"gen_spread", "100"}}), {{80, 25, Mix(kTL, kTR, 0.52)}, {60, 25, kTL}}},
        // 0.143 of the white is added back 0.494 times; the grey is below the gate.
        {"Bloom",
         Effect("Bloom", {{"gen_reach", "100"}}, lit),
         {{85, 10, qRgb(78, 78, 78)}, {85, 80, qRgb(60, 60, 60)}, {10, 10, kWhite}}},
    };
}

/// A transition of one second around the cut at 2000 ms, from the quarters to teal.
auto Joined(QString name, ResourceSubType subType = ResourceSubType::Local, QSize size = kCanvas)
{
    return [=](Stage& stage) {
        stage.Add(FlatPicture(kCanvas, kBrown));
        U7TrackClip* first = stage.Add(QuarteredPicture(size));
        stage.Add(FlatPicture(size, kTeal), {}, first);
        const U7Material material(ResourceType::Transition, name, name, subType);
        // The second lies evenly around the cut, from 1500 to 2500 ms, so progress is (t - 1500) /
        // 1000: 0.3 at 1800 and 0.7 at 2200.
        first->GetTrack()->AddTransition(&material, first)->SetTimeLen(1000);
    };
}

/// Brown between the quarters and teal: a transition from the quarters as long as the brown, the longest that the clips
/// allow, and one of a second into teal around the cut at 4000 ms.
void Between(Stage& stage)
{
    U7TrackClip* first = stage.Add(QuarteredPicture(kCanvas));
    U7TrackClip* middle = stage.Add(FlatPicture(kCanvas, kBrown), {}, first);
    stage.Add(FlatPicture(kCanvas, kTeal), {}, middle);
    const U7Material fade(ResourceType::Transition, "渐变", "渐变");
    // Runs from 1000 to 3000 ms, so 2600 gives 1600 / 2000 = 0.8. The next one starts at 3500,
    // after this has ended, and gives 0.2 at 3700.
    first->GetTrack()->AddTransition(&fade, first)->SetTimeLen(Stage::kClipMs);
    first->GetTrack()->AddTransition(&fade, middle)->SetTimeLen(1000);
}

/// A plug-in between two teal clips of 40 by 20 in the middle, each in that blend mode and opacity, over brown.
auto BlendedJoin(int mode, int opacity)
{
    return [=](Stage& stage) {
        stage.Add(FlatPicture(kCanvas, kBrown))->SetDuration(U7Time(4000), true);
        const ParamMap blend{{"blend_enabled", "1"},
                             {"blend_mode", std::to_string(mode)},
                             {"blend_transparent", std::to_string(opacity)}};
        // Both clips look the same, so the transition adds no change of its own and the probe
        // shows the blending alone.
        U7TrackClip* first = stage.Add(FlatPicture({40, 20}, kTeal), blend);
        stage.Add(FlatPicture({40, 20}, kTeal), blend, first);
        const U7Material material(ResourceType::Transition, "Push", "Push", ResourceSubType::LocalPlugin);
        first->GetTrack()->AddTransition(&material, first)->SetTimeLen(1000);
    };
}

std::vector<Scene> Transitions()
{
    // Progress 0.3.
    constexpr std::int64_t early = 1800;
    constexpr auto plugin = ResourceSubType::LocalPlugin;
    // Also expected of the plug-in whose shader does not compile, which falls back to a fade.
    const std::vector<Probe> faded = {{10, 10, Mix(kTL, kTeal, 0.3)}, {150, 80, Mix(kBR, kTeal, 0.3)}};
    // Edges follow from progress 0.3 on 160 by 90 pixels. HMove: 0.3 * 160 = 48, so 47 is the last
    // teal column. VMove enters from below: 90 - 27 = 63. VLouver opens 4.8 of every 16 columns: 4
    // is teal, 5 is not, 16 starts the next slat. Push shows teal where uv.y is below 0.3 * 2 =
    // 0.6, and as uv.y grows upwards that is from row 36 down. Blend mode 10 multiplies: 110 * 120
    // / 255 = 52.
    return WithPlugins({
        {"NotYet", Joined("渐变"), {{10, 10, kTL}}, 1400},
        {"FadeBeforeTheCut", Joined("渐变"), faded, early},
        {"FadeAfterTheCut", Joined("渐变"), {{10, 10, Mix(kTL, kTeal, 0.7)}}, 2200},
        {"Over", Joined("渐变"), {{10, 10, kTeal}}, 2600},
        {"LowerTrackStays",
         [](Stage& stage) {
             Joined("渐变", ResourceSubType::Local, {40, 20})(stage);
             // The front clip is the brown. Its own length would end it at the cut, and at 2200 ms
             // the probe at 10, 10 would find no brown.
             stage.GetClips().front()->SetDuration(U7Time(4000), true);
         },
         {{10, 10, kBrown}, {61, 36, Mix(kTL, kTeal, 0.7)}},
         2200},
        {"HMove", Joined("水平平移"), {{47, 10, kTeal}, {48, 10, kTL}}, early},
        {"VMove", Joined("垂直平移"), {{10, 63, kTeal}, {10, 62, kBL}}, early},
        {"Diagonal", Joined("对角移动"), {{90, 2, kTeal}, {96, 2, kTR}, {2, 85, kBL}}, early},
        {"Diagonal2", Joined("对角移动2"), {{90, 87, kTeal}, {96, 87, kBR}, {2, 5, kTL}}, early},
        {"HLouver", Joined("水平百叶窗"), {{10, 87, kTeal}, {10, 86, kBL}, {10, 80, kTeal}}, early},
        {"VLouver", Joined("垂直百叶窗"), {{4, 10, kTeal}, {5, 10, kTL}, {16, 10, kTeal}}, early},
        {"InnerRound", Joined("圆形内"), {{16, 44, kTeal}, {18, 44, kTL}}, early},
        {"OuterRound", Joined("圆形外"), {{105, 44, kTeal}, {108, 44, kTR}, {80, 19, kTeal}, {80, 16, kTR}}, early},
        {"Plugin", Joined("Push", plugin), {{10, 35, kTL}, {10, 36, kTeal}}, early},
        {"PassesStayUpright", Joined("Chain", plugin), {{10, 10, kTL}, {10, 80, kBL}, {150, 10, kTeal}}, early},
        {"MaskSequence", Joined("Reveal", plugin), {{10, 10, kTeal}, {150, 10, kTR}, {10, 80, kBL}}, early},
        {"BrokenFades", Joined("Broken", plugin), faded, early},
        {"PluginKeepsTheClipsOpacity",
         BlendedJoin(0, 50),
         {{80, 45, Mix(kBrown, kTeal, 0.5)}, {10, 10, kBrown}},
         early},
        {"PluginKeepsTheClipsBlendMode", BlendedJoin(10, 100), {{80, 45, qRgb(0, 52, 28)}, {10, 10, kBrown}}, early},
        {"IntoAShortClip", Between, {{10, 10, Mix(kTL, kBrown, 0.8)}}, 2600},
        {"OutOfAShortClip", Between, {{10, 10, Mix(kBrown, kTeal, 0.2)}}, 3700},
    });
}

/// At frame 12 of an enter animation's frames 0 to 20, over white.
std::vector<Scene> Animations()
{
    const auto entering = [](const char* name, const char* id, ParamMap parameters, std::vector<Probe> probes) {
        // At 30 frames a second 0.7 s is 21 frames, 0 to 20, and 400 ms is frame 12, so progress
        // is 12 / 20 = 0.6.
        parameters.insert({{"enter_anim", id}, {"enter_anim_duration", "0.7"}});
        const auto build = [=](Stage& stage) {
            stage.Add(FlatPicture(kCanvas, kWhite));
            stage.Add(QuarteredPicture(kCanvas), parameters);
        };
        return Scene{name, build, probes, 400};
    };
    // Here uv.y runs downwards, unlike in the transitions: wipe keeps the rows above 0.6 * 90 =
    // 54, so 50 shows and 60 does not. In the second scene the mirror brings the grey of kTL to
    // the right, and the mask hides row 3, which the wipe alone would show. The broken shader must
    // give the same 0.6 that fade_in.glsl computes.
    return WithPlugins({
        entering("FromTheTop", "wipe", {}, {{10, 10, kTL}, {10, 50, kBL}, {10, 60, kWhite}}),
        entering("KeepsAdjustmentsMirrorAndMask", "wipe",
                 {{"saturation", "-1"}, {"is_morror", "1"}, {"mask_type", "2"}},
                 {{150, 20, qRgb(120, 120, 120)}, {10, 50, qRgb(140, 140, 140)}, {10, 3, kWhite}}),
        entering("OpacityRamp", "ramp", {}, {{10, 10, Mix(kWhite, kTL, 0.6)}}),
        entering("BrokenFades", "broken", {}, {{10, 10, Mix(kWhite, kTL, 0.6)}}),
    });
}

} // namespace

DRAW_SCENES(Filter, Filters());
DRAW_SCENES(Effect, Effects());
// These scenes open no folder themselves and rely on the program's plug-ins being open again after
// the Effect scenes.
DRAW_SCENES(BuiltinEffect, BuiltinEffects());
DRAW_SCENES(Transition, Transitions());
DRAW_SCENES(Animation, Animations());

} // namespace scenes
