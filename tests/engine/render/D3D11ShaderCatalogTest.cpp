/*
 * Checks U7D3D11ShaderCatalog inside a live U7D3D11Device, partly by asking for handles and partly
 * by drawing with them and reading pixels back. CatalogOnDevice owns the device, which owns the
 * catalog; a test takes a handle from the catalog, passes it to Draw and compares the result with
 * Near. WarningCounter watches what is logged, and ForwardingCatalog sits between the shipped
 * plug-ins and the catalog to keep the handles given out. The fixture only records whether it came
 * up, so a test asks Ready() first.
 */
#include "ShippedPlugins.h"
#include "plugins/U7ClipAnimPluginManager.h"
#include "plugins/U7EffectLocalPluginManager.h"
#include "plugins/U7EffectPluginManager.h"
#include "plugins/U7TransitionPluginManager.h"
#include "plugins/kit/ShaderWrapper.h"
#include "render/GlslProgram.h"
#include "render/GpuResources.h"
#include "render/U7D3D11BuiltinPrograms.h"
#include "render/U7D3D11Device.h"
#include "render/U7D3D11ShaderCatalog.h"
#include "support/Sandbox.h"
#include "text/anim/U7TextAnimPluginManager.h"

#include <gmock/gmock.h>

#include <QDirIterator>
#include <QFileInfo>

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using Pixel = std::array<int, 4>;
using Values = std::map<std::string, std::vector<float>>;

/// Two by two pixels, row 0 first.
constexpr std::array<std::uint8_t, 16> kPicture = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
constexpr Pixel kRed{255, 0, 0, 255};
constexpr Pixel kGreen{0, 255, 0, 255};
constexpr Pixel kBlue{0, 0, 255, 255};
constexpr Pixel kWhite{255, 255, 255, 255};

/// One texture of a draw: two by two RGBA, or a plane of a YUV picture.
struct Texture {
    // Also the bytes per pixel: Draw takes a row to be 2 * channels bytes long, so bytes must hold
    // 4 * channels values, 16 for RGBA and 8 for a chroma plane.
    int channels = 4;
    std::vector<std::uint8_t> bytes = {kPicture.begin(), kPicture.end()};
};

/// The catalog in the render device, drawn with as the compositor draws: a program, its values by name, textures on
/// units from 0, the quad over a target of two by two.
class CatalogOnDevice {
public:
    CatalogOnDevice()
    {
        // The device takes the catalog over, so a plain pointer to it is kept before the move.
        auto owned = std::make_unique<U7D3D11ShaderCatalog>();
        catalog = owned.get();
        device = std::make_unique<U7D3D11Device>(std::move(owned));
        // m_window is declared further down but is already built, since members are initialised
        // before this body runs.
        m_ready = device->Initialize(m_window) && m_target.Ensure(*device, {2, 2});
    }
    ~CatalogOnDevice()
    {
        // The target goes while the device still works; left to the member's destructor, it would
        // be released after Shutdown.
        m_target = {};
        device->Shutdown();
    }

    bool Ready() const { return m_ready; }

    /// Row 0 first.
    std::vector<Pixel> Draw(U7GpuHandle program, const Values& values, const std::vector<Texture>& textures = {{}},
                            const U7ImageDrawParams& placement = {})
    {
        m_target.BindAndClear();
        // The program comes first: values are set by name alone, without saying which program they
        // are meant for.
        device->UseProgram(program);
        device->SetImageDrawParams(placement);
        for (const auto& [name, numbers] : values)
            device->SetUniformValues(name, numbers);
        // Holds the textures until the pixels are read back. The place in the list is the unit, so
        // luma and chroma go to units 0 and 1.
        std::vector<GpuTexture> bound;
        for (const Texture& texture : textures) {
            bound.emplace_back();
            EXPECT_TRUE(
                bound.back().Update(*device, {2, 2, texture.channels, 1, 2 * texture.channels}, texture.bytes.data()));
            device->BindTexture2D(static_cast<int>(bound.size()) - 1, bound.back().Handle());
        }
        device->DrawFullscreenQuad(false);
        std::array<std::uint8_t, 16> rgba{};
        EXPECT_TRUE(device->ReadRenderTarget(m_target.Target(), 0, 0, 2, 2, rgba.data()));
        std::vector<Pixel> pixels;
        for (std::size_t i = 0; i < 4; ++i)
            pixels.push_back({rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2], rgba[4 * i + 3]});
        // Units are emptied before bound is destroyed, so that the device keeps no handle of a
        // texture that is gone.
        for (int unit = 0; unit < static_cast<int>(bound.size()); ++unit)
            device->BindTexture2D(unit, {});
        return pixels;
    }

    U7D3D11ShaderCatalog* catalog = nullptr;
    std::unique_ptr<U7D3D11Device> device;

