/*
 * Translates plug-in GLSL with ConvertGlslToHlsl and judges the HLSL by compiling it and, for the
 * small programs, by drawing it on a real device. ShaderWrapper first completes a plug-in's text,
 * the converter turns it into HLSL, and Compile runs the Direct3D compiler over it. Drawer draws
 * the pixel shader with the values held in Inputs and returns four pixels, which Near compares
 * with the expected ones. The shipped plug-ins are translated and compiled without being drawn,
 * from sources that RecordingCatalog collects. Further tests cover the spelling of the output and
 * text that the translation gives up on or leaves to the compiler to refuse.
 */
#include "render/GlslToHlsl.h"
#include "ShippedPlugins.h"
#include "d3d11/ComPtr.h"
#include "d3d11/D3D11.h"
#include "d3d11/D3DCompiler.h"
#include "plugins/U7ClipAnimPluginManager.h"
#include "plugins/U7EffectLocalPluginManager.h"
#include "plugins/U7EffectPluginManager.h"
#include "plugins/U7TransitionPluginManager.h"
#include "plugins/kit/ShaderWrapper.h"
#include "render/IU7ShaderCatalog.h"
#include "support/Sandbox.h"
#include "support/TextureRead.h"
#include "text/anim/U7TextAnimPluginManager.h"

#include <gmock/gmock.h>

#include <array>
#include <cstring>
#include <map>

using testing::HasSubstr;

namespace {

using Pixel = std::array<int, 4>;

constexpr Pixel kRed{255, 0, 0, 255};
constexpr Pixel kGreen{0, 255, 0, 255};
constexpr Pixel kBlue{0, 0, 255, 255};
constexpr Pixel kWhite{255, 255, 255, 255};

/// A 2 x 2 picture, top row first: red, green; blue, white.
const std::vector<std::uint8_t> kPicture = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};

/// The renderer's shared vertex stage and its quad, whose texture coordinate v is 1 at the top.
constexpr char kVertexShader[] = R"(
struct VSInput { float3 pos : POSITION; float2 uv : TEXCOORD0; };
struct PSInput { float4 pos : SV_POSITION; float2 uv : TEXCOORD0; };
PSInput main(VSInput input)
{
    PSInput output;
    output.pos = float4(input.pos, 1.0);
    output.uv = input.uv;
    return output;
}
)";
// Four vertices of x, y, z, u, v, clockwise from the top right. Direct3D keeps row 0 of a texture
// at v = 0, but the top of this quad has v = 1, so a shader that samples with uv unchanged shows
// blue and white on top. The translation has to turn the coordinate where the GLSL program would
// show the frame upright.
constexpr float kQuad[] = {1, 1, 0, 1, 1, 1, -1, 0, 1, 0, -1, -1, 0, 0, 0, -1, 1, 0, 0, 1};
// Both triangles run clockwise on screen, which Direct3D takes as the front by default; the other
// way round they would be culled and the target would keep its clear colour.
constexpr std::uint16_t kQuadIndices[] = {0, 1, 3, 1, 2, 3};

struct Compiled {
    HRESULT result = E_FAIL;
    ComPtr<ID3DBlob> code;
    std::string errors;
};

Compiled Compile(const QString& source, const char* target = "ps_5_0")
{
    const QByteArray bytes = source.toUtf8();
    Compiled compiled;
    ComPtr<ID3DBlob> errors;
    compiled.result = D3DCompile(bytes.data(), bytes.size(), "plugin", nullptr, nullptr, "main", target,
                                 D3DCOMPILE_ENABLE_STRICTNESS, 0, &compiled.code, &errors);
    // The blob may hold warnings after a successful compile and is null when there is nothing to
    // say, so success is read from result and not from this text.
    if (errors)
        compiled.errors = static_cast<const char*>(errors->GetBufferPointer());
    return compiled;
}

