/*
 * Draws a quad into a 4 x 2 target and reads pixels back, to pin down behaviour that differs
 * between D3D11 and OpenGL or is easily lost between them: row order, winding, register slots,
 * matrix layout, scissor, blending and stencil. The Drawing fixture makes a device and a target
 * cleared to transparent black for each test. A test then calls PrepareQuad with its pixel shader,
 * binds its own textures, buffers and states, and draws. Binding comes after PrepareQuad, so a
 * test's own choices replace the ones made there.
 */
#include "LayerFixture.h"

#include <gmock/gmock.h>

#include <tuple>

using namespace layer_test;
using testing::ElementsAre;

namespace {

// Pixels are written as red, green, blue and alpha bytes.
constexpr Pixel kRed{255, 0, 0, 255};
constexpr Pixel kGreen{0, 255, 0, 255};
constexpr Pixel kBlue{0, 0, 255, 255};
constexpr Pixel kWhite{255, 255, 255, 255};
// Also what SetUp clears to, so a pixel with this value was either not reached by a draw or drawn
// as transparent black.
constexpr Pixel kClear{0, 0, 0, 0};

/// A 2 x 2 picture: red, green on the top row; blue, white below.
const std::vector<std::uint8_t> kPicture = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};

constexpr char kSampleShader[] = R"(
Texture2D texture1 : register(t0);
SamplerState samp0 : register(s0);
struct PSInput { float4 pos : SV_POSITION; float2 uv : TEXCOORD0; };
float4 SampleTexture(Texture2D tex, float2 uv) { return tex.Sample(samp0, uv); }
float4 main(PSInput input) : SV_TARGET { return SampleTexture(texture1, input.uv); }
)";

// Gives each test its own device and target, so no binding carries over from one test to the next.
// The target's sides differ, which lets a mix-up of x and y show.
class Drawing : public testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion here returns from SetUp and keeps the test body from running, so the
        // tests need not check the device again.
        ASSERT_TRUE(gpu);
        target = gpu.Texture(kWidth, kHeight, {}, D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE);
        targetView = gpu.TargetView(target.Get());
        const float transparent[4] = {0, 0, 0, 0};
        gpu.context->ClearRenderTargetView(targetView.Get(), transparent);
    }

    static constexpr UINT kWidth = 4;
    static constexpr UINT kHeight = 2;
    // Declared before the target and its view, so it is destroyed after them.
    Device gpu;
    ComPtr<ID3D11Texture2D> target;
    ComPtr<ID3D11RenderTargetView> targetView;
};

TEST_F(Drawing, ATexturedQuadComesBackUprightWithRowZeroAtTheTop)
{
    const auto picture = gpu.Texture(2, 2, kPicture);
    const auto view = gpu.ShaderView(picture.Get());
    // Point filtering returns texels unmixed, so the colours can be compared exactly.
    const auto point = gpu.Sampler(D3D11_FILTER_MIN_MAG_MIP_POINT);
    gpu.PrepareQuad(kSampleShader, targetView.Get(), kWidth, kHeight);
    gpu.context->PSSetShaderResources(0, 1, view.GetAddressOf());
    gpu.context->PSSetSamplers(0, 1, point.GetAddressOf());
    gpu.DrawQuad();

    // Each texel of the 2 x 2 picture covers 2 x 1 pixels of the 4 x 2 target.
    EXPECT_EQ(gpu.At(target.Get(), 0, 0), kRed);
    // One pixel from each quarter is read; a picture upside down or mirrored would fail.
    EXPECT_EQ(gpu.At(target.Get(), 3, 0), kGreen);
    EXPECT_EQ(gpu.At(target.Get(), 1, 1), kBlue);
    EXPECT_EQ(gpu.At(target.Get(), 2, 1), kWhite);
}

// An address mode with the colours expected in the four columns of the target's top row.
struct AddressCase {
    const char* name;
    D3D11_TEXTURE_ADDRESS_MODE mode;
    std::array<Pixel, 4> topRow;
};

// Found by GoogleTest through the argument's namespace; without it a failure would print the
// parameter as raw bytes.
void PrintTo(const AddressCase& addressCase, std::ostream* out)
{
    *out << addressCase.name;
}

// Takes the parameter through WithParamInterface because Drawing already derives from Test;
// TestWithParam would bring in a second Test base.
class Addressing : public Drawing, public testing::WithParamInterface<AddressCase> {};

// Across the target the picture's top row is read from u = 0 to 2: its second copy shows how the sampler goes on.
const AddressCase kAddressCases[] = {
    {"Wrap", D3D11_TEXTURE_ADDRESS_WRAP, {kRed, kGreen, kRed, kGreen}},
    {"Mirror", D3D11_TEXTURE_ADDRESS_MIRROR, {kRed, kGreen, kGreen, kRed}},
    {"Clamp", D3D11_TEXTURE_ADDRESS_CLAMP, {kRed, kGreen, kGreen, kGreen}},
    {"Border", D3D11_TEXTURE_ADDRESS_BORDER, {kRed, kGreen, kClear, kClear}},
};