private:
    const platform::WindowHandle m_window = std::make_shared<platform::NativeWindow>(0, QSize(0, 0));
    GpuTarget m_target;
    bool m_ready = false;
};

// Alpha is compared too. One step of tolerance absorbs rounding: 0.5 * 255 is 127.5, which may be
// read back as 127 or 128.
testing::Matcher<Pixel> Near(const Pixel& expected, int tolerance = 1)
{
    return testing::Truly([=](const Pixel& got) {
        for (std::size_t c = 0; c < 4; ++c) {
            if (std::abs(got[c] - expected[c]) > tolerance)
                return false;
        }
        return true;
    });
}

/// Counts the warnings that contain a text while it lives.
class WarningCounter {
public:
    explicit WarningCounter(std::string text)
    {
        // Qt takes a plain function as its handler, so the lambda cannot capture and both text and
        // count are static. A second counter takes them over: read the first one's Count() before
        // making another.
        s_text = std::move(text);
        s_count = 0;
        m_previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
            if (type == QtWarningMsg && message.toStdString().find(s_text) != std::string::npos)
                ++s_count;
        });
    }
    ~WarningCounter() { qInstallMessageHandler(m_previous); }
    int Count() const { return s_count; }

private:
    static inline std::string s_text;
    static inline int s_count = 0;
    QtMessageHandler m_previous;
};

// ---------------------------------------------------------------------------------------------------------------

TEST(D3D11ShaderCatalog, EveryBuiltinProgramCompiles)
{
    CatalogOnDevice gpu;
    ASSERT_TRUE(gpu.Ready());
    using enum U7BuiltinProgram;
    const std::vector<U7BuiltinProgram> own = {Video,
                                               Image,
                                               Blend,
                                               YUVToRGB,
                                               MaterialLostOverlay,
                                               Mask,
                                               EffectMaskMix,
                                               Lut,
                                               Lut3D,
                                               LutStrip2D,
                                               LutSkinBg,
                                               BlackWhite,
                                               Nostalgia,
                                               YellowTone,
                                               TransitionFade,
                                               TransitionHMove,
                                               TransitionVMove,
                                               TransitionDiagonal,
                                               TransitionDiagonal2,
                                               TransitionHLouver,
                                               TransitionVLouver,
                                               TransitionIRound,
                                               TransitionORound,
                                               TransitionLayer,
                                               Blur,
                                               BloomBright,
                                               BloomComposite,
                                               SoftenDirectional,
                                               SoftenComposite};
    // Programs that share a handle collapse to one entry here, so the size shows an alias that
    // FindProgram would let pass.
    std::set<std::uint64_t> ids;
    for (const U7BuiltinProgram program : own) {
        const U7GpuHandle handle = gpu.catalog->GetProgram(program);
        EXPECT_NE(gpu.catalog->FindProgram(handle), nullptr) << static_cast<int>(program);
        ids.insert(handle.id);
    }
    EXPECT_EQ(ids.size(), own.size()) << "each its own program";
    // The text pictures are drawn on the CPU here: those that stand for the image program are it, the rest are absent.
    for (const U7BuiltinProgram program : {CropImage, Text, Sample, Outline})
        EXPECT_EQ(gpu.catalog->GetProgram(program), gpu.catalog->GetProgram(Image));
    for (const U7BuiltinProgram program : {UnderLine, TextDecal, TextBackground, GlowComposite, RayGlow, OutlineField})
        EXPECT_FALSE(gpu.catalog->GetProgram(program));
    EXPECT_EQ(gpu.catalog->GetProgram(Image).id, 1U);

    // Every stage of the clip program alone, and with YUV planes.
    const std::vector<bool U7VideoFeatures::*> stages = {&U7VideoFeatures::colorKey,  &U7VideoFeatures::whiteBalance,
                                                         &U7VideoFeatures::tone,      &U7VideoFeatures::wheels,
                                                         &U7VideoFeatures::hslBands,  &U7VideoFeatures::curves,
                                                         &U7VideoFeatures::screenMask};
    // Without yuv the two pixel-for-pixel flags are false as well, so those requests repeat the
    // plain variant: 20 requests cover 8 + 10 = 18 different feature sets.
    for (const bool yuv : {false, true}) {
        EXPECT_TRUE(gpu.catalog->GetVideoProgramVariant({.yuv = yuv}));
        EXPECT_TRUE(gpu.catalog->GetVideoProgramVariant({.yuv = yuv, .lumaPixelForPixel = yuv}));
        EXPECT_TRUE(gpu.catalog->GetVideoProgramVariant({.yuv = yuv, .chromaPixelForPixel = yuv}));
        for (const auto stage : stages) {
            // Built anew for each stage, so that stages do not pile up.
            U7VideoFeatures features{.yuv = yuv};
            features.*stage = true;
            EXPECT_TRUE(gpu.catalog->GetVideoProgramVariant(features));
        }
    }
}

