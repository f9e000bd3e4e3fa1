#include "d3d11/ComPtr.h"
#include "d3d11/D3D11.h"
#include "plugins/U7ClipAnimPluginManager.h"
#include "plugins/U7EffectLocalPluginManager.h"
#include "plugins/U7EffectPluginManager.h"
#include "plugins/U7TransitionPluginManager.h"
#include "plugins/kit/ShaderWrapper.h"
#include "render/GlslProgram.h"
#include "render/U7D3D11ShaderCatalog.h"
#include "support/Sandbox.h"
#include "text/anim/U7TextAnimPluginManager.h"

#include <gmock/gmock.h>

#include <QDirIterator>
#include <QFileInfo>

#include <array>
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using Pixel = std::array<int, 4>;
using Values = std::map<std::string, std::vector<float>>;

/// Two by two pixels, row 0 first.
using Picture = std::array<std::uint8_t, 16>;
constexpr Picture kPicture = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
constexpr Pixel kRed{255, 0, 0, 255};
constexpr Pixel kGreen{0, 255, 0, 255};
constexpr Pixel kBlue{0, 0, 255, 255};
constexpr Pixel kWhite{255, 255, 255, 255};

/// The shared quad, v = 1 at the top, as the render device draws it.
constexpr float kQuad[] = {1, 1, 0, 1, 1, 1, -1, 0, 1, 0, -1, -1, 0, 0, 0, -1, 1, 0, 0, 1};
constexpr std::uint16_t kQuadIndices[] = {0, 1, 3, 1, 2, 3};

/// One texture of a draw: two by two RGBA, or the planes of a YUV picture.
struct Texture {
    int width = 2;
    int height = 2;
    DXGI_FORMAT format = DXGI_FORMAT_R8G8B8A8_UNORM;
    std::vector<std::uint8_t> bytes = {kPicture.begin(), kPicture.end()};
};