INSTANTIATE_TEST_SUITE_P(Modes, Addressing, testing::ValuesIn(kAddressCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(Addressing, ASamplerReadsBeyondTheEdgeAsItsAddressModeSays)
{
    // With uv.x doubled, the centres of the four columns read u = 0.25, 0.75, 1.25 and 1.75, so
    // the last two lie past the edge. Mirroring folds 1.25 back to 0.75, green, and 1.75 to 0.25,
    // red; clamping holds both at the last texel, green.
    constexpr char kTwiceAcross[] = R"(
Texture2D texture1 : register(t0);
SamplerState samp0 : register(s0);
struct PSInput { float4 pos : SV_POSITION; float2 uv : TEXCOORD0; };
float4 main(PSInput input) : SV_TARGET { return texture1.Sample(samp0, input.uv * float2(2, 1)); }
)";
    const auto picture = gpu.Texture(2, 2, kPicture);
    const auto view = gpu.ShaderView(picture.Get());
    const auto sampler = gpu.Sampler(D3D11_FILTER_MIN_MAG_MIP_POINT, GetParam().mode);
    gpu.PrepareQuad(kTwiceAcross, targetView.Get(), kWidth, kHeight);
    gpu.context->PSSetShaderResources(0, 1, view.GetAddressOf());
    gpu.context->PSSetSamplers(0, 1, sampler.GetAddressOf());
    gpu.DrawQuad();

    // For the border case the last two columns must be transparent black, the border colour
    // expected of this sampler.
    for (UINT x = 0; x < kWidth; ++x)
        EXPECT_EQ(gpu.At(target.Get(), x, 0), GetParam().topRow[x]) << "column " << x;
}

TEST_F(Drawing, WhatIsBoundCanBeSavedAndPutBack)
{
    constexpr char kSolid[] = "float4 main(float4 pos : SV_POSITION) : SV_TARGET { return float4(1, 0, 0, 1); }";
    gpu.PrepareQuad(kSolid, targetView.Get(), kWidth, kHeight);
    ComPtr<ID3D11RenderTargetView> savedTarget;
    ComPtr<ID3D11PixelShader> savedShader;
    // Goes into RSGetViewports as the room in the array and comes back as the number of viewports
    // bound.
    UINT viewportCount = 1;
    D3D11_VIEWPORT savedViewport{};
    // The getters add a reference to what they return, so the saved objects stay alive while they
    // are unbound.
    gpu.context->OMGetRenderTargets(1, &savedTarget, nullptr);
    gpu.context->PSGetShader(&savedShader, nullptr, nullptr);
    gpu.context->RSGetViewports(&viewportCount, &savedViewport);
    EXPECT_EQ(savedTarget.Get(), targetView.Get());
    EXPECT_EQ(viewportCount, 1u);

    gpu.context->OMSetRenderTargets(0, nullptr, nullptr);
    gpu.context->PSSetShader(nullptr, nullptr, 0);
    gpu.context->RSSetViewports(0, nullptr);
    // A draw with no target, pixel shader or viewport must neither fail nor touch the old target,
    // which still holds SetUp's clear.
    gpu.DrawQuad();
    EXPECT_EQ(gpu.At(target.Get(), 0, 0), kClear);

    // Restores through the same calls that a caller's own save and restore would use. The red
    // pixel shows that all three came back, since the draw needs each of them.
    gpu.context->OMSetRenderTargets(1, savedTarget.GetAddressOf(), nullptr);
    gpu.context->PSSetShader(savedShader.Get(), nullptr, 0);
    gpu.context->RSSetViewports(viewportCount, &savedViewport);
    gpu.DrawQuad();
    EXPECT_EQ(gpu.At(target.Get(), 0, 0), kRed);
}

TEST_F(Drawing, AViewportCountsFromTheTopLeftOfTheTarget)
{
    constexpr char kSolid[] = "float4 main(float4 pos : SV_POSITION) : SV_TARGET { return float4(1, 0, 0, 1); }";
    gpu.PrepareQuad(kSolid, targetView.Get(), kWidth, kHeight);
    // The quad is squeezed into the single pixel at column 3, row 0. OpenGL counts viewports from
    // the bottom, so without a conversion the red would land in row 1.
    const D3D11_VIEWPORT topRight{3, 0, 1, 1, 0, 1};
    gpu.context->RSSetViewports(1, &topRight);
    gpu.DrawQuad();

    const auto bytes = gpu.Read(target.Get());
    for (UINT y = 0; y < kHeight; ++y)
        for (UINT x = 0; x < kWidth; ++x)
            EXPECT_EQ(gpu.At(target.Get(), x, y), x == 3 && y == 0 ? kRed : kClear) << x << ", " << y;
}

TEST_F(Drawing, TrianglesClockwiseOnScreenFaceTheViewer)
{
    constexpr char kSolid[] = "float4 main(float4 pos : SV_POSITION) : SV_TARGET { return float4(1, 0, 0, 1); }";
    gpu.PrepareQuad(kSolid, targetView.Get(), kWidth, kHeight);
    // The default state culls back faces; the quad runs clockwise from the top left.
    gpu.context->RSSetState(nullptr);
    gpu.DrawQuad();
    EXPECT_EQ(gpu.At(target.Get(), 1, 1), kRed);

    // The third field makes counter-clockwise triangles the front ones. The same clockwise quad
    // now shows its back and is culled.
    D3D11_RASTERIZER_DESC desc{D3D11_FILL_SOLID, D3D11_CULL_BACK, TRUE, 0, 0, 0, TRUE, FALSE, FALSE, FALSE};
    ComPtr<ID3D11RasterizerState> counterClockwise;
    ASSERT_EQ(gpu.device->CreateRasterizerState(&desc, &counterClockwise), S_OK);
    const float transparent[4] = {0, 0, 0, 0};
    // Removes the red of the first draw; otherwise the culled draw could not be told from one that
    // went through.
    gpu.context->ClearRenderTargetView(targetView.Get(), transparent);
    gpu.context->RSSetState(counterClockwise.Get());
    gpu.DrawQuad();
    EXPECT_EQ(gpu.At(target.Get(), 1, 1), kClear);
}

TEST_F(Drawing, AScissorRectangleHoldsDrawsButNotClearsAndOnlyWhileTheStateEnablesIt)
{
    constexpr char kSolid[] = "float4 main(float4 pos : SV_POSITION) : SV_TARGET { return float4(1, 0, 0, 1); }";
    gpu.PrepareQuad(kSolid, targetView.Get(), kWidth, kHeight);
    // Culling is off, so the scissor, switched on by the second TRUE, is the only thing that can
    // hold back the quad.
    D3D11_RASTERIZER_DESC desc{D3D11_FILL_SOLID, D3D11_CULL_NONE, FALSE, 0, 0, 0, TRUE, TRUE, FALSE, FALSE};
    ComPtr<ID3D11RasterizerState> scissored;
    ASSERT_EQ(gpu.device->CreateRasterizerState(&desc, &scissored), S_OK);
    gpu.context->RSSetState(scissored.Get());
    // Compares all eight pixels with what the predicate says, so a rectangle that is too large is
    // caught as well as one that is misplaced.
    const auto expectRed = [&](const auto& isRed) {
        for (UINT y = 0; y < kHeight; ++y)
            for (UINT x = 0; x < kWidth; ++x)
                EXPECT_EQ(gpu.At(target.Get(), x, y), isRed(x, y) ? kRed : kClear) << x << ", " << y;
    };

    // No rectangle set: the scissor culls everything.
    gpu.DrawQuad();
    expectRed([](UINT, UINT) { return false; });

    // Columns 1 and 2 of the top row, counted from the top left.
    const D3D11_RECT rect{1, 0, 3, 1};
    // Right and bottom are exclusive: {1, 0, 3, 1} covers columns 1 and 2 of row 0. Counted from
    // the bottom it would cover row 1.
    gpu.context->RSSetScissorRects(1, &rect);
    gpu.DrawQuad();
    expectRed([](UINT x, UINT y) { return y == 0 && (x == 1 || x == 2); });
    UINT count = 0;
    // Without an array the call fills in the count alone. The second call passes that count as the
    // room available for rectangles.
    gpu.context->RSGetScissorRects(&count, nullptr);
    D3D11_RECT kept{};
    gpu.context->RSGetScissorRects(&count, &kept);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(std::tie(kept.left, kept.top, kept.right, kept.bottom),
              std::tie(rect.left, rect.top, rect.right, rect.bottom));

    const float green[4] = {0, 1, 0, 1};
    // The scissored state and its rectangle are still bound here, yet the clear must reach every
    // pixel.
    gpu.context->ClearRenderTargetView(targetView.Get(), green);
    for (UINT y = 0; y < kHeight; ++y)
        for (UINT x = 0; x < kWidth; ++x)
            EXPECT_EQ(gpu.At(target.Get(), x, y), kGreen) << x << ", " << y;

    // The rectangle stays set, and a state without the scissor draws everywhere.
    const float transparent[4] = {0, 0, 0, 0};
    gpu.context->ClearRenderTargetView(targetView.Get(), transparent);
    // Only this one field changes; the rectangle is not set again or removed, so the full red
    // target shows that it is ignored.
    desc.ScissorEnable = FALSE;
    ComPtr<ID3D11RasterizerState> whole;
    ASSERT_EQ(gpu.device->CreateRasterizerState(&desc, &whole), S_OK);
    gpu.context->RSSetState(whole.Get());
    gpu.DrawQuad();
    expectRed([](UINT, UINT) { return true; });
}

TEST_F(Drawing, PixelPositionsAndLoadsCountFromTheTop)
{
    // Each pixel loads the texel under it from a 4 x 2 picture and adds its own position.
    const std::vector<std::uint8_t> ramp = {0, 0,  0, 255, 10, 0,  0, 255, 20, 0,  0, 255, 30, 0,  0, 255,
                                            0, 40, 0, 255, 10, 40, 0, 255, 20, 40, 0, 255, 30, 40, 0, 255};
    // Texel (x, y) holds red 10 * x and green 40 * y, so each channel names one coordinate.
    const auto picture = gpu.Texture(4, 2, ramp);
    const auto view = gpu.ShaderView(picture.Get());
    // SV_POSITION lies at the pixel's centre, such as 3.5, and the conversion to int cuts it down
    // to the texel index 3. Blue carries the row and alpha the texture's size.
    gpu.PrepareQuad(R"(
Texture2D picture : register(t0);
float4 main(float4 pos : SV_POSITION) : SV_TARGET
{
    float4 texel = picture.Load(int3(pos.xy, 0));
    uint width, height;
    picture.GetDimensions(width, height);
    return float4(texel.r, texel.g, floor(pos.y) * 100.0 / 255.0, (width * 10 + height) / 255.0);
}
)",
                    targetView.Get(), kWidth, kHeight);
    gpu.context->PSSetShaderResources(0, 1, view.GetAddressOf());
    gpu.DrawQuad();

    // Column 3 of row 0 gives red 3 * 10 = 30, green 0, and blue 0 from floor(0.5). Alpha is 4 *
    // 10 + 2 = 42. In row 1 floor(1.5) gives blue 100; rows counted from the bottom would swap
    // these.
    EXPECT_EQ(gpu.At(target.Get(), 3, 0), (Pixel{30, 0, 0, 42}));
    EXPECT_EQ(gpu.At(target.Get(), 1, 1), (Pixel{10, 40, 100, 42}));
}