// Handles taken while the catalog works are tried again after Shutdown: old ids find nothing, new
// requests give empty handles, and a start without a device is refused.
TEST(D3D11ShaderCatalog, ShutdownForgetsEveryProgram)
{
    CatalogOnDevice gpu;
    ASSERT_TRUE(gpu.Ready());
    const U7GpuHandle image = gpu.catalog->GetProgram(U7BuiltinProgram::Image);
    const U7GpuHandle plugin = gpu.catalog->CompilePluginProgram(
        "float4 main(float4 pos : SV_POSITION) : SV_TARGET { return float4(1.0, 0.0, 0.0, 1.0); }", {});
    ASSERT_TRUE(plugin);
    gpu.catalog->Shutdown(false);
    EXPECT_FALSE(gpu.catalog->GetProgram(U7BuiltinProgram::Image));
    EXPECT_EQ(gpu.catalog->FindProgram(image), nullptr);
    EXPECT_EQ(gpu.catalog->FindProgram(plugin), nullptr);
    EXPECT_FALSE(gpu.catalog->CompilePluginProgram("#version 330 core\nvoid main() {}", {}));
    EXPECT_FALSE(gpu.catalog->Initialize(nullptr));
}

// The vertex stage turns the quad as OpenGL's does: the matrix arrives column by column.
TEST(D3D11ShaderCatalog, ThePictureIsPlacedAndTurnedAsOnOpenGl)
{
    CatalogOnDevice gpu;
    ASSERT_TRUE(gpu.Ready());
    // The first two columns of the turn below are (0, 1) and (-1, 0), so (x, y) goes to (-y, x)
    // and the top right corner (1, 1) lands at (-1, 1). Were the same sixteen numbers read row by
    // row, the turn would be clockwise and the rows would come out as blue, red and white, green.
    const U7GpuHandle image = gpu.catalog->GetProgram(U7BuiltinProgram::Image);
    // f turns rows over, so that the picture's row 0 is the top of the target, where Direct3D keeps row 0.
    EXPECT_THAT(gpu.Draw(image, {}, {{}}, {.f = 1}),
                testing::ElementsAre(Near(kRed), Near(kGreen), Near(kBlue), Near(kWhite)));
    EXPECT_THAT(gpu.Draw(image, {}, {{}}, {.f = 1, .mirror = 1}),
                testing::ElementsAre(Near(kGreen), Near(kRed), Near(kWhite), Near(kBlue)));
    // A quarter turn counter-clockwise brings the top right corner to the top left.
    EXPECT_THAT(gpu.Draw(image, {}, {{}}, {.rotation = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, .f = 1}),
                testing::ElementsAre(Near(kGreen), Near(kWhite), Near(kRed), Near(kBlue)));
}

struct Yuv {
    const char* what;
    bool fullRange;
    Pixel expected;
};

class YuvPlanes : public testing::TestWithParam<Yuv> {};