/// A catalog on a device of its own, and a draw that sets a program's inputs by name, as the render device does.
class CatalogOnDevice {
public:
    CatalogOnDevice()
    {
        const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_0};
        D3D_FEATURE_LEVEL level{};
        if (D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, levels, 1, D3D11_SDK_VERSION, &m_device,
                              &level, &m_context) == S_OK)
            m_ready = catalog.Initialize(m_device.Get());
    }

    bool Ready() const { return m_ready; }
    ID3D11Device* Device() const { return m_device.Get(); }

    /// Row 0 first; empty when the program has no shader.
    std::vector<Pixel> Draw(U7GpuHandle program, const Values& values, const std::vector<Texture>& textures = {{}},
                            const Values& transform = {})
    {
        ID3D11PixelShader* shader = catalog.ResolvePixelShader(program);
        const D3D11ConstantLayout* layout = catalog.ResolveConstants(program);
        if (!shader || !layout)
            return {};

        std::array<std::vector<std::byte>, D3D11ConstantLayout::kSlots> blocks;
        for (int slot = 0; slot < D3D11ConstantLayout::kSlots; ++slot)
            blocks[slot].resize(static_cast<std::size_t>(std::max(layout->BufferSize(slot), 16)));
        for (const auto& [name, numbers] : values)
            EXPECT_TRUE(layout->Write(name, numbers, blocks[static_cast<std::size_t>(layout->Find(name)->slot)]))
                << name;
        std::vector<std::byte> vertexBlock(static_cast<std::size_t>(catalog.VertexConstants().BufferSize(0)));
        Values placement = {
            {"scalar", {1, 1}}, {"scale", {1, 1}}, {"rotation", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};
        for (const auto& [name, numbers] : transform)
            placement[name] = numbers;
        for (const auto& [name, numbers] : placement)
            EXPECT_TRUE(catalog.VertexConstants().Write(name, numbers, vertexBlock)) << name;

        const auto vertices = Buffer(sizeof kQuad, D3D11_BIND_VERTEX_BUFFER, kQuad);
        const auto indices = Buffer(sizeof kQuadIndices, D3D11_BIND_INDEX_BUFFER, kQuadIndices);
        const auto transformBuffer =
            Buffer(static_cast<UINT>(vertexBlock.size()), D3D11_BIND_CONSTANT_BUFFER, vertexBlock.data());
        std::vector<ComPtr<ID3D11Buffer>> constants;
        for (const auto& block : blocks)
            constants.push_back(Buffer(static_cast<UINT>(block.size()), D3D11_BIND_CONSTANT_BUFFER, block.data()));
        std::vector<ComPtr<ID3D11Texture2D>> pictures;
        std::vector<ComPtr<ID3D11ShaderResourceView>> views;
        for (const Texture& texture : textures) {
            pictures.push_back(MakeTexture(texture, D3D11_BIND_SHADER_RESOURCE));
            views.emplace_back();
            m_device->CreateShaderResourceView(pictures.back().Get(), nullptr, &views.back());
        }
        const auto target = MakeTexture({.bytes = {}}, D3D11_BIND_RENDER_TARGET);
        ComPtr<ID3D11RenderTargetView> targetView;
        m_device->CreateRenderTargetView(target.Get(), nullptr, &targetView);
        D3D11_SAMPLER_DESC samplerDesc{};
        samplerDesc.Filter = D3D11_FILTER_MIN_MAG_MIP_POINT;
        samplerDesc.AddressU = samplerDesc.AddressV = samplerDesc.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
        samplerDesc.MaxLOD = 1000;
        ComPtr<ID3D11SamplerState> sampler;
        m_device->CreateSamplerState(&samplerDesc, &sampler);

        const UINT stride = 20;
        const UINT offset = 0;
        m_context->IASetVertexBuffers(0, 1, vertices.GetAddressOf(), &stride, &offset);
        m_context->IASetIndexBuffer(indices.Get(), DXGI_FORMAT_R16_UINT, 0);
        m_context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        m_context->IASetInputLayout(catalog.InputLayout());
        m_context->VSSetShader(catalog.VertexShader(), nullptr, 0);
        m_context->VSSetConstantBuffers(0, 1, transformBuffer.GetAddressOf());
        m_context->PSSetShader(shader, nullptr, 0);
        std::vector<ID3D11Buffer*> bound;
        for (const auto& buffer : constants)
            bound.push_back(buffer.Get());
        m_context->PSSetConstantBuffers(0, static_cast<UINT>(bound.size()), bound.data());
        std::vector<ID3D11ShaderResourceView*> boundViews;
        for (const auto& view : views)
            boundViews.push_back(view.Get());
        m_context->PSSetShaderResources(0, static_cast<UINT>(boundViews.size()), boundViews.data());
        m_context->PSSetSamplers(0, 1, sampler.GetAddressOf());
        const D3D11_VIEWPORT viewport{0, 0, 2, 2, 0, 1};
        m_context->RSSetViewports(1, &viewport);
        m_context->OMSetRenderTargets(1, targetView.GetAddressOf(), nullptr);
        const float clear[4] = {};
        m_context->ClearRenderTargetView(targetView.Get(), clear);
        m_context->DrawIndexed(6, 0, 0);
        return Read(target.Get());
    }

    U7D3D11ShaderCatalog catalog;

private:
    ComPtr<ID3D11Buffer> Buffer(UINT bytes, UINT bind, const void* data)
    {
        const D3D11_BUFFER_DESC desc{bytes, D3D11_USAGE_DEFAULT, bind, 0, 0, 0};
        const D3D11_SUBRESOURCE_DATA initial{data, 0, 0};
        ComPtr<ID3D11Buffer> buffer;
        EXPECT_EQ(m_device->CreateBuffer(&desc, &initial, &buffer), S_OK);
        return buffer;
    }

    ComPtr<ID3D11Texture2D> MakeTexture(const Texture& texture, UINT bind)
    {
        const D3D11_TEXTURE2D_DESC desc{static_cast<UINT>(texture.width),
                                        static_cast<UINT>(texture.height),
                                        1,
                                        1,
                                        texture.format,
                                        {1, 0},
                                        D3D11_USAGE_DEFAULT,
                                        bind,
                                        0,
                                        0};
        const UINT pixelBytes = texture.format == DXGI_FORMAT_R8_UNORM     ? 1
                                : texture.format == DXGI_FORMAT_R8G8_UNORM ? 2
                                                                           : 4;
        const D3D11_SUBRESOURCE_DATA data{texture.bytes.data(), pixelBytes * static_cast<UINT>(texture.width), 0};
        ComPtr<ID3D11Texture2D> result;
        EXPECT_EQ(m_device->CreateTexture2D(&desc, texture.bytes.empty() ? nullptr : &data, &result), S_OK);
        return result;
    }

    std::vector<Pixel> Read(ID3D11Texture2D* texture)
    {
        D3D11_TEXTURE2D_DESC desc{};
        texture->GetDesc(&desc);
        desc.Usage = D3D11_USAGE_STAGING;
        desc.BindFlags = 0;
        desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
        ComPtr<ID3D11Texture2D> staging;
        EXPECT_EQ(m_device->CreateTexture2D(&desc, nullptr, &staging), S_OK);
        m_context->CopyResource(staging.Get(), texture);
        D3D11_MAPPED_SUBRESOURCE mapped{};
        EXPECT_EQ(m_context->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped), S_OK);
        std::vector<Pixel> pixels;
        for (UINT y = 0; y < 2; ++y) {
            const auto* row = static_cast<const std::uint8_t*>(mapped.pData) + std::size_t(y) * mapped.RowPitch;
            for (UINT x = 0; x < 2; ++x)
                pixels.push_back({row[x * 4], row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3]});
        }
        m_context->Unmap(staging.Get(), 0);
        return pixels;
    }

    bool m_ready = false;
    ComPtr<ID3D11Device> m_device;
    ComPtr<ID3D11DeviceContext> m_context;
};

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
                                               Blur,
                                               BloomBright,
                                               BloomComposite,
                                               SoftenDirectional,
                                               SoftenComposite};
    std::set<std::uint64_t> ids;
    for (const U7BuiltinProgram program : own) {
        const U7GpuHandle handle = gpu.catalog.GetProgram(program);
        EXPECT_NE(gpu.catalog.ResolvePixelShader(handle), nullptr) << static_cast<int>(program);
        ids.insert(handle.id);
    }
    EXPECT_EQ(ids.size(), own.size()) << "each its own program";
    // The text pictures are drawn on the CPU here: those that stand for the image program are it, the rest are absent.
    for (const U7BuiltinProgram program : {CropImage, Text, Sample, Outline})
        EXPECT_EQ(gpu.catalog.GetProgram(program), gpu.catalog.GetProgram(Image));
    for (const U7BuiltinProgram program : {UnderLine, TextDecal, TextBackground, GlowComposite, RayGlow, OutlineField})
        EXPECT_FALSE(gpu.catalog.GetProgram(program));
    EXPECT_EQ(gpu.catalog.GetProgram(Image).id, 1U);

    // Every stage of the clip program alone, and with YUV planes.
    const std::vector<bool U7VideoFeatures::*> stages = {&U7VideoFeatures::colorKey,  &U7VideoFeatures::whiteBalance,
                                                         &U7VideoFeatures::tone,      &U7VideoFeatures::wheels,
                                                         &U7VideoFeatures::hslBands,  &U7VideoFeatures::curves,
                                                         &U7VideoFeatures::screenMask};
    for (const bool yuv : {false, true}) {
        EXPECT_TRUE(gpu.catalog.GetVideoProgramVariant({.yuv = yuv}));
        EXPECT_TRUE(gpu.catalog.GetVideoProgramVariant({.yuv = yuv, .lumaPixelForPixel = yuv}));
        for (const auto stage : stages) {
            U7VideoFeatures features{.yuv = yuv};
            features.*stage = true;
            EXPECT_TRUE(gpu.catalog.GetVideoProgramVariant(features));
        }
    }
}