TEST_F(Drawing, AVolumeIsSampledInThreeDimensions)
{
    // A 1 x 1 x 2 volume: red in the front slice, green in the back one.
    const std::vector<std::uint8_t> slices = {255, 0, 0, 255, 0, 255, 0, 255};
    // The first four fields are width, height, depth and mip levels.
    const D3D11_TEXTURE3D_DESC desc{
        1, 1, 2, 1, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0};
    // Four bytes to a row and four to a slice, as each slice is a single texel.
    const D3D11_SUBRESOURCE_DATA data{slices.data(), 4, 4};
    ComPtr<ID3D11Texture3D> volume;
    ASSERT_EQ(gpu.device->CreateTexture3D(&desc, &data, &volume), S_OK);
    const auto view = gpu.ShaderView(volume.Get());
    const auto point = gpu.Sampler(D3D11_FILTER_MIN_MAG_MIP_POINT);
    // 0.25 and 0.75 are the centres of the two slices, so the left half of the target reads the
    // front one and the right half the back one.
    gpu.PrepareQuad(R"(
Texture2D texture1 : register(t0);
Texture3D textureLUT3D : register(t2);
SamplerState samp2 : register(s2);
struct PSInput { float4 pos : SV_POSITION; float2 uv : TEXCOORD0; };
float4 main(PSInput input) : SV_TARGET
{
    return textureLUT3D.Sample(samp2, float3(0.5, 0.5, input.uv.x < 0.5 ? 0.25 : 0.75));
}
)",
                    targetView.Get(), kWidth, kHeight);
    // The volume goes to slot 2 to match t2 and s2. The shader also declares a texture at t0 that
    // it never samples and that this test does not bind.
    gpu.context->PSSetShaderResources(2, 1, view.GetAddressOf());
    gpu.context->PSSetSamplers(2, 1, point.GetAddressOf());
    gpu.DrawQuad();
    EXPECT_EQ(gpu.At(target.Get(), 0, 1), kRed);
    EXPECT_EQ(gpu.At(target.Get(), 3, 1), kGreen);
}