/// What the draw paths hand a translated program: the frame and pictures on t0 to t3 and the constant buffers.
struct Inputs {
    // Each array is a whole number of 16-byte registers, as a constant buffer must be: 48, 256 and
    // 16 bytes. What a test leaves alone is zero.
    std::array<std::int32_t, 12> b1{}; ///< ImageCB, FilterCB or TransitionCB, as raw 32-bit words
    std::array<float, 64> slots{};     ///< PluginParamsCB
    std::array<std::int32_t, 4> b3{};  ///< EffectMaskCB

    // Copies the bits instead of converting: 0.5f becomes the word 1056964608, which the shader
    // reads back as 0.5, whereas an assignment would store 0.
    void SetFloat(int word, float value) { std::memcpy(&b1[static_cast<std::size_t>(word)], &value, 4); }
};

/// Draws one pixel shader over a 2 x 2 target, with kPicture on every texture unit, and reads the target back.
class Drawer {
public:
    Drawer()
    {
        // Only a hardware driver with level 11_0, which ps_5_0 needs, will do. Elsewhere m_ok
        // stays false and the tests stop at their ASSERT_TRUE(gpu).
        const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_0};
        D3D_FEATURE_LEVEL level{};
        m_ok = D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, levels, 1, D3D11_SDK_VERSION, &m_device,
                                 &level, &m_context) == S_OK;
    }

    explicit operator bool() const { return m_ok; }

    /// Row 0 first; empty when the shader does not compile (the test then fails with the messages).
    std::vector<Pixel> Draw(const QString& pixelShader, const Inputs& inputs)
    {
        const Compiled vertex = Compile(kVertexShader, "vs_5_0");
        const Compiled pixel = Compile(pixelShader);
        EXPECT_EQ(pixel.result, S_OK) << pixel.errors << "\n" << pixelShader.toStdString();
        // An empty list cannot pass by accident: Near asks for as many pixels as it expects.
        if (vertex.result != S_OK || pixel.result != S_OK)
            return {};
        ComPtr<ID3D11VertexShader> vs;
        ComPtr<ID3D11PixelShader> ps;
        ComPtr<ID3D11InputLayout> layout;
        m_device->CreateVertexShader(vertex.code->GetBufferPointer(), vertex.code->GetBufferSize(), nullptr, &vs);
        m_device->CreatePixelShader(pixel.code->GetBufferPointer(), pixel.code->GetBufferSize(), nullptr, &ps);
        const D3D11_INPUT_ELEMENT_DESC elements[] = {
            {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
            {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 12, D3D11_INPUT_PER_VERTEX_DATA, 0},
        };
        // The layout is checked against the input signature in the vertex stage's code, which is
        // why that code is passed along.
        m_device->CreateInputLayout(elements, 2, vertex.code->GetBufferPointer(), vertex.code->GetBufferSize(),
                                    &layout);
        const auto vertices = Buffer(sizeof kQuad, D3D11_BIND_VERTEX_BUFFER, kQuad);
        const auto indices = Buffer(sizeof kQuadIndices, D3D11_BIND_INDEX_BUFFER, kQuadIndices);
        const auto b1 = Buffer(sizeof inputs.b1, D3D11_BIND_CONSTANT_BUFFER, inputs.b1.data());
        const auto b2 = Buffer(sizeof inputs.slots, D3D11_BIND_CONSTANT_BUFFER, inputs.slots.data());
        const auto b3 = Buffer(sizeof inputs.b3, D3D11_BIND_CONSTANT_BUFFER, inputs.b3.data());

        const auto picture = Texture(D3D11_BIND_SHADER_RESOURCE, kPicture.data());
        ComPtr<ID3D11ShaderResourceView> view;
        m_device->CreateShaderResourceView(picture.Get(), nullptr, &view);
        const auto target = Texture(D3D11_BIND_RENDER_TARGET, nullptr);
        ComPtr<ID3D11RenderTargetView> targetView;
        m_device->CreateRenderTargetView(target.Get(), nullptr, &targetView);
        // Point sampling with clamped edges gives exact texels: the pixel centres of the 2 x 2
        // target fall on texel centres, at 0.25 and 0.75, so no colours mix.
        D3D11_SAMPLER_DESC samplerDesc{};
        samplerDesc.Filter = D3D11_FILTER_MIN_MAG_MIP_POINT;
        samplerDesc.AddressU = samplerDesc.AddressV = samplerDesc.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
        samplerDesc.MaxLOD = 1000;
        ComPtr<ID3D11SamplerState> sampler;
        m_device->CreateSamplerState(&samplerDesc, &sampler);

        // Three floats of position and two of texture coordinate, 4 bytes each.
        const UINT stride = 20;
        const UINT offset = 0;
        m_context->IASetVertexBuffers(0, 1, vertices.GetAddressOf(), &stride, &offset);
        m_context->IASetIndexBuffer(indices.Get(), DXGI_FORMAT_R16_UINT, 0);
        m_context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        m_context->IASetInputLayout(layout.Get());
        m_context->VSSetShader(vs.Get(), nullptr, 0);
        m_context->PSSetShader(ps.Get(), nullptr, 0);
        // Element 0 goes to register b1, since the call starts at slot 1. b0 stays empty: the
        // vertex stage here reads no constants.
        ID3D11Buffer* buffers[] = {b1.Get(), b2.Get(), b3.Get()};
        m_context->PSSetConstantBuffers(1, 3, buffers);
        // The registers t0 to t3 show the same texture, so a test tells them apart by the way a
        // picture is turned and not by its colours.
        ID3D11ShaderResourceView* views[] = {view.Get(), view.Get(), view.Get(), view.Get()};
        m_context->PSSetShaderResources(0, 4, views);
        m_context->PSSetSamplers(0, 1, sampler.GetAddressOf());
        const D3D11_VIEWPORT viewport{0, 0, 2, 2, 0, 1};
        m_context->RSSetViewports(1, &viewport);
        m_context->OMSetRenderTargets(1, targetView.GetAddressOf(), nullptr);
        // Transparent black: a pixel the quad misses reads 0, 0, 0, 0, unlike the opaque colours
        // expected in these tests.
        const float clear[4] = {};
        m_context->ClearRenderTargetView(targetView.Get(), clear);
        m_context->DrawIndexed(6, 0, 0);
        return Read(target.Get());
    }

private:
    ComPtr<ID3D11Buffer> Buffer(UINT bytes, UINT bind, const void* data)
    {
        const D3D11_BUFFER_DESC desc{bytes, D3D11_USAGE_DEFAULT, bind, 0, 0, 0};
        const D3D11_SUBRESOURCE_DATA initial{data, 0, 0};
        ComPtr<ID3D11Buffer> buffer;
        EXPECT_EQ(m_device->CreateBuffer(&desc, &initial, &buffer), S_OK);
        return buffer;
    }

    ComPtr<ID3D11Texture2D> Texture(UINT bind, const void* rgba)
    {
        const D3D11_TEXTURE2D_DESC desc{2,    2, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D11_USAGE_DEFAULT,
                                        bind, 0, 0};
        // A row is 8 bytes, two pixels of four. The target has no first contents, which is why
        // Draw clears it before use.
        const D3D11_SUBRESOURCE_DATA data{rgba, 8, 0};
        ComPtr<ID3D11Texture2D> texture;
        EXPECT_EQ(m_device->CreateTexture2D(&desc, rgba ? &data : nullptr, &texture), S_OK);
        return texture;
    }

    std::vector<Pixel> Read(ID3D11Texture2D* texture)
    {
        const auto bytes = test::ReadTexture(m_device.Get(), m_context.Get(), texture);
        std::vector<Pixel> pixels;
        // Four bytes make a pixel; a tail of fewer than four is left out, and no bytes give no
        // pixels.
        for (std::size_t at = 0; at + 3 < bytes.size(); at += 4)
            pixels.push_back({bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]});
        return pixels;
    }

    bool m_ok = false;
    ComPtr<ID3D11Device> m_device;
    ComPtr<ID3D11DeviceContext> m_context;
};

