// Text, decorated letters and text templates. Most of it is shown on a square glyph, whose edges are easy to probe.
#include "Scenes.h"

#include "PlatformPaths.h"
#include "compositor/U7VideoOutputBase.h"
#include "editing/TextPreset.h"
#include "plugins/U7DecoratedLetterPluginManager.h"
#include "render/U7GlDevice.h"
#include "render/U7RenderDeviceFactory.h"
#include "support/Sandbox.h"
#include "text/U7FontDatabase.h"
#include "text/U7TextClip.h"
#include "text/U7TextTemplateClip.h"
#include "text/anim/U7TextAnimPluginManager.h"

#include <QDir>

using namespace scenes;
using test::FlatPicture;
using test::QuarteredPicture;
using test::Stage;

namespace {

// Large enough for a glyph of size 120 with its effects around it; the centre, where text stands
// by default, is (240, 135).
constexpr QSize kTextCanvas(480, 270);
// A middle grey, so that both a dark effect and a bright one stand out against it, and half
// transparency shows as a value in between.
constexpr QRgb kBackdrop = qRgb(100, 100, 100);
constexpr QRgb kFill = qRgb(255, 0, 255);
constexpr QRgb kBlue = qRgb(0, 0, 255);
constexpr QRgb kGreen = qRgb(0, 200, 0);
constexpr QRgb kYellow = qRgb(255, 255, 0);
/// Half way through an enter animation.
constexpr std::int64_t kMidwayMs = 500;

// The smallest box around the pixels that the predicate accepts, or a null box when there are
// none; tests use that null box to say that nothing was drawn.
template <typename Predicate>
QRect BoxWhere(const QImage& frame, Predicate isWanted)
{
    QRect box;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            if (isWanted(frame.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

QRect BoxOf(const QImage& frame, QRgb color)
{
    return BoxWhere(frame, [color](QRgb pixel) { return pixel == color; });
}

// Whatever differs at all from the backdrop counts, so faint edges, shadows and plates belong to
// the box as well as the fill.
QRect InkOf(const QImage& frame)
{
    return BoxWhere(frame, [](QRgb pixel) { return pixel != kBackdrop; });
}

QString Saved(const QImage& picture, const QString& name)
{
    const QString path = test::ScratchPath(name);
    QDir().mkpath(QFileInfo(path).path());
    picture.save(path);
    return path;
}

void WriteFile(const QString& name, const QByteArray& contents)
{
    QFile file(test::ScratchPath(name));
    QDir().mkpath(QFileInfo(file).path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

// A stage with a grey backdrop as its first clip, so that text added later lies over it. Tests add
// text with AddText(), change its style, and compare rendered frames; the animation helpers swap
// the shared plug-in folder for a scratch one.
class Text : public testing::Test {
protected:
    /// Direct3D 11 draws text from the CPU raster; OpenGL with its own programs.
    explicit Text(U7RenderBackend backend = U7RenderBackend::OpenGL) : stage{kTextCanvas, {}, backend}
    {
        U7FontDatabase::GetInstance()->AddSystemFont();
        stage.Add(FlatPicture(kTextCanvas, kBackdrop));
    }

    ~Text() override
    {
        // Both managers are shared by the process. A test may have pointed them at its scratch
        // folder, and the tests that use shipped plug-ins by name rely on this return to the
        // program's folder.
        U7TextAnimPluginManager::OpenInstance(platform::ProgramFolder());
        U7DecoratedLetterPluginManager::OpenInstance(platform::ProgramFolder());
    }

    U7TextClip& AddText(const QString& words, U7TrackClip* after = nullptr)
    {
        // The cast to a reference throws if the stage delivers another kind of clip, so a wrong
        // clip fails here and not at a later probe.
        auto& text = dynamic_cast<U7TextClip&>(*stage.Add({ResourceType::Text, {}, "text"}, {}, after));
        text.Style().SetFontColor(kFill);
        text.SetFontSize(120);
        text.SetText(words);
        return text;
    }

    /// An enter animation of the test's own; the shipped ones are gone from then on.
    static void Animate(U7TextClip& text, const QByteArray& manifestMembers, const QByteArray& result)
    {
        WriteFile("own/text_anim_plugin/in/own.json",
                  R"({"name": "own", "shader": "own.glsl")" + manifestMembers + "}");
        if (!result.isEmpty())
            WriteFile("own/text_anim_plugin/in/own.glsl", "vec4 textAnim(vec2 uv) { return " + result + "; }");
        // The files are written first, so that they are there when the manager opens the folder.
        U7TextAnimPluginManager::OpenInstance(test::ScratchPath("own"));
        Enter(text, "own");
    }

    static void Enter(U7TextClip& text, const QString& animation)
    {
        text.SetTextEnterAnimId(animation);
        // One second, so kMidwayMs is a progress of one half and the frames taken at 1500 ms show
        // the text after the animation.
        text.SetTextEnterAnimDuration(1);
    }

    // Works on an OpenGL stage alone: on another device the cast throws.
    std::size_t TextureCount() { return dynamic_cast<U7GlDevice&>(stage.Output().Device()).TextureCount(); }

    Stage stage;
};

/// Pixels beyond the middle of the square's right or left edge, and beyond its top or bottom edge.
struct EdgeProbe {
    int right;
    int up;
    QRgb color;
};

// Finds the square by its exact fill and turns each probe into a pixel. With a square from column
// 200 to 279, a `right` of 7 is column 286 and -11 is column 189; 0 takes the middle. `up` works
// alike, with positive values above the top edge and negative ones below the bottom. The fill has
// to stay unblended at the sides of the square, or the box would shrink.
void ExpectAroundSquare(const QImage& frame, const std::vector<EdgeProbe>& probes, int tolerance = 2)
{
    const QRect square = BoxOf(frame, kFill);
    // Without a square of a sensible size the positions would mean nothing, so the probes are
    // skipped and the failure is reported here.
    ASSERT_GT(square.width(), 40);
    for (const auto& [right, up, color] : probes) {
        const int x = right > 0 ? square.right() + right : right < 0 ? square.left() + right : square.center().x();
        const int y = up > 0 ? square.top() - up : up < 0 ? square.bottom() - up : square.center().y();
        SCOPED_TRACE(testing::Message() << right << " right, " << up << " up");
        ExpectPixels(frame, {{x, y, color}}, tolerance);
    }
}

void SetOutline(U7TextClip& text, int layer, QRgb color, int width)
{
    text.Style().EnableOutLine(true);
    text.Style().SetOutLineColor(layer, color);
    text.Style().SetOutLineWidth(layer, width);
}

// The angle turns counter-clockwise from the right: 0 throws the shadow to the right, and 30 to
// the right and up.
void SetShadow(U7TextClip& text, int alpha, int distance, int rotation, int blur = 0)
{
    text.Style().EnableShadow(true);
    text.Style().SetShadowColor(Qt::black);
    text.Style().SetShadowAlpha(alpha);
    text.Style().SetShadowDis(distance);
    text.Style().SetShadowRotation(rotation);
    text.Style().SetShadowBlur(blur);
}

// Twenty deep in each look that uses it; an angle of 0 runs to the right and 90 upwards.
void SetExtrusion(U7TextClip& text, int angle)
{
    text.Style().EnableExtrude(true);
    text.Style().SetExtrudeColor(kGreen);
    text.Style().SetExtrudeThickness(20);
    text.Style().SetExtrudeAngle(angle);
}

void SetPlate(U7TextClip& text, QRgb color, int alpha)
{
    text.Style().EnableBackground(true);
    text.Style().SetBackgroundColor(color);
    text.Style().SetBackgroundAlpha(alpha);
    text.Style().SetBackgroundWidth(100);
}

// One style and what it should look like around the square. `apply` is a plain function pointer,
// so the lambdas in the table cannot capture anything.
struct Look {
    const char* name;
    void (*apply)(U7TextClip&);
    std::vector<EdgeProbe> probes;
};

void PrintTo(const Look& look, std::ostream* out)
{
    *out << look.name;
}

/// Ten pixels into a solid of twenty: 200 * (1 - 0.45 * 10 / 20), the edge being a pixel or two wide.
constexpr QRgb kHalfDeep = qRgb(0, 158, 0);

// Each probe is placed where a wrong order of layers, a wrong direction or a wrong width would
// change the colour. They are compared with a tolerance of 6, as the square's edge is not exact to
// the pixel.
const Look kLooks[] = {
    {"LaterOutlinesLieOverEarlierOnes",
     [](U7TextClip& text) {
         // The wide ring is layer 0 and the narrow one layer 2, so blue covers the inner 8 pixels
         // and yellow shows from there to 20. The ring is round at the corners: (18, 18) is 25
         // away and stays empty.
         SetOutline(text, 0, kYellow, 20);
         SetOutline(text, 2, kBlue, 8);
     },
     {{7, 0, kBlue}, {0, 7, kBlue}, {-11, 0, kYellow}, {0, -19, kYellow}, {23, 0, kBackdrop}, {18, 18, kBackdrop}}},
    {"ShadowOverPlateUnderOutline",
     [](U7TextClip& text) {
         // A distance of 20 at 30 degrees moves the shadow 17 right and 10 up. At 15 and 8 it lies
         // half transparent over the white plate, giving 127; at 21 the bare plate shows, and 3 is
         // still inside the outline.
         SetPlate(text, kWhite, 100);
         SetShadow(text, 50, 20, 30);
         SetOutline(text, 2, kBlue, 4);
     },
     {{3, 0, kBlue}, {15, 0, qRgb(127, 127, 127)}, {0, 8, qRgb(127, 127, 127)}, {21, 0, kWhite}, {-8, 0, kWhite}}},
    {"BlurGrowsTheShadowAndSoftensIt",
     [](U7TextClip& text) { SetShadow(text, 100, 0, 0, 16); },
     {{17, 0, qRgb(50, 50, 50)}, {0, -17, qRgb(50, 50, 50)}, {-50, 0, kBackdrop}}},
    {"ExtrusionDarkensWithDepth",
     [](U7TextClip& text) { SetExtrusion(text, 90); },
     {{0, 11, kHalfDeep}, {0, 24, kBackdrop}, {0, -4, kBackdrop}}},
    {"ExtrusionOfTheOutlinedGlyph",
     [](U7TextClip& text) {
         // The solid starts from the outlined glyph, so it covers 6 to 26 and is half deep at 16.
         SetExtrusion(text, 0);
         SetOutline(text, 2, kBlue, 6);
     },
     {{4, 0, kBlue}, {16, 0, kHalfDeep}, {30, 0, kBackdrop}}},
    {"OutlineAroundTheExtrusion",
     [](U7TextClip& text) {
         // Here the solid starts at the glyph and covers 0 to 20, and the ring follows from 20 to
         // 26. The ring also shows on the left, where there is no solid.
         SetExtrusion(text, 0);
         SetOutline(text, 2, kBlue, 6);
         text.Style().EnableOutlineOutsideExtrude(true);
     },
     {{11, 0, kHalfDeep}, {24, 0, kBlue}, {-4, 0, kBlue}, {30, 0, kBackdrop}}},
    {"BloomOverShadow",
     [](U7TextClip& text) {
         // The shadow reaches 40 to the right and would be black at 3; yellow there shows that the
         // glow lies on top of it.
         SetShadow(text, 100, 40, 0);
         text.Style().EnableBloom(true);
         text.Style().SetBloomColor(kYellow);
         text.Style().SetBloomBlur(100);
     },
     {{3, 0, kYellow}, {-3, 0, kYellow}, {-90, 0, kBackdrop}}},
    {"RaysRunAwayFromTheirCentre",
     [](U7TextClip& text) {
         text.Style().EnableBloom(true);
         text.Style().SetBloomStyle(TextStyle::kRayBloom);
         text.Style().SetBloomColor(kYellow);
         text.Style().SetBloomBlur(100);
         text.Style().SetBloomAngleV(50);
     },
     {{0, 10, kYellow}, {0, -40, kBackdrop}}},
    {"HalfTransparentPlate", [](U7TextClip& text) { SetPlate(text, kWhite, 50); }, {{15, 0, qRgb(178, 178, 178)}}},
};

class TextLook : public Text, public testing::WithParamInterface<std::tuple<Look, U7RenderBackend>> {
protected:
    // GetParam() is static, so it can be called here although the base that provides it is
    // constructed after Text.
    TextLook() : Text(std::get<1>(GetParam())) {}
    static const Look& Style() { return std::get<0>(GetParam()); }
};

// Applies a look and probes it twice: drawn as one picture, then glyph by glyph through an
// animation that changes nothing. Both ways have to give the same surroundings.
TEST_P(TextLook, IsDrawnAsAWholeAndFromTheGlyphAtlas)
{
    ASSERT_EQ(stage.Output().GetRenderBackend(), std::get<1>(GetParam()));
    U7TextClip& text = AddText("■");
    Style().apply(text);
    ExpectAroundSquare(stage.Render(), Style().probes, 6);
    // Outside glyph mode this shader returns nothing at all, so a text drawn as a whole would
    // vanish and the check for the square would fail. That proves the second picture came from the
    // glyphs.
    Animate(text, R"(, "glyph": true)", "textGlyphMode() ? getGlyphColor(0, uv) : vec4(0.0)");
    ExpectAroundSquare(stage.Render(kMidwayMs), Style().probes, 6);
}

INSTANTIATE_TEST_SUITE_P(Looks, TextLook,
                         testing::Combine(testing::ValuesIn(kLooks),
                                          testing::Values(U7RenderBackend::OpenGL, U7RenderBackend::D3D11)),
                         [](const auto& info) {
                             // The backend goes into the name because each look runs twice and
                             // test names have to be unique.
                             const bool d3d11 = std::get<1>(info.param) == U7RenderBackend::D3D11;
                             return std::string(std::get<0>(info.param).name) + (d3d11 ? "OnD3D11" : "OnOpenGL");
                         });

/// Text that both backends draw alike.
class TextOnEachBackend : public Text, public testing::WithParamInterface<U7RenderBackend> {
protected:
    TextOnEachBackend() : Text(GetParam()) {}
};

INSTANTIATE_TEST_SUITE_P(Backends, TextOnEachBackend, testing::Values(U7RenderBackend::OpenGL, U7RenderBackend::D3D11),
                         [](const auto& info) { return std::string(U7RenderDeviceFactory::BackendName(info.param)); });

/// Words that the two backends are to draw alike, and the times to compare them at.
struct AlikeText {
    const char* name;
    void (*apply)(U7TextClip&);
    std::vector<std::int64_t> timesMs;
    /// The most that a channel of a pixel may differ by.
    int tolerance = 4;
};

void PrintTo(const AlikeText& text, std::ostream* out)
{
    *out << text.name;
}

// Compared pixel by pixel, without expected colours: the tolerance is small where glyphs stand
// level, and larger where they are leaning or turned.
const AlikeText kAlikeTexts[] = {
    {"Plain", [](U7TextClip&) {}, {0}},
    {"Bold", [](U7TextClip& text) { text.Style().SetBold(true); }, {0}},
    // A slanted or turned glyph is sampled between texels, where the two filters round a few levels apart.
    {"Italic", [](U7TextClip& text) { text.SetItalic(true); }, {0}, 8},
    {"OnASlope",
     [](U7TextClip& text) {
         text.EnablePathText(true);
         text.SetPathPoints({{-200, -80}, {200, 80}});
     },
     {0},
     12},
    {"Small", [](U7TextClip& text) { text.SetFontSize(20); }, {0}},
    {"Middling", [](U7TextClip& text) { text.SetFontSize(72); }, {0}},
    {"Outlined", [](U7TextClip& text) { SetOutline(text, 0, kBlue, 8); }, {0}},
    {"SoftShadow", [](U7TextClip& text) { SetShadow(text, 80, 12, 45, 10); }, {0}},
    // The enter and exit blurs of 0.8 s fade from a radius of 14 to none: early, and at their faintest, on the last
    // three frames of the one and the first three of the other.
    {"BlurIn",
     [](U7TextClip& text) {
         text.SetTextEnterAnimId("blur_in");
         text.SetTextEnterAnimDuration(0.8);
     },
     {100, 400, 633, 667, 700, 733}},
    {"BlurOut",
     [](U7TextClip& text) {
         text.SetTextExitAnimId("blur_out");
         text.SetTextExitAnimDuration(0.8);
     },
     {1200, 1233, 1267, 1600}},
};

class TextAlike : public testing::TestWithParam<AlikeText> {};

INSTANTIATE_TEST_SUITE_P(Backends, TextAlike, testing::ValuesIn(kAlikeTexts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(TextAlike, OnBothBackends)
{
    U7FontDatabase::GetInstance()->AddSystemFont();
    // First index the backend, OpenGL before Direct3D 11, second index the time.
    std::vector<std::vector<QImage>> films;
    for (const U7RenderBackend backend : {U7RenderBackend::OpenGL, U7RenderBackend::D3D11}) {
        // Each backend has a stage of its own that lives for one round; the pictures outlive it in
        // `films`.
        Stage stage(kTextCanvas, {}, backend);
        stage.Add(FlatPicture(kTextCanvas, kBackdrop));
        auto& text = dynamic_cast<U7TextClip&>(*stage.Add({ResourceType::Text, {}, "text"}));
        text.Style().SetFontColor(kWhite);
        text.SetFontSize(200);
        text.SetText("Ag");
        GetParam().apply(text);
        films.emplace_back();
        for (const std::int64_t time : GetParam().timesMs)
            films.back().push_back(stage.Render(time));
    }
    for (std::size_t index = 0; index < films[0].size(); ++index) {
        const QImage& openGl = films[0][index];
        const QImage& d3d11 = films[1][index];
        // Two empty frames would be perfectly alike, so there has to be something drawn before the
        // comparison counts.
        ASSERT_FALSE(InkOf(openGl).isNull());
        int worst = 0;
        QPoint where;
        for (int y = 0; y < openGl.height(); ++y) {
            for (int x = 0; x < openGl.width(); ++x) {
                const QRgb a = openGl.pixel(x, y);
                const QRgb b = d3d11.pixel(x, y);
                // The difference of a pixel is that of its worst channel, so an error in one
                // colour is not averaged away by the other two.
                const int difference = std::max(
                    {std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
                if (difference > worst)
                    std::tie(worst, where) = std::pair(difference, QPoint(x, y));
            }
        }
        EXPECT_LE(worst, GetParam().tolerance)
            << "at " << GetParam().timesMs[index] << " ms, at " << where.x() << ", " << where.y();
    }
}

TEST_P(TextOnEachBackend, GlyphsStandUprightAndTakeTheirStyle)
{
    // An L is filled at the top left and the bottom right but empty at the top right, so a picture
    // that is mirrored or upside down fails at least one of the probes.
    U7TextClip& text = AddText("L");
    const QImage frame = stage.Render();
    const QRect regular = BoxOf(frame, kFill);
    ExpectPixels(frame, {{regular.left() + 2, regular.top() + 2, kFill},
                         {regular.right() - 2, regular.bottom() - 1, kFill},
                         {regular.right() - 2, regular.top() + 2, kBackdrop}});

    text.Style().SetBold(true);
    text.SetText("■");
    const QRect bold = BoxOf(stage.Render(), kFill);
    text.Style().SetBold(false);
    text.SetItalic(true);
    const QRect italic = BoxOf(stage.Render(), kFill);
    // Bold adds about 3 pixels at the top and at the bottom. The slanted square serves as the
    // measure, because leaning does not change its height.
    EXPECT_NEAR(bold.height(), italic.height() + 6, 1);
    // The top leans right by a fifth of the height, so a square becomes 1.2 times as wide as it is
    // high.
    EXPECT_NEAR(italic.width(), 1.2 * italic.height(), 2);
    text.Style().SetUnderline(true);
    EXPECT_GT(BoxOf(stage.Render(), kFill).bottom(), italic.bottom() + 5);

    text.SetText("");
    EXPECT_TRUE(BoxOf(stage.Render(), kFill).isNull());
}

TEST_P(TextOnEachBackend, FillsAndPlatesStandUpright)
{
    // Probes two opposite corners of whatever is drawn, 6 pixels inside its box to avoid soft
    // edges. A picture turned upside down or mirrored would show other quarters there. `tint`
    // turns the picture's colour into the one expected on the stage.
    const auto expectQuartered = [&](const auto& tint) {
        const QImage frame = stage.Render();
        const QRect ink = InkOf(frame).adjusted(6, 6, -6, -6);
        ExpectPixels(frame, {{ink.left(), ink.top(), tint(kTL)}, {ink.right(), ink.bottom(), tint(kBR)}});
    };
    const QString picture = Saved(QuarteredPicture({64, 64}), "quarters.png");
    U7TextClip& text = AddText("■");
    text.Style().SetFontTextureImage(picture);
    text.Style().SetFillMode(TextFillMode::Texture);
    expectQuartered(std::identity());

    text.Style().SetFillMode(TextFillMode::Gradient);
    // At 90 degrees the gradient runs from the bottom up, with a short change in the middle. The
    // bottom has the colour of the lower right quarter and the top that of the upper left one, so
    // the same two probes serve.
    text.Style().SetLinearGradient({0, {{0.45f, kBR}, {0.55f, kTL}}});
    text.Style().SetGradientAngle(90);
    expectQuartered(std::identity());

    // The dot is tiny, so the box of everything drawn is now that of the plate, and its corners
    // are far from the glyph.
    text.SetText("·");
    text.Style().EnableBackground(true);
    text.Style().SetBackgroundImage(picture);
    text.Style().SetBackgroundSource(TextBackgroundSource::Image);
    expectQuartered(std::identity());

    text.Style().EnableBackground(false);
    text.Style().EnableFrontground(true);
    text.Style().SetFrontgroundImage(picture);
    text.Style().SetFrontgroundAlpha(50);
    expectQuartered([](QRgb color) { return Mix(kBackdrop, color, 0.5); });
}

TEST_F(Text, KeyframedForegroundMovesWhileTheImageKeepsItsSize)
{
    constexpr int kFrontgroundOffsetX = 16;
    U7TextClip& text = AddText("■");
    text.Style().EnableFrontground(true);
    text.Style().SetFrontgroundImage(Saved(FlatPicture({8, 8}, kGreen), "front.png"));
    // Shrunk so that the whole of it stays visible at both ends of the move; the test compares
    // complete boxes.
    text.Style().SetFrontgroundWidth(-80);
    text.Style().SetFrontgroundHeight(-80);
    U7AnimPropertyInterface* offset = text.GetAnimProperty(kFrontgroundOffsetX);
    offset->AddKey(0, 0);
    offset->SetValue(0, 0, "0");
    // Frame 30 goes with 1000 ms, so the second picture is taken exactly at this key and no
    // interpolation is involved.
    offset->SetValue(30, 1000, "60");

    const QRect start = BoxOf(stage.Render(0), kGreen);
    const auto sizeAtStart = text.GetImageSize(0, 0);
    const QRect end = BoxOf(stage.Render(1000), kGreen);
    ASSERT_EQ(text.GetImageSize(0, 0), sizeAtStart);
    // The clip itself says how many pixels the two values stand for, and the drawn box has to move
    // by as much. The least shift asked for keeps the test from passing on a foreground that
    // stands still.
    const int shift = text.GetFrontgroundOffsetPixelX(30) - text.GetFrontgroundOffsetPixelX(0);
    ASSERT_GT(shift, 5);
    EXPECT_EQ(end.size(), start.size());
    EXPECT_NEAR(end.left() - start.left(), shift, 1);
}

TEST_F(Text, PlateOnASteepPathKeepsItsShape)
{
    U7TextClip& text = AddText("·");
    text.Style().EnableBackground(true);
    text.Style().SetBackgroundImage(Saved(FlatPicture({8, 8}, kGreen), "plate.png"));
    text.Style().SetBackgroundSource(TextBackgroundSource::Image);
    text.Style().SetBackgroundPerChar(true);
    const int levelWidth = BoxOf(stage.Render(), kGreen).width();
    text.EnablePathText(true);
    // The path runs straight along the vertical, which turns the plate by a right angle: its width
    // on the stage becomes the line height, and its height the width it had when level.
    text.SetPathPoints({{0, -40}, {0, 400}});
    const QSize turned = BoxOf(stage.Render(), kGreen).size();
    EXPECT_NEAR(turned.width(), text.GetLineHeight(), 2);
    EXPECT_NEAR(turned.height(), levelWidth, 2);
}

TEST_F(Text, OpacityAndScalingLeaveNoDarkFringe)
{
    U7TextClip& text = AddText("■");
    text.SetParameters({{"image_scale_x", "2.3"}, {"image_scale_y", "2.3"}, {"blend_enabled", "1"}});
    // Text in the colour of its backdrop should be invisible. Edges that were filtered together
    // with transparent black would come out darker than 100, and anything under 97 is taken as
    // such a fringe.
    text.Style().SetFontColor(kBackdrop);
    EXPECT_TRUE(BoxWhere(stage.Render(), [](QRgb pixel) { return qRed(pixel) < 97; }).isNull());
    text.Style().SetFontColor(kWhite);
    text.Style().SetBlendTransparent(40);
    // Forty percent white over the backdrop: 100 + 0.4 * 155 = 162.
    ExpectPixels(stage.Render(), {{240, 135, Mix(kBackdrop, kWhite, 0.4)}});
}

TEST_P(TextOnEachBackend, AnimationMovesTheEffectsButNotThePlate)
{
    U7TextClip& text = AddText("■");
    SetPlate(text, kWhite, 100);
    SetShadow(text, 100, 10, 0);
    // Sampling further down moves the picture up, by 20 pixels times the progress. Half way that
    // is 10, for the fill and for its black shadow, while the plate must stay in place.
    Animate(text, "", "getFromColor(uv + vec2(0.0, progress * 20.0 / iResolution.y))");
    const QImage start = stage.Render(0);
    const QImage midway = stage.Render(kMidwayMs);
    EXPECT_NEAR(BoxOf(midway, kFill).top(), BoxOf(start, kFill).top() - 10, 1);
    EXPECT_NEAR(BoxOf(midway, kBlack).top(), BoxOf(start, kBlack).top() - 10, 1);
    EXPECT_EQ(BoxOf(midway, kWhite), BoxOf(start, kWhite));
}

TEST_F(Text, GlyphIsAnimatedWithItsOwnOutlineAndNothingOfItsNeighbours)
{
    U7TextClip& text = AddText("■■■");
    SetOutline(text, 2, kBlue, 30);
    // getGlyphColor(1, uv) asks for the second of the three glyphs. Layer kind 4 is dropped once
    // the progress is beyond 0.3, so the frame at 0 has the outline and the one half way has lost
    // it.
    Animate(text, R"(, "glyph": true)", "textLayerKind() == 4 && progress > 0.3 ? vec4(0.0) : getGlyphColor(1, uv)");
    const QImage frame = stage.Render(0);
    ExpectAroundSquare(frame, {{28, 0, kBlue}, {-28, 0, kBlue}, {33, 0, kBackdrop}, {-33, 0, kBackdrop}});
    // The second glyph is the middle one of the line, so it has to stand at the centre of the
    // canvas.
    EXPECT_NEAR(BoxOf(frame, kFill).center().x(), kTextCanvas.width() / 2, 2);
    ExpectAroundSquare(stage.Render(kMidwayMs), {{5, 0, kBackdrop}});
}

TEST_F(Text, TypewriterStartsWhereTheReaderDoes)
{
    U7TextClip& text = AddText("■■\n■■");
    Enter(text, "typewriter");
    // At 100 ms the first glyph is out; at 1500 ms the animation is over and the whole text shows.
    const auto firstAndAll = [&] {
        return std::pair(BoxOf(stage.Render(100), kFill), BoxOf(stage.Render(1500), kFill));
    };
    const auto [first, all] = firstAndAll();
    EXPECT_EQ(first.topLeft(), all.topLeft());
    EXPECT_LT(first.width(), all.width() / 2);

    // With this alignment the lines become columns that are read from the right, so the first
    // glyph now shares the top right corner with the whole.
    text.Style().SetTextVAlign(TextStyle::TextAlignType::Start);
    text.SetText(text.Style().GetText());
    const auto [firstOfColumns, allColumns] = firstAndAll();
    EXPECT_EQ(firstOfColumns.topRight(), allColumns.topRight());
}

TEST_F(Text, TextTooLongForTheAtlasIsAnimatedAsAWhole)
{
    U7TextClip& text = AddText("■");
    text.SetFontSize(12);
    // Blue means drawn glyph by glyph, yellow drawn as a whole. The yellow is opaque only if
    // textCount() says 48, as the comparison becomes an alpha of 1 or 0: with 49 glyphs the shader
    // is still told 48.
    Animate(text, R"(, "glyph": true)", "textGlyphMode() ? vec4(0, 0, 1, 1) : vec4(1, 1, 0, textCount() == 48)");
    for (const auto& [length, color] : {std::pair{48, kBlue}, {49, kYellow}}) {
        text.SetText(QString(length, u'■'));
        ExpectPixels(stage.Render(kMidwayMs), {{240, 135, color}});
    }
}

TEST_P(TextOnEachBackend, BrokenAnimationLeavesTheTextAsItIs)
{
    U7TextClip& text = AddText("■");
    SetShadow(text, 100, 10, 0);
    // The expression does not compile. The frame in the middle of the animation must then equal
    // the one after its end, shadow included.
    Animate(text, R"(, "glyph": true)", "nonsense");
    EXPECT_TRUE(stage.Render(kMidwayMs) == stage.Render(1500));
}

TEST_F(Text, CompositeAnimationPutsMediaBehindAndInFront)
{
    U7TextClip& text = AddText("■");
    // The media are saved next to the manifest before Animate() opens the folder. The manifest
    // also lists missing.png, which is never written: that layer must not keep the others from
    // being drawn.
    Saved(FlatPicture({8, 8}, kGreen), "own/text_anim_plugin/in/back.png");
    // Split: the left half is the mask, here 50 %, and the right half the colour.
    QImage split = FlatPicture({16, 2}, kYellow);
    // Counts through the 8 by 2 pixels of the left half: the remainder is the column and the
    // quotient the row. Grey 128 of 255 is the mask of about one half.
    for (int pixel = 0; pixel < 16; ++pixel)
        split.setPixel(pixel % 8, pixel / 8, qRgb(128, 128, 128));
    Saved(split, "own/text_anim_plugin/in/front.png");
    Animate(text, R"(, "runtime": "composite", "layers": [{"src": "missing.png"},
        {"src": "back.png", "role": "background"}, {"src": "front.png", "alpha": "split-horizontal"}])",
            {});

    const QImage frame = stage.Render(kMidwayMs);
    // Taken after the animation, when no media layer covers the square and its box is whole.
    const QPoint centre = BoxOf(stage.Render(1500), kFill).center();
    // At the centre the front layer is mixed half and half over the fill. The layer is 8 by 2,
    // much wider than high, so 22 pixels further up the fill is bare.
    ExpectPixels(frame, {{centre.x(), centre.y(), Mix(kFill, kYellow, 0.5)}, {centre.x(), centre.y() - 22, kFill}});
    ExpectAroundSquare(frame, {{0, 4, kGreen}});
}

TEST_F(Text, CompositeBlurKeepsTheColourAndGlowTakesTheTint)
{
    U7TextClip& text = AddText("■");
    text.Style().SetFontColor(kWhite);
    const int edge = BoxOf(stage.Render(), kWhite).right() + 1;
    Animate(text,
            R"(, "runtime": "composite", "text": {"blur": {"enable": true, "radius": {"keys": [{"t": 0, "v": 5}]}}})",
            "getFromColor(uv)");
    // A blurred straight edge is at half strength where it was sharp. That gives a grey of about
    // 178; a blur that mixed in transparent black would be darker.
    ExpectPixels(stage.Render(kMidwayMs), {{edge, 135, Mix(kBackdrop, kWhite, 0.5)}}, 15);

    Animate(text, R"(, "runtime": "composite",
        "glow": {"enable": true, "color": [0, 1, 0], "intensity": {"keys": [{"t": 0, "v": 100}]}})",
            "getFromColor(uv)");
    const QRgb beside = stage.Render(kMidwayMs + 100).pixel(edge + 2, 135);
    // The text is white and the backdrop grey, so without a tint red and green would be equal; a
    // clear surplus of green can come from the glow's colour alone.
    EXPECT_GT(qGreen(beside), qRed(beside) + 15);
}

TEST_F(Text, RevealSlidesInFromTheEdge)
{
    U7TextClip& text = AddText("■");
    Enter(text, "reveal_left");
    const int shift = InkOf(stage.Render(kMidwayMs)).center().x() - InkOf(stage.Render(1500)).center().x();
    // A quarter of the way from the image's right edge to the canvas's is left.
    EXPECT_NEAR(shift, (kTextCanvas.width() - text.GetImageSize(0, 0).first) / 2 / 4, 3);
}

TEST_F(Text, StillTextIsDrawnOnceAndOnlyThoseOnScreenAreKept)
{
    U7TextClip& first = AddText("■");
    SetShadow(first, 100, 10, 0);
    const QImage drawn = stage.Render();
    // Not through an edit, so nothing tells the cache: a redraw would show it.
    first.Style().SetBold(true);
    // Drawing a single frame must neither show the change in the kept picture nor replace it, so
    // the render after it still equals the first.
    stage.Output().DrawClips(300, stage.GetClipPreview(U7Time(300)), U7VideoOutputBase::DrawCacheFlag::SingleFrame);
    EXPECT_TRUE(stage.Render(600) == drawn);
    stage.Output().ClearClipCache(&first);
    // Dropping the clip's cache forces a redraw, and now the bold style shows. This also proves
    // that the equality above came from the cache.
    EXPECT_FALSE(stage.Render(600) == drawn);

    U7TrackClip* last = &first;
    std::vector<std::size_t> counts;
    // Each subtitle follows the last one in time and is composed when its turn comes. If the
    // textures of those gone by were kept, the count would grow over the thirty rounds.
    for (int index = 1; index <= 30; ++index) {
        last = &AddText(QString("subtitle %1").arg(index), last);
        stage.Compose(index * Stage::kClipMs);
        counts.push_back(TextureCount());
    }
    EXPECT_EQ(counts.back(), counts.front());
    stage.Output().PrepareOutputFramebuffer();
    // Preparing the output's framebuffer lets go of what was kept for the clips, down to a single
    // texture.
    EXPECT_EQ(TextureCount(), 1u);
}

TEST_P(TextOnEachBackend, DecoratedLetterStacksItsLayers)
{
    // Fully transparent: laid over everything as the foreground, it must leave the layers below as
    // they are.
    Saved(FlatPicture({4, 4}, QColor(0, 0, 0, 0)), "own/decorated_letter_plugins/clear.png");
    WriteFile("own/decorated_letter_plugins/Own.json", R"({"name": "Own", "width": 54, "color": "#FF00FF",
        "enable_outline": true, "outline": [{"color": "#FFFF00", "width": 12}, {"color": "#FFFF00", "width": 10},
            {"color": "#FFFF00", "width": 9}, {"color": "#0000FF", "width": 5}],
        "enable_shadow": true, "shadow": {"color": "#FFFFFF", "alpha": 50, "blur": 0, "dis": 30, "rotation": 0},
        "enable_background": true, "background": {"alpha": 100, "width": 150, "source": 0, "color": "#00C800"},
        "enable_frontground": true, "frontground": {"alpha": 100, "source": 1, "texture": "clear.png"}})");
    U7DecoratedLetterPluginManager::OpenInstance(test::ScratchPath("own"));
    U7TrackClip* letter = stage.Add({ResourceType::Decoratedletter, "Own", "Own"});
    stage.Compose();
    letter->SetParameters({{"text", "■"}});
    // From the edge outwards, blue covers 5 pixels and the yellow rings reach to 12. To the right
    // the half white shadow over the green plate runs on to 30, and beyond it and on the left the
    // plate is bare.
    ExpectAroundSquare(
        stage.Render(),
        {{4, 0, kBlue}, {0, 10, kYellow}, {28, 0, Mix(kGreen, kWhite, 0.5)}, {34, 0, kGreen}, {-16, 0, kGreen}});
}

TEST_P(TextOnEachBackend, ATextPlacedInALetterStyleDrawsOnlyTheStylesOutlines)
{
    // A new text has outline layers of its own (the widest a blue one), which the style's one must replace.
    WriteFile("own/decorated_letter_plugins/Own.json", R"({"name": "Own", "width": 120, "color": "#FF00FF",
        "enable_outline": true, "outline": [{"color": "#FFFF00", "width": 4}]})");
    U7DecoratedLetterPluginManager::OpenInstance(test::ScratchPath("own"));
    auto& text = dynamic_cast<U7TextClip&>(*stage.Add({ResourceType::Text, {}, "Own"}));
    // The style is applied to a text that already exists, the way a user's choice would be, and
    // not given when the clip is made.
    ApplyTextPreset(text, U7Material(ResourceType::Decoratedletter, {}, "Own"));
    text.SetText("■");
    // The ring is 4 px wide and its pixels mix with the fill's edge: near enough to yellow, far from blue.
    ExpectAroundSquare(stage.Render(), {{2, 0, kYellow}, {7, 0, kBackdrop}, {0, 7, kBackdrop}}, 48);
}

TEST_P(TextOnEachBackend, TemplatePlacesTurnsAndFadesItsImages)
{
    Saved(QuarteredPicture({40, 40}), "template/mark.png");
    WriteFile("template/words.json", R"({"name": "words", "text": "■", "width": 120, "color": "#FF00FF"})");
    WriteFile("template/template.json", R"({"texts": [{"id": "a", "text_file": "words.json", "images": [
        {"id": "mark", "file": "mark.png", "anchor": "top_right", "offset": {"x": 40, "y": 0}, "animations": [
            {"property": "rotation", "keyframes": [{"time": 0, "value": 0}, {"time": 2, "value": 180}]},
            {"property": "visibility", "keyframes": [{"time": 0, "value": 1}, {"time": 2, "value": 0}]}]}]}]})");
    auto* clip = dynamic_cast<U7TextTemplateClip*>(
        stage.Add({ResourceType::TextTemplate, test::ScratchPath("template"), "template"}));
    U7TextClip& text = *clip->GetTextClips().at(0);
    text.Style().SetFontColor(kFill);
    text.SetText("■");

    const QImage start = stage.Render(0);
    // The centre of the mark's upper left quarter. Quarters are 20 pixels wide, so 20 right and 20
    // down is the centre of the lower right one.
    const QPoint quarter = BoxOf(start, kTL).center();
    EXPECT_GT(quarter.x(), BoxOf(start, kFill).right());
    EXPECT_LT(quarter.y(), BoxOf(start, kFill).top());
    ExpectPixels(start, {{quarter.x() + 20, quarter.y() + 20, kBR}});
    // Half way through the two seconds the mark is turned by 90 degrees counter-clockwise, which
    // brings its upper right quarter to this place, and it is half visible.
    ExpectPixels(stage.Render(1000), {{quarter.x(), quarter.y(), Mix(kBackdrop, kTR, 0.5)}});

    text.Style().SetFontColor(kBlue);
    // The text has no animation of its own: it stays where it was, and its blue is found unmixed,
    // so the turning and fading applied to the image alone.
    EXPECT_EQ(BoxOf(stage.Render(1000), kBlue).center(), BoxOf(start, kFill).center());
}

// Runs the plug-ins of all three slots as enter animations. The folder must be the program's own
// here, which the fixture's destructor ensures after tests that opened another. Each has to show
// something at 200 ms and a different picture at 600 ms.
TEST_F(Text, EveryShippedAnimationShowsAndMoves)
{
    U7TextClip& text = AddText("Ab字");
    for (const TextAnimSlot slot : {TextAnimSlot::Enter, TextAnimSlot::Exit, TextAnimSlot::Loop}) {
        for (const QString& name : U7TextAnimPluginManager::GetInstance()->GetPluginList(slot)) {
            SCOPED_TRACE(qPrintable(name));
            Enter(text, name);
            const QImage early = stage.Render(200);
            EXPECT_FALSE(InkOf(early).isNull());
            EXPECT_FALSE(early == stage.Render(600));
        }
    }
}

} // namespace