TEST_F(Drawing, AnUnboundTextureReadsAsTransparentBlack)
{
    gpu.PrepareQuad(kSampleShader, targetView.Get(), kWidth, kHeight);
    // SetUp's clear is the very colour expected here, so the target is made white first.
    // Transparent black can then only come from the draw.
    const float white[4] = {1, 1, 1, 1};
    gpu.context->ClearRenderTargetView(targetView.Get(), white);
    gpu.DrawQuad();
    EXPECT_EQ(gpu.At(target.Get(), 2, 1), kClear);
}

TEST_F(Drawing, AlphaBlendingMixesWithWhatTheTargetHolds)
{
    gpu.PrepareQuad("float4 main(float4 pos : SV_POSITION) : SV_TARGET { return float4(1, 0, 0, 0.5); }",
                    targetView.Get(), kWidth, kHeight);
    const float blue[4] = {0, 0, 1, 1};
    gpu.context->ClearRenderTargetView(targetView.Get(), blue);
    D3D11_BLEND_DESC desc{};
    // Colour is source * alpha + target * (1 - alpha). Alpha itself uses factor ONE for the
    // source, so a solid target stays solid: 0.5 + 1 * 0.5 = 1.
    desc.RenderTarget[0] = {TRUE,
                            D3D11_BLEND_SRC_ALPHA,
                            D3D11_BLEND_INV_SRC_ALPHA,
                            D3D11_BLEND_OP_ADD,
                            D3D11_BLEND_ONE,
                            D3D11_BLEND_INV_SRC_ALPHA,
                            D3D11_BLEND_OP_ADD,
                            D3D11_COLOR_WRITE_ENABLE_ALL};
    ComPtr<ID3D11BlendState> blend;
    ASSERT_EQ(gpu.device->CreateBlendState(&desc, &blend), S_OK);
    gpu.context->OMSetBlendState(blend.Get(), nullptr, 0xffffffff);
    gpu.DrawQuad();

    const Pixel pixel = gpu.At(target.Get(), 1, 1);
    // Half of 255 is 127.5, which may round either way, also in the blending itself; hence the
    // tolerance of one.
    EXPECT_NEAR(pixel[0], 128, 1);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_NEAR(pixel[2], 127, 1);
    EXPECT_EQ(pixel[3], 255);

    // Without colour writes the target keeps what it had.
    desc.RenderTarget[0].RenderTargetWriteMask = 0;
    // The context keeps its own reference to the bound state, so the same pointer can take the new
    // one.
    ASSERT_EQ(gpu.device->CreateBlendState(&desc, &blend), S_OK);
    gpu.context->OMSetBlendState(blend.Get(), nullptr, 0xffffffff);
    gpu.DrawQuad();
    // A second blend that did write would raise red to about 191, since 0.5 + 0.5 * 0.5 = 0.75.
    EXPECT_EQ(gpu.At(target.Get(), 1, 1), pixel);
}