/// The pixels agree within one step of rounding.
testing::Matcher<std::vector<Pixel>> Near(const std::vector<Pixel>& expected)
{
    // The lambda keeps its own copy of expected, since the matcher outlives the call that made it.
    return testing::Truly([expected](const std::vector<Pixel>& got) {
        if (got.size() != expected.size())
            return false;
        for (std::size_t i = 0; i < got.size(); ++i) {
            for (std::size_t c = 0; c < 4; ++c) {
                if (std::abs(got[i][c] - expected[i][c]) > 1)
                    return false;
            }
        }
        return true;
    });
}

// Text for a failure message, one bracket per pixel, such as (255 0 0 255).
std::string Describe(const std::vector<Pixel>& pixels)
{
    std::string text;
    for (const Pixel& p : pixels)
        text += "(" + std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]) + " " +
                std::to_string(p[3]) + ") ";
    return text;
}

/// One colour over the whole target.
std::vector<Pixel> Solid(const Pixel& pixel)
{
    return {pixel, pixel, pixel, pixel};
}

// ---------------------------------------------------------------------------------------------------------------
// Small programs, drawn: each gives on Direct3D 11 what it gives in GLSL on OpenGL.

struct Drawn {
    const char* what;
    // A function and not its result, so that the wrapper is fetched when the test runs and not
    // while the table of cases is built.
    const ShaderWrapper& (*wrapper)();
    const char* plugin;
    std::vector<Pixel> expected;
};