// One grey-ish pixel with a red cast, BT.601 factors of limited range as the colour-matrix rule gives them.
TEST_P(YuvPlanes, DecodeWithTheFactorsOfTheirRange)
{
    CatalogOnDevice gpu;
    ASSERT_TRUE(gpu.Ready());
    const U7GpuHandle program = gpu.catalog->GetVideoProgramVariant({.yuv = true});
    const Texture luma{.channels = 1, .bytes = {128, 128, 128, 128}};
    // U is 128, its neutral value, and V is 160, 32 above it, so the cast comes from V alone.
    const Texture chroma{.channels = 2, .bytes = {128, 160, 128, 160, 128, 160, 128, 160}};
    gpu.device->UseProgram(program);
    // Draw sets the placement and the named values but no YUV parameters, so they go to the device
    // beforehand. The factors are the limited-range ones in both cases, and full range has to
    // scale them down: 1.596027 * 224 / 255 is 1.402.
    gpu.device->SetYuvDrawParams({8, GetParam().fullRange, 1.596027f, 2.017232f, 0.391762f, 0.812968f});
    const auto pixels = gpu.Draw(program, {}, {luma, chroma}, {.f = 1});
    ASSERT_EQ(pixels.size(), 4U);
    // Limited range, worked through: Y becomes (128 - 16) * 255 / 219 = 130.4, R is 130.4 + 1.596
    // * 32 = 181.5 and G is 130.4 - 0.813 * 32 = 104.4. The planes are uniform, so one pixel
    // speaks for the four.
    EXPECT_THAT(pixels[0], Near(GetParam().expected));
}

// Full range: R = Y + 1.402 V and G = Y - 0.714 V, with V = 32 / 255; limited range stretches Y and keeps 1.596 V.
INSTANTIATE_TEST_SUITE_P(D3D11ShaderCatalog, YuvPlanes,
                         testing::Values(Yuv{"FullRange", true, {173, 105, 128, 255}},
                                         Yuv{"LimitedRange", false, {182, 104, 130, 255}}),
                         [](const auto& info) { return std::string(info.param.what); });

// A filter plug-in's own parameters and the clip's intensity reach it by name, as on OpenGL, also a parameter whose
// name HLSL keeps for itself.
TEST(D3D11ShaderCatalog, APluginFilterTakesItsValuesByName)
{
    CatalogOnDevice gpu;
    ASSERT_TRUE(gpu.Ready());
    // Each value ends in a channel of its own: 0.5, the second part of tint, 0.25 and 0.75 come
    // back as 128, 255, 64 and 191. A value that went to the wrong name would show.
    const ProgramSource source = ShaderWrapper::LocalFilter().Wrap(
        "uniform float amount;\nuniform vec2 tint;\nuniform float point;\nuniform float intensity;\n"
        "void main() { FragColor = vec4(amount, tint.y, intensity, point); }");
    const U7GpuHandle program = gpu.catalog->CompilePluginProgram(source.fragment, {});
    ASSERT_TRUE(program);
    // The same fragment text gives the same handle again, even with another second argument.
    EXPECT_EQ(gpu.catalog->CompilePluginProgram(source.fragment, "ignored"), program);
    const auto pixels =
        gpu.Draw(program, {{"amount", {0.5f}}, {"tint", {0, 1}}, {"point", {0.75f}}, {"intensity", {0.25f}}});
    ASSERT_EQ(pixels.size(), 4U);
    EXPECT_THAT(pixels[0], Near({128, 255, 64, 191}));
}

// The missing semicolon makes the pixel stage fail. The second request must give an empty handle
// again without another compile, which shows as a single warning.
TEST(D3D11ShaderCatalog, ABrokenPluginIsCompiledOnceAndGivesNoProgram)
{
    CatalogOnDevice gpu;
    ASSERT_TRUE(gpu.Ready());
    const ProgramSource source = ShaderWrapper::LocalFilter().Wrap("void main() { FragColor = vec4(1.0) }");
    const WarningCounter failures("failed to compile PS");
    EXPECT_FALSE(gpu.catalog->CompilePluginProgram(source.fragment, {}));
    EXPECT_FALSE(gpu.catalog->CompilePluginProgram(source.fragment, {}));
    EXPECT_EQ(failures.Count(), 1);

    // Takes over the shared text and count, which is why the failures were read above. Text that
    // is neither GLSL nor HLSL is refused with a warning of its own.
    const WarningCounter unknown("unrecognized shader content");
    EXPECT_FALSE(gpu.catalog->CompilePluginProgram("just words", {}));
    EXPECT_EQ(unknown.Count(), 1);
}