TEST_F(Drawing, ConstantBuffersArriveAsTheBytesThatWereWritten)
{
    gpu.PrepareQuad(R"(
cbuffer Values : register(b1) { float first; int second; float2 pair; float4 colour; };
cbuffer Switches : register(b2) { int onWhenPositive; };
float4 main(float4 pos : SV_POSITION) : SV_TARGET
{
    return onWhenPositive > 0 ? float4(first + pair.x, second / 4.0, pair.y, colour.a) : float4(0, 0, 0, 0);
}
)",
                    targetView.Get(), kWidth, kHeight);
    // Laid out like the HLSL block: first, second and pair fill bytes 0 to 15, and colour starts
    // at byte 16.
    struct {
        float first = 0.25f;
        std::int32_t second = 2;
        float pair[2] = {0.25f, 0.75f};
        float colour[4] = {0, 0, 0, 1};
    } values;
    // The float 1.0 read as an integer is positive, as the renderer's filters rely on.
    const float switches[4] = {1.0f, 0, 0, 0};
    const auto valueBuffer = gpu.Constants(&values, sizeof values);
    const auto switchBuffer = gpu.Constants(switches, sizeof switches);
    gpu.context->PSSetConstantBuffers(1, 1, valueBuffer.GetAddressOf());
    gpu.context->PSSetConstantBuffers(2, 1, switchBuffer.GetAddressOf());
    gpu.DrawQuad();
    // 0.25 + 0.25 and 2 / 4.0 both give 0.5, or 128; 0.75 gives 191. If second arrived as a
    // float's bits instead of an int, green would differ.
    EXPECT_EQ(gpu.At(target.Get(), 0, 0), (Pixel{128, 128, 191, 255}));

    // A buffer smaller than the block the shader declares: what lies past its end reads as zero.
    const auto shortBuffer = gpu.Constants(&values, 16);
    // The sixteen bytes end right before colour. Red, green and blue therefore stay as they were,
    // and only alpha, taken from colour, drops to 0.
    gpu.context->PSSetConstantBuffers(1, 1, shortBuffer.GetAddressOf());
    gpu.DrawQuad();
    EXPECT_EQ(gpu.At(target.Get(), 0, 0), (Pixel{128, 128, 191, 0}));
}

TEST_F(Drawing, TheVertexAndPixelStagesKeepTheirOwnRegisterZero)
{
    gpu.PrepareQuad(R"(
cbuffer Colour : register(b0) { float4 colour; };
float4 main(float4 pos : SV_POSITION) : SV_TARGET { return colour; }
)",
                    targetView.Get(), kWidth, kHeight);
    // The vertex stage's b0 moves the quad right by half its width: the left half stays clear.
    const float offset[4] = {1.0f, 0, 0, 0};
    const float green[4] = {0, 1, 0, 1};
    const auto offsetBuffer = gpu.Constants(offset, sizeof offset);
    const auto colourBuffer = gpu.Constants(green, sizeof green);
    // Both buffers go to slot 0 of their own stage. D3D11 numbers the slots of each stage
    // separately, while OpenGL has one set of uniform buffer bindings for all stages, so the two
    // must be kept apart.
    gpu.context->VSSetConstantBuffers(0, 1, offsetBuffer.GetAddressOf());
    gpu.context->PSSetConstantBuffers(0, 1, colourBuffer.GetAddressOf());
    gpu.DrawQuad();
    EXPECT_EQ(gpu.At(target.Get(), 1, 0), kClear);
    // Clip space is 2 wide, so an offset of 1.0 makes the quad start at column 2 of 4.
    EXPECT_EQ(gpu.At(target.Get(), 2, 0), kGreen);
}