// GoogleTest finds this by its name and argument type and prints the case through it; otherwise
// the message would show the struct's raw bytes.
void PrintTo(const Drawn& drawn, std::ostream* out)
{
    *out << drawn.what;
}

class SmallPrograms : public testing::TestWithParam<Drawn> {};

TEST_P(SmallPrograms, DrawAsInGlsl)
{
    Drawer gpu;
    ASSERT_TRUE(gpu);
    const ProgramSource source = GetParam().wrapper().Wrap(GetParam().plugin);
    const QString hlsl = ConvertGlslToHlsl(source.fragment);
    // An empty text means that nothing to call was found, so the test stops before the compiler
    // gets it.
    ASSERT_FALSE(hlsl.isEmpty());
    Inputs inputs;            // f = 0, as the effect paths draw
    inputs.SetFloat(1, 0.5f); // FilterCB intensity
    // Words 0 to 3 fill the first register, so the resolution opens the second. With 4 and 2,
    // IntensityAndGlobals gets c = (2, 1), and times k = 0.25 that is 0.5 and 0.25, so 128 and 64.
    inputs.SetFloat(4, 4);    // resolutionX
    inputs.SetFloat(5, 2);    // resolutionY
    const auto pixels = gpu.Draw(hlsl, inputs);
    EXPECT_THAT(pixels, Near(GetParam().expected)) << Describe(pixels);
}

