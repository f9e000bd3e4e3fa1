/*
 * Runs U7D3D11Device through its start and shutdown, presenting, program constants, texture
 * binding, overlays, blits and two-plane frames, and checks single pixels read back. The fixture
 * starts a new device for each test with a cleared 4 x 2 target bound. Fill paints that target in
 * one colour and At reads a pixel of it, so a test can tell a draw that landed from one that did
 * not. Programs come from the test catalog, which the device owns and the fixture only points to.
 */
#include "D3D11TestCatalog.h"
#include "render/GpuResources.h"
#include "render/U7D3D11ComposeDevice.h"
#include "render/U7D3D11Device.h"

#include <gmock/gmock.h>

#include <future>

using testing::ElementsAre;

namespace {

using Pixel = std::array<int, 4>;

// Members are destroyed in reverse order: the target first, then the device, then the window. The
// target is therefore gone before the device it was made on, which moving the declarations would
// change.
class D3D11Device : public testing::Test {
protected:
    void SetUp() override
    {
        auto owned = std::make_unique<test::D3D11TestCatalog>();
        // Taken before the catalog moves into the device. The pointer holds only while the device
        // exists.
        catalog = owned.get();
        device = std::make_unique<U7D3D11Device>(std::move(owned));
        // A fatal failure in SetUp makes GoogleTest skip the test's body, so the tests can count
        // on a running device and a bound target.
        ASSERT_TRUE(device->Initialize(window));
        ASSERT_TRUE(target.Ensure(*device, {4, 2}));
        target.BindAndClear();
    }

    // Returns ints so that a mismatch prints as numbers, not characters. A failed read is recorded
    // and gives zeros.
    Pixel At(int x, int y, U7GpuHandle from)
    {
        std::array<std::uint8_t, 4> rgba{};
        EXPECT_TRUE(device->ReadRenderTarget(from, x, y, 1, 1, rgba.data()));
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }
    Pixel At(int x, int y) { return At(x, y, target.Target()); }
    /// The interface's face, with its defaults.
    IU7RenderDevice& Base() { return *device; }

    // Leaves its own program in use, so a test that draws with another one must call UseProgram
    // again afterwards. It draws to whatever target and viewport are set.
    void Fill(const std::array<float, 4>& colour)
    {
        device->UseProgram(catalog->GetProgram(U7BuiltinProgram::MaterialLostOverlay));
        device->SetImageDrawParams({.aux = colour});
        device->DrawFullscreenQuad(false);
    }