TEST_F(Drawing, AMatrixTakesItsSixteenFloatsColumnByColumn)
{
    gpu.PrepareQuad(kSampleShader, targetView.Get(), kWidth, kHeight);
    // Takes the place of the vertex shader set by PrepareQuad. Its inputs have to agree with the
    // input layout already bound for the quad.
    const auto code = Compile(R"(
cbuffer TransformCB : register(b0) { float2 offset; float2 scalar; float2 scale; float2 _pad0; float4x4 rotation;
                                     int vf; int _pad1; int _pad2; int _pad3; };
struct VSInput { float3 pos : POSITION; float2 uv : TEXCOORD0; };
struct PSInput { float4 pos : SV_POSITION; float2 uv : TEXCOORD0; };
PSInput main(VSInput input)
{
    PSInput output;
    float4 position = mul(rotation, float4(input.pos.xy * scalar * scale, input.pos.z, 1.0));
    output.pos = vf > 0 ? position + float4(offset, 0, 0) : position;
    output.uv = input.uv;
    return output;
}
)",
                              "vs_5_0");
    ASSERT_TRUE(code);
    ComPtr<ID3D11VertexShader> shader;
    ASSERT_EQ(gpu.device->CreateVertexShader(code->GetBufferPointer(), code->GetBufferSize(), nullptr, &shader), S_OK);
    gpu.context->VSSetShader(shader.Get(), nullptr, 0);
    // Half width, then moved right by 0.5 through the matrix's last column: the quad covers the right half. Read
    // the other way round, the 0.5 would land in w and the quad would cover the middle.
    struct {
        float offset[2] = {0, 0};
        float scalar[2] = {0.5f, 1};
        float scale[2] = {1, 1};
        float pad[2] = {};
        // Floats 12 to 15 are the last column, so x becomes 0.5 * x + 0.5: the quad's edges at -1
        // and 1 land at 0 and 1, the right half of the target.
        float rotation[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5f, 0, 0, 1};
        std::int32_t vf = 0;
        std::int32_t pads[3] = {};
    } transform;
    // 112 bytes in all: four pairs up to byte 32, the matrix up to 96, then vf and its pads. The
    // members must keep the order of the HLSL block, and the total a multiple of 16.
    const auto buffer = gpu.Constants(&transform, sizeof transform);
    gpu.context->VSSetConstantBuffers(0, 1, buffer.GetAddressOf());
    const auto picture = gpu.Texture(2, 2, kPicture);
    const auto view = gpu.ShaderView(picture.Get());
    gpu.context->PSSetShaderResources(0, 1, view.GetAddressOf());
    gpu.DrawQuad();
    EXPECT_EQ(gpu.At(target.Get(), 1, 0), kClear);
    // Alpha alone is checked, because the question is which columns the quad covers and not which
    // texel each one shows.
    EXPECT_EQ(gpu.At(target.Get(), 2, 0)[3], 255);
    EXPECT_EQ(gpu.At(target.Get(), 3, 0)[3], 255);
}

TEST_F(Drawing, FmodKeepsTheSignOfItsFirstArgument)
{
    gpu.PrepareQuad(R"(
cbuffer Values : register(b1) { float x; float y; };
float4 main(float4 pos : SV_POSITION) : SV_TARGET { return float4(-fmod(x, y), fmod(-x, -y) + 0.5, 0, 1); }
)",
                    targetView.Get(), kWidth, kHeight);
    // fmod(-0.75, 0.5) is -0.25 in HLSL (GLSL's mod would give 0.25); fmod(0.75, -0.5) is 0.25.
    const float values[4] = {-0.75f, 0.5f, 0, 0};
    const auto buffer = gpu.Constants(values, sizeof values);
    gpu.context->PSSetConstantBuffers(1, 1, buffer.GetAddressOf());
    gpu.DrawQuad();
    // Red is -(-0.25) = 0.25, or 64, and green 0.25 + 0.5 = 0.75, or 191. With GLSL's mod red
    // would be -0.25, clamped to 0, and green 0.25, or 64.
    EXPECT_EQ(gpu.At(target.Get(), 0, 0), (Pixel{64, 191, 0, 255}));
}