// The matrix cases write p * 0.5 + 0.5, because the target holds only 0 to 1 and a negative
// component would be lost. In VectorTimesMatrix, (1, 0) times the columns (0, 1) and (-1, 0) gives
// (0, -1), stored as 0.5 and 0, so 128 and 0. MatrixTimesVector takes the same numbers to (0, 1),
// so 128 and 255: the two cases tell the orders apart. In ModOfANegative, mod(-1.5, 1.0) is -1.5 +
// 2 = 0.5, so 128.
INSTANTIATE_TEST_SUITE_P(
    Translation, SmallPrograms,
    testing::Values(
        // The frame reads upright, row 0 at the top, as the shipped filters read it.
        Drawn{"FrameThroughTexture",
              &ShaderWrapper::LocalFilter,
              "void main() { FragColor = texture(texture1, TexCoord); }",
              {kRed, kGreen, kBlue, kWhite}},
        // SampleTexture with f = 0 turns the frame over on OpenGL, and so here.
        Drawn{"FrameThroughSampleTexture",
              &ShaderWrapper::LocalFilter,
              "void main() { FragColor = SampleTexture(texture1, TexCoord); }",
              {kBlue, kWhite, kRed, kGreen}},
        // A texture effect's own picture through SampleTexture is upright on OpenGL.
        Drawn{"PictureThroughSampleTexture",
              &ShaderWrapper::Effect,
              "void main() { FragColor = SampleTexture(texture2, TexCoord); }",
              {kRed, kGreen, kBlue, kWhite}},
        // TexCoord.y grows upward, as on the OpenGL quad.
        Drawn{"TexCoordYGrowsUpward",
              &ShaderWrapper::LocalFilter,
              "void main() { FragColor = vec4(TexCoord.y > 0.5 ? 1.0 : 0.0, 0.0, 0.0, 1.0); }",
              {kRed, kRed, {0, 0, 0, 255}, {0, 0, 0, 255}}},
        // GLSL's mod follows the divisor's sign: mod(-0.25, 1.0) is 0.75, where fmod gives -0.25.
        Drawn{"ModOfANegative", &ShaderWrapper::LocalFilter,
              "void main() { FragColor = vec4(mod(-0.25, 1.0), mod(vec2(-1.5), 1.0).y, 0.0, 1.0); }",
              Solid({191, 128, 0, 255})},
        // mat2 takes columns: this one turns (1, 0) a quarter counter-clockwise to (0, 1).
        Drawn{"MatrixTimesVector", &ShaderWrapper::LocalFilter,
              "void main() {\n  mat2 r = mat2(0.0, 1.0, -1.0, 0.0);\n  vec2 p = r * vec2(1.0, 0.0);\n"
              "  FragColor = vec4(p * 0.5 + 0.5, 0.0, 1.0);\n}",
              Solid({128, 255, 0, 255})},
        Drawn{"VectorTimesMatrix", &ShaderWrapper::LocalFilter,
              "void main() {\n  mat2 r = mat2(0.0, 1.0, -1.0, 0.0);\n  vec2 p = vec2(1.0, 0.0) * r;\n"
              "  FragColor = vec4(p * 0.5 + 0.5, 0.0, 1.0);\n}",
              Solid({128, 0, 0, 255})},
        // A stretch then a quarter turn: read the other way round, the product gives (0, 0.5).
        Drawn{"MatrixTimesMatrix", &ShaderWrapper::LocalFilter,
              "void main() {\n  mat2 r = mat2(0.0, 1.0, -1.0, 0.0);\n  mat2 s = mat2(2.0, 0.0, 0.0, 1.0);\n"
              "  vec2 p = (r * s) * vec2(0.5, 0.0);\n  FragColor = vec4(p * 0.5 + 0.5, 0.0, 1.0);\n}",
              Solid({128, 255, 0, 255})},
        // Operands with a point in them: a number that scales a matrix, and a swizzle times one.
        Drawn{"NumberTimesMatrix", &ShaderWrapper::LocalFilter,
              "void main() {\n  mat2 r = 0.5 * mat2(0.0, 1.0, -1.0, 0.0);\n  vec2 p = r * vec2(1.0, 0.0);\n"
              "  FragColor = vec4(p * 0.5 + 0.5, 0.0, 1.0);\n}",
              Solid({128, 191, 0, 255})},
        Drawn{"SwizzleTimesMatrix", &ShaderWrapper::LocalFilter,
              "void main() {\n  vec4 q = vec4(1.0, 0.0, 0.0, 0.0);\n  mat2 r = mat2(0.0, 1.0, -1.0, 0.0);\n"
              "  vec2 p = q.xy * r;\n  FragColor = vec4(p * 0.5 + 0.5, 0.0, 1.0);\n}",
              Solid({128, 0, 0, 255})},
        // A constructor of one vector keeps it: a call that returns one, an element of an array of them; a float's
        // element is repeated.
        Drawn{"ConstructorOfAVectorCall", &ShaderWrapper::LocalFilter,
              "vec3 Tint() { return vec3(1.0, 0.5, 0.0); }\n"
              "void main() { FragColor = vec4(vec3(Tint()), 1.0); }",
              Solid({255, 128, 0, 255})},
        Drawn{"ConstructorOfAnArrayElement", &ShaderWrapper::LocalFilter,
              "void main() {\n  vec2 pairs[2];\n  pairs[0] = vec2(0.0, 1.0);\n  pairs[1] = vec2(1.0, 0.5);\n"
              "  float shares[2];\n  shares[0] = 0.25;\n  shares[1] = 0.5;\n"
              "  FragColor = vec4(vec2(pairs[1]), vec2(shares[0]).y, 1.0);\n}",
              Solid({255, 128, 64, 255})},
        // The clip's intensity reaches the program (0.5 here), and globals are set before main runs.
        Drawn{"IntensityAndGlobals", &ShaderWrapper::LocalFilter,
              "uniform float intensity;\nvec2 c = iResolution * 0.5;\nconst float k = 0.25;\n"
              "void main() { FragColor = vec4(intensity, c.x * k, c.y * k, 1.0); }",
              Solid({128, 128, 64, 255})}),
    [](const auto& info) { return std::string(info.param.what); });