TEST(D3D11ShaderCatalog, ShutdownForgetsEveryProgram)
{
    CatalogOnDevice gpu;
    ASSERT_TRUE(gpu.Ready());
    const U7GpuHandle image = gpu.catalog.GetProgram(U7BuiltinProgram::Image);
    const U7GpuHandle plugin = gpu.catalog.CompilePluginProgram(
        "float4 main(float4 pos : SV_POSITION) : SV_TARGET { return float4(1.0, 0.0, 0.0, 1.0); }", {});
    ASSERT_TRUE(plugin);
    gpu.catalog.Shutdown(false);
    EXPECT_FALSE(gpu.catalog.GetProgram(U7BuiltinProgram::Image));
    EXPECT_EQ(gpu.catalog.ResolvePixelShader(image), nullptr);
    EXPECT_EQ(gpu.catalog.ResolvePixelShader(plugin), nullptr);
    EXPECT_FALSE(gpu.catalog.CompilePluginProgram("#version 330 core\nvoid main() {}", {}));
    EXPECT_FALSE(gpu.catalog.Initialize(nullptr));
}

// The vertex stage turns the quad as OpenGL's does: the matrix arrives column by column.
TEST(D3D11ShaderCatalog, ThePictureIsPlacedAndTurnedAsOnOpenGl)
{
    CatalogOnDevice gpu;
    ASSERT_TRUE(gpu.Ready());
    const U7GpuHandle image = gpu.catalog.GetProgram(U7BuiltinProgram::Image);
    // f turns rows over, so that the picture's row 0 is the top of the target, where Direct3D keeps row 0.
    EXPECT_THAT(gpu.Draw(image, {{"f", {1}}}),
                testing::ElementsAre(Near(kRed), Near(kGreen), Near(kBlue), Near(kWhite)));
    EXPECT_THAT(gpu.Draw(image, {{"f", {1}}, {"mirror", {1}}}),
                testing::ElementsAre(Near(kGreen), Near(kRed), Near(kWhite), Near(kBlue)));
    // A quarter turn counter-clockwise brings the top right corner to the top left.
    const Values quarterTurn = {{"rotation", {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};
    EXPECT_THAT(gpu.Draw(image, {{"f", {1}}}, {{}}, quarterTurn),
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
    const U7GpuHandle program = gpu.catalog.GetVideoProgramVariant({.yuv = true});
    const Texture luma{.width = 2, .height = 2, .format = DXGI_FORMAT_R8_UNORM, .bytes = {128, 128, 128, 128}};
    const Texture chroma{
        .width = 2, .height = 2, .format = DXGI_FORMAT_R8G8_UNORM, .bytes = {128, 160, 128, 160, 128, 160, 128, 160}};
    const auto pixels = gpu.Draw(program,
                                 {{"f", {1}},
                                  {"bits_per_pixel", {8}},
                                  {"full_range", {GetParam().fullRange ? 1.0f : 0.0f}},
                                  {"yuv_crv", {1.596027f}},
                                  {"yuv_cgu", {0.391762f}},
                                  {"yuv_cgv", {0.812968f}},
                                  {"yuv_cbu", {2.017232f}}},
                                 {luma, chroma});
    ASSERT_EQ(pixels.size(), 4U);
    EXPECT_THAT(pixels[0], Near(GetParam().expected));
}

// Full range: R = Y + 1.402 V and G = Y - 0.714 V, with V = 32 / 255; limited range stretches Y and keeps 1.596 V.
INSTANTIATE_TEST_SUITE_P(D3D11ShaderCatalog, YuvPlanes,
                         testing::Values(Yuv{"FullRange", true, {173, 105, 128, 255}},
                                         Yuv{"LimitedRange", false, {182, 104, 130, 255}}),
                         [](const auto& info) { return std::string(info.param.what); });

// A filter plug-in's own parameters and the clip's intensity reach it by name, as on OpenGL.
TEST(D3D11ShaderCatalog, APluginFilterTakesItsValuesByName)
{
    CatalogOnDevice gpu;
    ASSERT_TRUE(gpu.Ready());
    const ProgramSource source =
        ShaderWrapper::LocalFilter().Wrap("uniform float amount;\nuniform vec2 tint;\nuniform float intensity;\n"
                                          "void main() { FragColor = vec4(amount, tint.y, intensity, 1.0); }");
    const U7GpuHandle program = gpu.catalog.CompilePluginProgram(source.fragment, {});
    ASSERT_TRUE(program);
    EXPECT_EQ(gpu.catalog.CompilePluginProgram(source.fragment, "ignored"), program);
    const auto pixels = gpu.Draw(program, {{"amount", {0.5f}}, {"tint", {0, 1}}, {"intensity", {0.25f}}});
    ASSERT_EQ(pixels.size(), 4U);
    EXPECT_THAT(pixels[0], Near({128, 255, 64, 255}));
}

TEST(D3D11ShaderCatalog, ABrokenPluginIsCompiledOnceAndGivesNoProgram)
{
    CatalogOnDevice gpu;
    ASSERT_TRUE(gpu.Ready());
    const ProgramSource source = ShaderWrapper::LocalFilter().Wrap("void main() { FragColor = vec4(1.0) }");
    const WarningCounter failures("failed to compile PS");
    EXPECT_FALSE(gpu.catalog.CompilePluginProgram(source.fragment, {}));
    EXPECT_FALSE(gpu.catalog.CompilePluginProgram(source.fragment, {}));
    EXPECT_EQ(failures.Count(), 1);

    const WarningCounter unknown("unrecognized shader content");
    EXPECT_FALSE(gpu.catalog.CompilePluginProgram("just words", {}));
    EXPECT_EQ(unknown.Count(), 1);
}

/// Hands each source on to the catalog and keeps what it gave.
class ForwardingCatalog final : public IU7ShaderCatalog {
public:
    explicit ForwardingCatalog(U7D3D11ShaderCatalog& catalog) : m_catalog(catalog) {}
    void CompileAll() override {}
    U7GpuHandle GetProgram(U7BuiltinProgram program) const override { return m_catalog.GetProgram(program); }
    U7GpuHandle GetVideoProgramVariant(U7VideoFeatures features) const override
    {
        return m_catalog.GetVideoProgramVariant(features);
    }
    U7GpuHandle CompilePluginProgram(const QString& fragmentSource, const QString& vertexSource) override
    {
        const U7GpuHandle program = m_catalog.CompilePluginProgram(fragmentSource, vertexSource);
        results.emplace_back(fragmentSource, program);
        return program;
    }

    std::vector<std::pair<QString, U7GpuHandle>> results;

private:
    U7D3D11ShaderCatalog& m_catalog;
};

template <class Registry>
void BuildAll(Registry& registry, const QStringList& names, IU7ShaderCatalog& catalog)
{
    for (const QString& name : names) {
        const auto desc = registry.GetPlugin(name);
        for (int pass = 0; pass < std::max<int>(static_cast<int>(desc->passes.size()), 1); ++pass)
            registry.GetPassProgram(&catalog, name, pass);
    }
}

TEST(D3D11ShaderCatalog, EveryShippedPluginAndTextLayerProgramCompiles)
{
    CatalogOnDevice gpu;
    ASSERT_TRUE(gpu.Ready());
    ForwardingCatalog catalog(gpu.catalog);
    const QString content = test::SourcePath("content");
    U7ClipAnimPluginManager clipAnims{content};
    U7TextAnimPluginManager textAnims{content};
    U7EffectLocalPluginManager filters{content};
    U7EffectPluginManager effects{content};
    U7TransitionPluginManager transitions{content};
    BuildAll(clipAnims, clipAnims.GetPluginList(ClipAnimSlot::In) + clipAnims.GetPluginList(ClipAnimSlot::Out),
             catalog);
    BuildAll(textAnims,
             textAnims.GetPluginList(TextAnimSlot::Enter) + textAnims.GetPluginList(TextAnimSlot::Exit) +
                 textAnims.GetPluginList(TextAnimSlot::Loop),
             catalog);
    QStringList ownFilters;
    for (const QString& name : filters.GetPluginList()) {
        if (!filters.GetPlugin(name)->IsBuiltin())
            ownFilters << name;
    }
    BuildAll(filters, ownFilters, catalog);
    QStringList textureEffects = effects.GetPluginList();
    textureEffects.removeIf([&](const QString& name) { return filters.HasPlugin(name); });
    BuildAll(effects, textureEffects, catalog);
    BuildAll(transitions, transitions.GetPluginList(), catalog);

    int textLayerPrograms = 0;
    for (QDirIterator it(":/shader/TextLayer", {"*.glsl"}); it.hasNext();) {
        const QString path = it.next();
        const QByteArray text = LoadShaderSource(path);
        textAnims.GetBuiltinProgram(&catalog, QFileInfo(path).completeBaseName(), text.constData());
        ++textLayerPrograms;
    }
    EXPECT_GT(textLayerPrograms, 10);
    EXPECT_GT(catalog.results.size(), 20U);
    for (const auto& [source, program] : catalog.results)
        EXPECT_NE(gpu.catalog.ResolvePixelShader(program), nullptr) << source.toStdString();
}

} // namespace