TEST_F(Drawing, AStencilMaskLimitsALaterDraw)
{
    const D3D11_TEXTURE2D_DESC depthDesc{
        kWidth, kHeight, 1, 1, DXGI_FORMAT_D24_UNORM_S8_UINT, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_DEPTH_STENCIL,
        0,      0};
    ComPtr<ID3D11Texture2D> depth;
    ComPtr<ID3D11DepthStencilView> depthView;
    ASSERT_EQ(gpu.device->CreateTexture2D(&depthDesc, nullptr, &depth), S_OK);
    ASSERT_EQ(gpu.device->CreateDepthStencilView(depth.Get(), nullptr, &depthView), S_OK);
    gpu.PrepareQuad("float4 main(float4 pos : SV_POSITION) : SV_TARGET { return float4(0, 0, 1, 1); }",
                    targetView.Get(), kWidth, kHeight);
    // PrepareQuad was given only the colour view, so the target is bound again together with the
    // depth view. Without one the stencil test has nothing to work on.
    gpu.context->OMSetRenderTargets(1, targetView.GetAddressOf(), depthView.Get());
    gpu.context->ClearDepthStencilView(depthView.Get(), D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL, 1.0f, 0);

    // Builds a state with the depth test off. Both faces are treated alike, and the stencil value
    // changes only through the operation for a pass. EXPECT is used inside because ASSERT cannot
    // return from a function that returns a value.
    const auto stencilState = [&](D3D11_COMPARISON_FUNC func, D3D11_STENCIL_OP pass) {
        D3D11_DEPTH_STENCIL_DESC desc{};
        desc.DepthEnable = FALSE;
        desc.StencilEnable = TRUE;
        desc.StencilReadMask = desc.StencilWriteMask = 0xff;
        desc.FrontFace = desc.BackFace = {D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, pass, func};
        ComPtr<ID3D11DepthStencilState> state;
        EXPECT_EQ(gpu.device->CreateDepthStencilState(&desc, &state), S_OK);
        return state;
    };
    // Mark the left column with stencil 1, then draw only where it is 1.
    const auto write = stencilState(D3D11_COMPARISON_ALWAYS, D3D11_STENCIL_OP_REPLACE);
    const auto test = stencilState(D3D11_COMPARISON_EQUAL, D3D11_STENCIL_OP_KEEP);
    const D3D11_VIEWPORT left{0, 0, 1, float(kHeight), 0, 1};
    const D3D11_VIEWPORT whole{0, 0, float(kWidth), float(kHeight), 0, 1};
    D3D11_BLEND_DESC noColour{};
    // Zero is not a valid blend factor or operation even while blending is off, so these are
    // filled in. The write mask stays 0 from the initialiser, and that is what keeps colour out of
    // the target.
    noColour.RenderTarget[0].SrcBlend = noColour.RenderTarget[0].SrcBlendAlpha = D3D11_BLEND_ONE;
    noColour.RenderTarget[0].DestBlend = noColour.RenderTarget[0].DestBlendAlpha = D3D11_BLEND_ZERO;
    noColour.RenderTarget[0].BlendOp = noColour.RenderTarget[0].BlendOpAlpha = D3D11_BLEND_OP_ADD;
    ComPtr<ID3D11BlendState> blend;
    ASSERT_EQ(gpu.device->CreateBlendState(&noColour, &blend), S_OK);
    gpu.context->OMSetBlendState(blend.Get(), nullptr, 0xffffffff);
    // The reference value 1 is what REPLACE writes. The comparison always passes, so each pixel
    // the viewport lets through is marked.
    gpu.context->OMSetDepthStencilState(write.Get(), 1);
    gpu.context->RSSetViewports(1, &left);
    gpu.DrawQuad();
    // The marking draw must leave no colour behind; otherwise column 0 would be blue before the
    // second draw.
    EXPECT_EQ(gpu.At(target.Get(), 0, 0), kClear);

    // A null state brings back the default, which writes all channels. With the colourless state
    // still bound the second draw would show nothing.
    gpu.context->OMSetBlendState(nullptr, nullptr, 0xffffffff);
    gpu.context->OMSetDepthStencilState(test.Get(), 1);
    gpu.context->RSSetViewports(1, &whole);
    gpu.DrawQuad();
    // Column 0 holds stencil 1, equal to the reference, and is drawn. The other columns still hold
    // 0 from the clear and fail the test, although the viewport now covers them.
    EXPECT_EQ(gpu.At(target.Get(), 0, 1), kBlue);
    EXPECT_EQ(gpu.At(target.Get(), 1, 1), kClear);
}