// ---------------------------------------------------------------------------------------------------------------
// Parameter slots: the managers publish the names, the draw path fills slot i with the i-th, the program reads it.

struct Slotted {
    const char* what;
    const ShaderWrapper& (*wrapper)();
    const char* plugin;
    // Looked up by published name. Up to four floats fill a slot; a shorter list leaves the rest
    // zero.
    std::map<std::string, std::array<float, 4>> values;
    Pixel expected;
};

void PrintTo(const Slotted& slotted, std::ostream* out)
{
    *out << slotted.what;
}

class ParameterSlots : public testing::TestWithParam<Slotted> {};

TEST_P(ParameterSlots, ReachTheProgramByTheirPublishedNames)
{
    Drawer gpu;
    ASSERT_TRUE(gpu);
    const ProgramSource source = GetParam().wrapper().Wrap(GetParam().plugin);
    Inputs inputs;
    // inputs.slots has room for 16 slots of four floats, hence the limit.
    for (std::size_t slot = 0; slot < source.slotNames.size() && slot < 16; ++slot) {
        // A name without a value leaves its slot at zero. A found one goes to floats 4 * slot to 4
        // * slot + 3: for slot 1 that is 4 to 7, even when the parameter is a single float.
        const auto found = GetParam().values.find(source.slotNames[slot]);
        if (found != GetParam().values.end())
            std::copy(found->second.begin(), found->second.end(), inputs.slots.begin() + 4 * slot);
    }
    const QString hlsl = ConvertGlslToHlsl(source.fragment);
    ASSERT_FALSE(hlsl.isEmpty());
    EXPECT_THAT(gpu.Draw(hlsl, inputs), Near(Solid(GetParam().expected)));
}

// Slots hold floats whatever the type of the uniform: steps is an int, arrives as 2.0 and gives 2
// * 0.25 = 0.5, so 128. FilterInOrder shows only y and z of tint, 1 and 0.25, so 255 and 64. In
// ClipAnimAfterTransformNames scale and feather are set to 1, so a program that read one of their
// slots for amount would show 255 and not 128.
INSTANTIATE_TEST_SUITE_P(
    Translation, ParameterSlots,
    testing::Values(Slotted{"FilterInOrder",
                            &ShaderWrapper::LocalFilter,
                            "uniform float amount;\nuniform vec3 tint;\nuniform float intensity;\n"
                            "void main() { FragColor = vec4(amount, tint.yz, 1.0); }",
                            {{"amount", {0.5f}}, {"tint", {0, 1, 0.25f}}},
                            {128, 255, 64, 255}},
                    // A texture effect's blend mode is a slot of its own, so what follows it is not shifted.
                    Slotted{"EffectBlendMode",
                            &ShaderWrapper::Effect,
                            "uniform float blendMode;\nuniform float amount;\n"
                            "void main() { FragColor = vec4(blendMode * 0.25, amount, 0.0, 1.0); }",
                            {{"blendMode", {2}}, {"amount", {0.75f}}},
                            {128, 191, 0, 255}},
                    // The transform's names are the engine's on both sides.
                    Slotted{"ClipAnimAfterTransformNames",
                            &ShaderWrapper::ClipAnim,
                            "uniform vec2 scale;\nuniform float feather;\nuniform float amount;\n"
                            "vec4 clipAnim(vec2 uv) { return vec4(amount, 0.0, 0.0, 1.0); }",
                            {{"scale", {1, 1}}, {"feather", {1}}, {"amount", {0.5f}}},
                            {128, 0, 0, 255}},
                    // A parameter may have a name that HLSL keeps for itself.
                    Slotted{"NamedLikeAnHlslKeyword",
                            &ShaderWrapper::LocalFilter,
                            "uniform vec2 point;\nuniform float line;\n"
                            "void main() { FragColor = vec4(point, line, 1.0); }",
                            {{"point", {1, 0.5f}}, {"line", {0.25f}}},
                            {255, 128, 64, 255}},
                    Slotted{"TransitionVectors",
                            &ShaderWrapper::Transition,
                            "uniform vec2 dir;\nuniform int steps;\n"
                            "vec4 transition(vec2 uv) { return vec4(dir, float(steps) * 0.25, 1.0); }",
                            {{"dir", {1, 0.5f}}, {"steps", {2}}},
                            {255, 128, 128, 255}}),
    [](const auto& info) { return std::string(info.param.what); });