    const platform::WindowHandle window = std::make_shared<platform::NativeWindow>(0, QSize(0, 0));
    test::D3D11TestCatalog* catalog = nullptr;
    std::unique_ptr<U7D3D11Device> device;
    GpuTarget target;
};

TEST_F(D3D11Device, StartsOnAWindowWithoutSizeAndRegistersAsTheComposeDeviceUntilShutDown)
{
    // A window of no size gets a back buffer of 8 x 8.
    std::array<std::uint8_t, 4> rgba{};
    // Pixel 7 is the last of 8 in each direction. The next one lies outside, and the read must say
    // so.
    EXPECT_TRUE(device->ReadRenderTarget({}, 7, 7, 1, 1, rgba.data()));
    EXPECT_FALSE(device->ReadRenderTarget({}, 8, 0, 1, 1, rgba.data()));
    EXPECT_EQ(U7D3D11GetComposeDevice(), device->Device());
    EXPECT_FALSE(device->HasVideoSupport());
    EXPECT_FALSE(U7D3D11ComposeDeviceSupportsVideo());

    // Lets go of the target's texture while the device still runs.
    target = {};
    device->Shutdown();
    device->Shutdown();
    EXPECT_EQ(U7D3D11GetComposeDevice(), nullptr);
    EXPECT_EQ(device->TextureCount(), 0u);
    // With the device shut down, these calls must report failure, and so must a start without a
    // window.
    EXPECT_FALSE(device->PresentSmokeFrame());
    EXPECT_FALSE(device->CreateTexture2D({1, 1}, nullptr));
    EXPECT_FALSE(device->Initialize(nullptr));

    // Handles start again after the start-up pattern's texture, the first of each run.
    ASSERT_TRUE(device->Initialize(window));
    // The pattern's texture takes id 1 again, so the first one made here gets 2. The catalog was
    // shut down once although Shutdown ran twice, so the second call did not reach it.
    EXPECT_EQ(device->CreateTexture2D({1, 1}, nullptr).id, 2u);
    EXPECT_EQ(catalog->ShutdownCount(), 1);
}

TEST_F(D3D11Device, FollowsTheWindowSizeWhenMadeCurrentAndReadsTheBackBufferAsRgba)
{
    // The new size takes effect in MakeCurrent, which must come before the back buffer is used at
    // that size.
    window->SetSize({16, 4});
    ASSERT_TRUE(device->MakeCurrent());
    // The empty handle stands for the back buffer, here and in reads.
    device->BindRenderTarget({});
    device->Clear(U7ClearMask::Color, {1, 0.5f, 0, 1});
    // The last pixel of 16 x 4. Half intensity is 0.5 x 255 = 127.5, which rounds to 128, and the
    // values arrive in RGBA order.
    EXPECT_THAT(At(15, 3, {}), ElementsAre(255, 128, 0, 255));
    std::array<std::uint8_t, 4> rgba{};
    EXPECT_FALSE(device->ReadRenderTarget({}, 0, 4, 1, 1, rgba.data()));
}

TEST_F(D3D11Device, PresentsTheStartUpPatternToTheWindow)
{
    window->SetSize({8, 8});
    std::vector<std::uint8_t> shown;
    // The sink copies the rows into a local vector that it holds by reference. It is therefore
    // taken off again after the one present.
    DxgiSetPresentSink(window.get(), [&](const BYTE* bgra, int, int height, int stride) {
        shown.assign(bgra, bgra + std::size_t(stride) * height);
    });
    ASSERT_TRUE(device->PresentSmokeFrame());
    DxgiSetPresentSink(window.get(), {});
    // 256 bytes for 8 rows means a stride of 32 with no padding, which the index below relies on.
    ASSERT_EQ(shown.size(), 8u * 8 * 4);
    const auto bgr = [&](int x, int y) {
        const std::uint8_t* at = shown.data() + (y * 8 + x) * 4;
        return std::vector<int>{at[0], at[1], at[2]};
    };
    const std::vector<int> red = {40, 60, 220};
    const std::vector<int> blue = {220, 120, 40};
    // Either colour may come first. What counts is the checker: (0, 0) and (1, 1) share a colour
    // and (2, 0) has the other one.
    EXPECT_THAT(bgr(0, 0), testing::AnyOf(red, blue));
    EXPECT_EQ(bgr(1, 1), bgr(0, 0));
    EXPECT_NE(bgr(2, 0), bgr(0, 0));
    EXPECT_THAT(bgr(2, 0), testing::AnyOf(red, blue));
}

TEST_F(D3D11Device, ShutDownFromAnotherThreadLetsGoWithoutReleasing)
{
    // A reference of the test's own keeps the D3D device alive for counting after the shutdown.
    const ComPtr<ID3D11Device> held = device->Device();
    // Release returns the count that remains, so adding a reference and dropping it again reads
    // the count without changing it.
    const auto references = [&] {
        held->AddRef();
        return held->Release();
    };
    const ULONG before = references();
    // Waits for the other thread to finish, so the checks below see the state after the shutdown.
    std::async(std::launch::async, [&] { device->Shutdown(); }).get();
    EXPECT_FALSE(device->IsInitialized());
    EXPECT_EQ(device->TextureCount(), 0u);
    EXPECT_EQ(U7D3D11GetComposeDevice(), nullptr);
    // An unchanged count shows that the other thread released no reference to the D3D device.
    EXPECT_EQ(references(), before);
}

TEST_F(D3D11Device, NamedConstantsStayWithTheirProgram)
{
    // Both programs use the same constant names but keep them in different registers.
    const auto tinted = [&](const char* register_) {
        return catalog->CompilePluginProgram(QString(R"(
            cbuffer Tint : register(%1) { float4 tint; float4 scaleBy; };
            float4 main(float4 pos : SV_POSITION) : SV_TARGET { return tint * scaleBy.x; })")
                                                 .arg(register_),
                                             {});
    };
    const U7GpuHandle first = tinted("b2");
    const U7GpuHandle second = tinted("b3");
    ASSERT_TRUE(first && second);
    device->UseProgram(first);
    device->SetImageDrawParams({});
    device->SetUniform("tint", 1, 0, 0, 1);
    device->SetUniform("scaleBy", 1);
    device->UseProgram(second);
    device->SetImageDrawParams({});
    device->SetUniform("tint", 0, 0, 1, 1);
    device->SetUniform("scaleBy", 1);
    // The first program gets no values again after the second has set blue under the same name.
    // Red here means that its own values were kept.
    device->UseProgram(first);
    device->DrawFullscreenQuad(false);
    EXPECT_THAT(At(0, 0), ElementsAre(255, 0, 0, 255));
}

// A handle that names no program (one kept from before a restart, say) draws with the image program; the empty one
// draws nothing.
TEST_F(D3D11Device, AProgramThatIsNotThereDrawsThePictureAsItIs)
{
    const std::array<std::uint8_t, 4> green = {0, 255, 0, 255};
    U7GpuHandle picture = device->CreateTexture2D({1, 1}, green.data());
    ASSERT_TRUE(picture);
    for (const U7GpuHandle program : {U7GpuHandle{}, U7GpuHandle{9999, U7GpuHandle::Kind::Program}}) {
        // Each round starts from blue, so a draw that does nothing leaves blue and one with the
        // image program shows the green picture.
        Fill({0, 0, 1, 1});
        device->UseProgram(program);
        device->SetImageDrawParams({});
        device->BindTexture2D(0, picture);
        device->DrawFullscreenQuad(false);
        device->BindTexture2D(0, {});
        EXPECT_THAT(At(0, 0), program ? ElementsAre(0, 255, 0, 255) : ElementsAre(0, 0, 255, 255)) << program.id;
    }
    device->DestroyTexture(picture);
}

TEST_F(D3D11Device, SamplingTheBoundTargetTakesItOffSoTheDrawGoesNowhere)
{
    Fill({0, 0, 1, 1});
    // D3D11 does not let a texture be read and drawn to at once. Binding it for sampling takes it
    // off as the target, so the red fill below is lost and blue stays.
    device->BindTexture2D(0, target.Texture());
    Fill({1, 0, 0, 1});
    EXPECT_THAT(At(0, 0), ElementsAre(0, 0, 255, 255));
    // Bound again as the target, with the texture taken off the unit, it receives the fill once
    // more.
    target.Bind();
    device->BindTexture2D(0, {});
    Fill({1, 0, 0, 1});
    EXPECT_THAT(At(0, 0), ElementsAre(255, 0, 0, 255));
}

TEST_F(D3D11Device, OverlaysBlendOneColourAsLinesTrianglesOrDiscs)
{
    // Two triangles that span -1 to 1 and so cover the whole viewport, with texture coordinates
    // from 0 to 1.
    const std::vector<U7OverlayVertex> cover = {{-1, -1, 0, 0}, {1, -1, 1, 0}, {-1, 1, 0, 1},
                                                {1, -1, 1, 0},  {1, 1, 1, 1},  {-1, 1, 0, 1}};
    target.BindAndClear({0, 0, 0, 1});
    device->SetViewport({0, 0, 4, 2});
    Base().DrawOverlay(U7OverlayTopology::Triangles, cover, {0, 1, 0, 0.5f});
    // Half green over black gives 127.5, rounded to 128. Alpha stays full because the source's
    // alpha is added whole: 0.5 + 1 x 0.5 = 1.
    EXPECT_THAT(At(3, 1), ElementsAre(0, 128, 0, 255));

    // A texture that is not there reads as transparent, so nothing shows.
    target.BindAndClear({0, 0, 0, 1});
    Base().DrawOverlay(U7OverlayTopology::Triangles, cover, {1, 1, 1, 1}, {999, U7GpuHandle::Kind::Texture});
    EXPECT_THAT(At(1, 1), ElementsAre(0, 0, 0, 255));

    // A disc keeps to the circle inside the coordinates 0..1: the corners stay clear.
    GpuTarget square;
    ASSERT_TRUE(square.Ensure(*device, {8, 8}));
    square.BindAndClear();
    device->SetViewport({0, 0, 8, 8});
    Base().DrawOverlay(U7OverlayTopology::Triangles, cover, {1, 1, 1, 1}, {}, true);
    // The centre of pixel (0, 0) is at 0.0625 in both coordinates, about 0.62 from the middle and
    // so outside the radius of 0.5. Pixel (4, 4) is only about 0.09 away from it.
    EXPECT_THAT(At(0, 0, square.Target()), ElementsAre(0, 0, 0, 0));
    EXPECT_THAT(At(4, 4, square.Target()), ElementsAre(255, 255, 255, 255));
}

TEST_F(D3D11Device, BlitClipsTheSourceAndMovesTheDestinationWithIt)
{
    Fill({1, 0, 0, 1});
    GpuTarget copy;
    ASSERT_TRUE(copy.Ensure(*device, {4, 2}));
    copy.BindAndClear();
    // The rectangles are left, top, right, bottom. Of the source's columns -2 to 1 only column 0
    // exists. Cutting two columns off its left moves the destination's left from 0 to 2, so just
    // pixel 2 turns red.
    device->Blit(target.Target(), copy.Target(), {-2, 0, 1, 1}, {0, 0, 3, 1});
    EXPECT_THAT(At(1, 0, copy.Target()), ElementsAre(0, 0, 0, 0));
    EXPECT_THAT(At(2, 0, copy.Target()), ElementsAre(255, 0, 0, 255));
    EXPECT_THAT(At(3, 0, copy.Target()), ElementsAre(0, 0, 0, 0));
    // Rectangles of different sizes copy nothing.
    device->Blit(target.Target(), copy.Target(), {0, 0, 2, 2}, {0, 0, 1, 1});
    EXPECT_THAT(At(0, 0, copy.Target()), ElementsAre(0, 0, 0, 0));
}

TEST_F(D3D11Device, AFrameOfTwoPlanesBindsBothWithItsOrientationAndRangeAndKeepsItsHandle)
{
    ID3D11Device* gpu = device->Device();
    // Luma 4 x 2, then chroma 2 x 1 (U, V), as the layout of the format has it.
    const std::uint8_t planes[] = {10, 20, 30, 40, 50, 60, 70, 80, 200, 100, 201, 101};
    const D3D11_TEXTURE2D_DESC desc{
        4, 2, 1, 1, DXGI_FORMAT_NV12, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0};
    // One pitch serves both planes: four luma bytes make a row, and so do two pairs of U and V.
    const D3D11_SUBRESOURCE_DATA data{planes, 4, 0};
    ComPtr<ID3D11Texture2D> frame;
    ASSERT_EQ(gpu->CreateTexture2D(&desc, &data, &frame), S_OK);
    // The format of the view picks the plane of an NV12 texture: R8 reads luma, R8G8 reads chroma.
    const auto view = [&](DXGI_FORMAT format) {
        D3D11_SHADER_RESOURCE_VIEW_DESC viewDesc{};
        viewDesc.Format = format;
        viewDesc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
        viewDesc.Texture2D = {0, 1};
        ComPtr<ID3D11ShaderResourceView> made;
        EXPECT_EQ(gpu->CreateShaderResourceView(frame.Get(), &viewDesc, &made), S_OK);
        return made;
    };
    const auto luma = view(DXGI_FORMAT_R8_UNORM);
    const auto chroma = view(DXGI_FORMAT_R8G8_UNORM);

    const U7GpuHandle handle =
        device->RegisterNv12Texture2D(frame.Get(), luma.Get(), chroma.Get(), 4, 2, 90, true, true);
    ASSERT_TRUE(handle && device->IsNv12Texture(handle));
    EXPECT_EQ(device->RegisterNv12Texture2D(frame.Get(), luma.Get(), chroma.Get(), 4, 2, -90, true, true, handle),
              handle);
    EXPECT_EQ(device->GetTexture2D(handle), frame.Get());

    device->UseProgram(catalog->CompilePluginProgram(R"(
        Texture2D lumaPlane : register(t0);
        Texture2D chromaPlane : register(t1);
        cbuffer Nv12CB : register(b1) { int f; int mirror; int displayRotation; int fullRange; int bt709; };
        float4 main(float4 pos : SV_POSITION) : SV_TARGET
        {
            return float4(lumaPlane.Load(int3(0, 0, 0)).r, chromaPlane.Load(int3(0, 0, 0)).g,
                          displayRotation / 360.0, fullRange * f);
        })",
                                                     {}));
    device->SetImageDrawParams({.f = 1});
    device->BindTexture2D(0, handle);
    device->DrawFullscreenQuad(false);
    // Red is the first luma byte and green the first V, each unchanged. Blue is 90 / 360 x 255 =
    // 63.75, rounded to 64, so the program sees a displayRotation of 90 after the handle was
    // registered again with -90. Alpha is full because fullRange and f are both 1.
    EXPECT_THAT(At(0, 0), ElementsAre(10, 100, 64, 255));

    // Filled with pixels of its own, the handle is an ordinary texture from then on.
    ASSERT_TRUE(device->UpdateTexture2D(handle, 1, 1, "\x01\x02\x03\x04"));
    EXPECT_FALSE(device->IsNv12Texture(handle));
}

} // namespace