/// Hands each source on to the catalog and keeps what it gave.
class ForwardingCatalog final : public IU7ShaderCatalog {
public:
    explicit ForwardingCatalog(IU7ShaderCatalog& catalog) : m_catalog(catalog) {}
    void CompileAll() override {}
    U7GpuHandle GetProgram(U7BuiltinProgram program) const override { return m_catalog.GetProgram(program); }
    U7GpuHandle GetVideoProgramVariant(U7VideoFeatures features) const override
    {
        return m_catalog.GetVideoProgramVariant(features);
    }
    U7GpuHandle CompilePluginProgram(const QString& fragmentSource, const QString& vertexSource) override
    {
        const U7GpuHandle program = m_catalog.CompilePluginProgram(fragmentSource, vertexSource);
        // Kept even when the handle is empty, so that a failed source shows up in the check
        // afterwards.
        results.emplace_back(fragmentSource, program);
        return program;
    }

    std::vector<std::pair<QString, U7GpuHandle>> results;

private:
    IU7ShaderCatalog& m_catalog;
};

TEST(D3D11ShaderCatalog, EveryShippedPluginAndTextLayerProgramCompiles)
{
    CatalogOnDevice gpu;
    ASSERT_TRUE(gpu.Ready());
    ForwardingCatalog catalog(*gpu.catalog);
    test::BuildEveryShippedPlugin(catalog);

    U7TextAnimPluginManager textAnims{test::SourcePath("content")};
    int textLayerPrograms = 0;
    for (QDirIterator it(":/shader/TextLayer", {"*.glsl"}); it.hasNext();) {
        const QString path = it.next();
        const QByteArray text = LoadShaderSource(path);
        textAnims.GetBuiltinProgram(&catalog, QFileInfo(path).completeBaseName(), text.constData());
        ++textLayerPrograms;
    }
    // Lower bounds, so that a missing resource folder or an empty plug-in list fails here; the
    // loop below would have nothing to check and pass.
    EXPECT_GT(textLayerPrograms, 10);
    EXPECT_GT(catalog.results.size(), 20U);
    for (const auto& [source, program] : catalog.results)
        EXPECT_NE(gpu.catalog->FindProgram(program), nullptr) << source.toStdString();
}

// What the compiler makes of a constant buffer is where a draw writes its members: comments move none of them, and
// the names the OpenGL programs give some values reach them, a vector spread over two members included.
TEST(D3D11ShaderCatalog, AnHlslProgramTakesItsConstantsByTheirOwnAndTheirOpenGlNames)
{
    CatalogOnDevice gpu;
    ASSERT_TRUE(gpu.Ready());
    // The compiler puts mode at byte 0, keep at 4, resolutionX at 8, resolutionY at 12 and
    // mosaicProgress at 16. The brace inside a comment would end the block early for a scan that
    // stops at the first closing brace. mode is an int set from the float 2 and has to be
    // converted: copied bit for bit, 2.0f would read as 1073741824.
    const U7GpuHandle program = gpu.catalog->CompilePluginProgram(R"(
cbuffer Values : register(b2)
{
    // What stays sharp: 0 nothing, 1 an oval, 2 a band.
    int mode;
    float keep; /* 0 to 1 } */
    // The picture's size, as the filters have it.
    float resolutionX;
    float resolutionY;
    float mosaicProgress;
};
float4 main(float4 pos : SV_POSITION) : SV_TARGET { return float4(mode / 4.0, keep, resolutionY, mosaicProgress); }
)",
                                                                  {});
    ASSERT_TRUE(program);
    // The pixel is 2 / 4, 0.25, 0.75 and 1, so 128, 64, 191 and 255. Of the two numbers of
    // iResolution only the second shows, which proves that it reached resolutionY.
    const auto pixels =
        gpu.Draw(program, {{"mode", {2}}, {"keep", {0.25f}}, {"iResolution", {0.1f, 0.75f}}, {"progress", {1}}});
    ASSERT_EQ(pixels.size(), 4U);
    EXPECT_THAT(pixels[0], Near({128, 64, 191, 255}));
}

} // namespace