// ---------------------------------------------------------------------------------------------------------------
// Every program the shipped plug-ins build translates and compiles.

/// Hands out a handle for every source and keeps the sources.
class RecordingCatalog final : public IU7ShaderCatalog {
public:
    void CompileAll() override {}
    U7GpuHandle GetProgram(U7BuiltinProgram) const override { return {}; }
    U7GpuHandle GetVideoProgramVariant(U7VideoFeatures) const override { return {}; }
    U7GpuHandle CompilePluginProgram(const QString& fragmentSource, const QString&) override
    {
        // The source is stored first, so the id is its place counted from 1 and differs for each
        // call. Nothing is compiled at this point; the test does it afterwards and can show the
        // messages.
        sources.push_back(fragmentSource);
        return {sources.size(), U7GpuHandle::Kind::Program};
    }

    std::vector<QString> sources;
};

TEST(ShippedPlugins, EveryProgramTranslatesAndCompiles)
{
    RecordingCatalog catalog;
    test::BuildEveryShippedPlugin(catalog);

    std::map<PluginProgramKind, int> kinds;
    for (const QString& source : catalog.sources) {
        // Counted from the GLSL, before the translation, so that the checks at the end show which
        // kinds the shipped set covered.
        ++kinds[GlslProgramKind(source)];
        const QString hlsl = ConvertGlslToHlsl(source);
        // Without a text there is nothing to compile, so the test ends here; a compile error
        // further down is only noted and the loop goes on to the next program.
        ASSERT_FALSE(hlsl.isEmpty()) << source.toStdString();
        const Compiled compiled = Compile(hlsl);
        EXPECT_EQ(compiled.result, S_OK) << compiled.errors << "\n" << hlsl.toStdString();
    }
    // operator[] gives 0 for a kind that was not met, so a kind missing from the shipped set fails
    // here instead of going unnoticed.
    for (const PluginProgramKind kind : {PluginProgramKind::ClipAnim, PluginProgramKind::TextAnim,
                                         PluginProgramKind::Filter, PluginProgramKind::Transition})
        EXPECT_GT(kinds[kind], 0) << static_cast<int>(kind);
    EXPECT_EQ(kinds[PluginProgramKind::Generic], 0);
}

// ---------------------------------------------------------------------------------------------------------------
// GLSL beyond the translation's rules: an empty text or a compiler message, never a crash.

TEST(Translation, AProgramWithNothingToCallIsEmpty)
{
    // The first text is wrapped but has no main, the second is not wrapped and has none either.
    // Both contain a function, so having code is not enough: without an entry point the result is
    // an empty text.
    EXPECT_EQ(ConvertGlslToHlsl(ShaderWrapper::LocalFilter().Wrap("float unused() { return 1.0; }").fragment), "");
    EXPECT_EQ(ConvertGlslToHlsl("uniform sampler2D picture;\nfloat f() { return 1.0; }"), "");
}