TEST_F(Drawing, TwoPlaneTexturesAreReadAPlaneAtATimeAndCopiedWhole)
{
    // A 2 x 2 NV12 picture: four luma bytes, then one chroma pair.
    const std::vector<std::uint8_t> nv12 = {10, 20, 30, 40, 100, 200};
    const D3D11_TEXTURE2D_DESC desc{
        2, 2, 1, 1, DXGI_FORMAT_NV12, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0};
    // The pitch of 2 bytes serves both planes: two luma rows make four bytes, and the single
    // chroma row, half as many rows with two bytes per pair, adds two.
    const D3D11_SUBRESOURCE_DATA data{nv12.data(), 2, 0};
    ComPtr<ID3D11Texture2D> frame;
    ASSERT_EQ(gpu.device->CreateTexture2D(&desc, &data, &frame), S_OK);
    // The view's format picks the plane: one 8-bit channel reads luma, two channels read the
    // chroma pairs at half the size.
    D3D11_SHADER_RESOURCE_VIEW_DESC lumaDesc{};
    lumaDesc.Format = DXGI_FORMAT_R8_UNORM;
    lumaDesc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
    lumaDesc.Texture2D = {0, 1};
    D3D11_SHADER_RESOURCE_VIEW_DESC chromaDesc = lumaDesc;
    chromaDesc.Format = DXGI_FORMAT_R8G8_UNORM;
    const ComPtr<ID3D11ShaderResourceView> views[] = {gpu.ShaderView(frame.Get(), &lumaDesc),
                                                      gpu.ShaderView(frame.Get(), &chromaDesc)};
    // Each pixel takes its position modulo 2 as the luma texel. Load returns the stored value
    // without filtering, so the bytes come through exactly.
    gpu.PrepareQuad(R"(
Texture2D texY : register(t0);
Texture2D texUV : register(t1);
float4 main(float4 pos : SV_POSITION) : SV_TARGET
{
    int2 at = int2(pos.xy) % 2;
    return float4(texY.Load(int3(at, 0)).r, texUV.Load(int3(0, 0, 0)).rg, 1);
}
)",
                    targetView.Get(), kWidth, kHeight);
    // Raw pointers for the call; the array of ComPtrs above keeps the views alive through the
    // draw.
    ID3D11ShaderResourceView* const bound[] = {views[0].Get(), views[1].Get()};
    gpu.context->PSSetShaderResources(0, 2, bound);
    gpu.DrawQuad();
    // Pixel (1, 1) reads the last luma byte, 40, and the only chroma pair, 100 and 200.
    EXPECT_EQ(gpu.At(target.Get(), 1, 1), (Pixel{40, 100, 200, 255}));

    // The same picture in a form the CPU can read. Staging textures may not have bind flags, so
    // the copied description has to drop them.
    D3D11_TEXTURE2D_DESC stagingDesc = desc;
    stagingDesc.Usage = D3D11_USAGE_STAGING;
    stagingDesc.BindFlags = 0;
    stagingDesc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    ComPtr<ID3D11Texture2D> staging;
    ASSERT_EQ(gpu.device->CreateTexture2D(&stagingDesc, nullptr, &staging), S_OK);
    gpu.context->CopyResource(staging.Get(), frame.Get());
    D3D11_MAPPED_SUBRESOURCE mapped{};
    ASSERT_EQ(gpu.context->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped), S_OK);
    const auto* bytes = static_cast<const std::uint8_t*>(mapped.pData);
    // Read as six bytes in a row, which expects a mapped row pitch of 2 and the chroma plane right
    // behind the luma rows.
    EXPECT_THAT(std::vector<std::uint8_t>(bytes, bytes + 6), ElementsAre(10, 20, 30, 40, 100, 200));
    gpu.context->Unmap(staging.Get(), 0);
}

} // namespace

namespace {

TEST_F(Drawing, ATextureHandedToAFunctionIsTheOneThatFunctionSamples)
{
    // Each helper reads the texture it is given, wherever that texture's register is.
    const auto first = gpu.Texture(1, 1, {255, 0, 0, 255});
    const auto second = gpu.Texture(1, 1, {0, 255, 0, 255});
    // Detach takes the reference out of the temporary ComPtr, which would otherwise release the
    // view at the end of the statement. The loop at the end of the test gives these references
    // back.
    ID3D11ShaderResourceView* const views[] = {gpu.ShaderView(first.Get()).Detach(),
                                               gpu.ShaderView(second.Get()).Detach()};
    gpu.PrepareQuad(R"(
Texture2D texture1 : register(t0);
Texture2D texture2 : register(t1);
SamplerState samp0 : register(s0);
struct PSInput { float4 pos : SV_POSITION; float2 uv : TEXCOORD0; };
float4 Pick(Texture2D tex, float2 uv) { return tex.Sample(samp0, uv); }
float4 main(PSInput input) : SV_TARGET
{
    return input.uv.x < 0.5 ? Pick(texture2, input.uv) : Pick(texture1, input.uv) * float4(1, 1, 1, 0.5);
}
)",
                    targetView.Get(), kWidth, kHeight);
    gpu.context->PSSetShaderResources(0, 2, views);
    const auto linear = gpu.Sampler(D3D11_FILTER_MIN_MAG_MIP_LINEAR);
    gpu.context->PSSetSamplers(0, 1, linear.GetAddressOf());
    gpu.DrawQuad();
    // The left half asks for texture2, the green one at t1, and the right half for texture1 at t0.
    // A helper tied to one fixed register would show the same texture on both sides.
    EXPECT_EQ(gpu.At(target.Get(), 0, 0), kGreen);
    // The factor 0.5 applies to alpha alone: 127.5 is stored as 128, and red stays full.
    EXPECT_EQ(gpu.At(target.Get(), 3, 0), (Pixel{255, 0, 0, 128}));
    for (ID3D11ShaderResourceView* view : views)
        view->Release();
}

} // namespace