class Unsupported : public testing::TestWithParam<const char*> {};

TEST_P(Unsupported, FailsToCompileWithAMessage)
{
    const QString hlsl = ConvertGlslToHlsl(ShaderWrapper::LocalFilter().Wrap(GetParam()).fragment);
    // The translation still gives a text for these; it is the compiler that refuses it, so there
    // is a message to show.
    ASSERT_FALSE(hlsl.isEmpty());
    const Compiled compiled = Compile(hlsl);
    EXPECT_EQ(compiled.result, E_FAIL);
    EXPECT_THAT(compiled.errors, HasSubstr("error"));
}

// The first four are complete programs that the translation does not carry over, such as atan with
// a second argument in brackets, though a plain atan(TexCoord.y, TexCoord.x) becomes atan2 in the
// next test. The last three break off or are malformed, and the translation must come to an end on
// them too.
INSTANTIATE_TEST_SUITE_P(Translation, Unsupported,
                         testing::Values("void main() { FragColor = vec4(atan(TexCoord.y, (TexCoord.x)), 0, 0, 1); }",
                                         "void main() { FragColor = gl_FragCoord; }",
                                         "void main() { FragColor = texelFetch(texture1, ivec2(0), 0); }",
                                         "void main() { float w[2] = float[2](1.0, 2.0); FragColor = vec4(w[0]); }",
                                         "void main() { FragColor = vec4(1.0",
                                         "void main() { mat2 m = mat2(1.0); FragColor = vec4((m * ",
                                         "vec2 v = (;\nvoid main() { FragColor = vec4(v, 0.0, 1.0); }"));

// Checks the text itself, which a drawing would not show: the array's size moves behind the name,
// 1. gets a digit after the point, 1e-3 gets the suffix f, and fmod, which is HLSL already, stays.
TEST(Translation, KeepsToHlslSpelling)
{
    const std::string hlsl = ConvertGlslToHlsl(ShaderWrapper::LocalFilter()
                                                   .Wrap("float[3] w;\nvoid main() {\n"
                                                         "  float a = atan(TexCoord.y, TexCoord.x) + 1. + 1e-3;\n"
                                                         "  float b = fmod(a, 2.0);\n"
                                                         "  gl_FragColor = texture2D(texture1, TexCoord) * a * b;\n}")
                                                   .fragment)
                                 .toStdString();
    EXPECT_THAT(hlsl, HasSubstr("float w[3];"));
    EXPECT_THAT(hlsl, HasSubstr("atan2(TexCoord.y, TexCoord.x) + 1.0 + 1e-3f"));
    EXPECT_THAT(hlsl, HasSubstr("fmod(a, 2.0)"));
    // The pieces above could stand in a text that does not compile, so the whole is compiled as
    // well; that also covers gl_FragColor and texture2D.
    EXPECT_EQ(Compile(QString::fromStdString(hlsl)).result, S_OK);
}

TEST(Translation, ATransitionsOwnPicturesComeAfterItsThreeTextures)
{
    const std::string hlsl = ConvertGlslToHlsl(ShaderWrapper::Transition()
                                                   .Wrap("uniform sampler2D noiseTex;\nuniform sampler2D grainTex;\n"
                                                         "vec4 transition(vec2 uv) { return texture(noiseTex, uv) + "
                                                         "texture(grainTex, uv); }")
                                                   .fragment)
                                 .toStdString();
    // Numbered in the order of declaration, from t3 on as t0 to t2 are taken. Drawer binds t0 to
    // t3 only, so this program is compiled but not drawn.
    EXPECT_THAT(hlsl, HasSubstr("Texture2D noiseTex : register(t3);"));
    EXPECT_THAT(hlsl, HasSubstr("Texture2D grainTex : register(t4);"));
    EXPECT_EQ(Compile(QString::fromStdString(hlsl)).result, S_OK);
}

} // namespace
