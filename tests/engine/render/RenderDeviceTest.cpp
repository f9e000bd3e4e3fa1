/*
 * Holds the render devices to what the engine expects of them: drawing, clearing, blending,
 * copying, stencil and refusals, then the choice of backend and the order of frames in
 * RenderImageBuffer. Most device tests run once on OpenGL and once on D3D11 through a
 * parameterised fixture, while those on built-in programs, plug-ins and thread ownership run on
 * OpenGL alone. Both fixtures bind a cleared 4 x 2 target, and the drawing tests share one course:
 * choose a program, set its parameters, draw, and read single pixels back. Coordinates count in
 * memory rows, whichever end of the picture those start from.
 */
#include "D3D11TestCatalog.h"
#include "render/GpuResources.h"
#include "render/IU7RenderDevice.h"
#include "render/RenderImageBuffer.h"
#include "render/U7D3D11Device.h"
#include "render/U7OpenglContext.h"
#include "render/U7RenderDeviceFactory.h"
#include "support/LogCapture.h"

#include <QImage>

#include <gmock/gmock.h>

#include <future>
#include <set>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using testing::ElementsAre;

namespace {

using Pixel = std::array<int, 4>;

class RenderDevice : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(context.SetUpContext(nullptr));
        device = U7RenderDeviceFactory::CreateOpenGLDevice(context);
        ASSERT_TRUE(target.Ensure(*device, {4, 2}));
        target.BindAndClear();
    }

    // A null handle, the default, means the fixture's own target. The bytes start at zero, so a
    // failed read reports itself and gives a transparent black pixel.
    Pixel At(int x, int y, U7GpuHandle from = {})
    {
        std::array<std::uint8_t, 4> rgba{};
        EXPECT_TRUE(device->ReadRenderTarget(from ? from : target.Target(), x, y, 1, 1, rgba.data()));
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }

    // Draws one flat colour. The aux parameter is that colour with its alpha, and scalar shrinks
    // the covered part: {0.5, 1} covers columns 0 and 1 of the four. With default parameters the
    // whole target gets full red.
    void Fill(U7ImageDrawParams params, bool blend)
    {
        device->UseProgram(context.GetProgram(U7BuiltinProgram::MaterialLostOverlay));
        device->SetImageDrawParams(params);
        device->DrawFullscreenQuad(blend);
    }

    // Declared first, so destroyed last: the device and the target still have their context when
    // they go.
    U7OpenglContext context;
    std::unique_ptr<IU7RenderDevice> device;
    GpuTarget target;
};

TEST_F(RenderDevice, EveryBuiltInProgramAndVariantCompiles)
{
    EXPECT_TRUE(context.CompileAllShader());
    std::set<std::uint64_t> names;
    // Relies on SoftenComposite being the last enumerator; a program added after it would go
    // untested.
    const int count = static_cast<int>(U7BuiltinProgram::SoftenComposite) + 1;
    for (int program = 0; program < count; ++program)
        names.insert(context.GetProgram(static_cast<U7BuiltinProgram>(program)).id);
    // A program that failed has id 0. With that removed, the set reaches the full count only if
    // all programs compiled and no two share an id.
    names.erase(0);
    EXPECT_EQ(std::ssize(names), count);

    using F = U7VideoFeatures;
    // Turns on one feature at a time through a pointer to member, so a failure belongs to that
    // feature's code alone.
    for (const auto feature :
         {&F::yuv, &F::colorKey, &F::whiteBalance, &F::tone, &F::wheels, &F::hslBands, &F::curves, &F::screenMask}) {
        F features;
        features.*feature = true;
        EXPECT_TRUE(context.GetVideoProgramVariant(features));
    }
}

TEST_F(RenderDevice, PlugInThatDoesNotCompileOrLinkHasNoProgram)
{
    const QString good = "#version 330 core\nout vec4 c; void main() { c = vec4(1); }";
    EXPECT_TRUE(context.CompilePluginProgram(good, {}));
    EXPECT_EQ(context.CompilePluginProgram(good, {}), context.CompilePluginProgram(good, {}));
    EXPECT_FALSE(context.CompilePluginProgram("#version 330 core\nvoid main() { nonsense }", {}));
    // The function g is declared but has no body, which passes the compiler and fails in the
    // linker.
    EXPECT_FALSE(context.CompilePluginProgram("#version 330 core\nout vec4 c; vec4 g(); void main() { c = g(); }", {}));
    EXPECT_FALSE(context.CompilePluginProgram(good, good));
}

/// The same device tests on each backend. Each backend's own programs stand for the engine's: the flat colour and
/// the plain textured quad.
class EveryBackend : public testing::TestWithParam<U7RenderBackend> {
protected:
    void SetUp() override
    {
        if (GetParam() == U7RenderBackend::OpenGL) {
            ASSERT_TRUE(context.SetUpContext(nullptr));
            device = U7RenderDeviceFactory::CreateOpenGLDevice(context);
        } else {
            // Kept under its concrete type until Initialize has been called with the window, and
            // only then handed over to the interface pointer.
            auto d3d = std::make_unique<U7D3D11Device>(std::make_unique<test::D3D11TestCatalog>());
            ASSERT_TRUE(d3d->Initialize(window));
            device = std::move(d3d);
        }
        ASSERT_TRUE(target.Ensure(*device, {4, 2}));
        target.BindAndClear();
    }

    U7GpuHandle Program(U7BuiltinProgram program) { return device->GetShaderCatalog().GetProgram(program); }
    /// The texture flip that draws a texture's rows into the same rows of the target.
    int SameRows() const { return GetParam() == U7RenderBackend::D3D11 ? 1 : 0; }
    bool OnD3D11() const { return GetParam() == U7RenderBackend::D3D11; }

    Pixel At(int x, int y, U7GpuHandle from = {})
    {
        std::array<std::uint8_t, 4> rgba{};
        EXPECT_TRUE(device->ReadRenderTarget(from ? from : target.Target(), x, y, 1, 1, rgba.data()));
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }

    // Takes the program from the device's catalog, not from the context, because the same call has
    // to work on both backends.
    void Fill(U7ImageDrawParams params, bool blend)
    {
        device->UseProgram(Program(U7BuiltinProgram::MaterialLostOverlay));
        device->SetImageDrawParams(params);
        device->DrawFullscreenQuad(blend);
    }

    // Set up for OpenGL alone. Under D3D11 it stays without a context, so tests of this fixture
    // must reach programs through the device.
    U7OpenglContext context;
    const platform::WindowHandle window = std::make_shared<platform::NativeWindow>(0, QSize(8, 8));
    std::unique_ptr<IU7RenderDevice> device;
    GpuTarget target;
};

INSTANTIATE_TEST_SUITE_P(Device, EveryBackend, testing::Values(U7RenderBackend::OpenGL, U7RenderBackend::D3D11),
                         [](const auto& info) { return std::string(U7RenderDeviceFactory::BackendName(info.param)); });

TEST_P(EveryBackend, UniformsTakeTheTypeThatTheProgramDeclares)
{
    const QString glsl = R"(#version 330 core
        out vec4 c; uniform bool on; uniform ivec2 pair; uniform float list[2];
        void main() { c = vec4(on, float(pair.y) / 255.0, list[1], 1); })";
    // In a constant buffer each array element starts a new 16-byte register, so list[1] lies 16
    // bytes after list[0] and not 4. Values copied tightly packed would miss it.
    const QString hlsl = R"(
        cbuffer Values : register(b2) { int2 pair; bool on; float list[2]; };
        float4 main(float4 pos : SV_POSITION) : SV_TARGET { return float4(on, float(pair.y) / 255.0, list[1], 1); })";
    device->UseProgram(device->GetShaderCatalog().CompilePluginProgram(OnD3D11() ? hlsl : glsl, {}));
    device->SetImageDrawParams({});
    // The calls deliberately differ from the declarations: an int for a bool, four ints for a
    // pair, three numbers for a list of two, and a name that the program lacks. The pixel shows
    // what arrived: true gives 255, pair.y gives 9, list[1] gives 0.2 * 255 = 51.
    device->SetUniform("on", 1);
    device->SetUniform("pair", 7, 9, 0, 0);
    device->SetUniform("list", 0.0, 0.2, 0.9);
    device->SetUniform("absent", 1);
    device->DrawFullscreenQuad(false);
    EXPECT_THAT(At(0, 0), ElementsAre(255, 9, 51, 255));
}

TEST_P(EveryBackend, BlendingKeepsAnOpaqueFrameOpaque)
{
    target.BindAndClear({0, 0, 1, 1});
    // Red is 0.2 * 255 = 51 and blue 0.8 * 255 = 204. Alpha must be blended as 0.2 + 1 * 0.8 = 1;
    // weighting it by itself like a colour would give 0.84 and leave the frame partly transparent.
    Fill({.aux = {1, 0, 0, 0.2f}}, true);
    EXPECT_THAT(At(0, 0), ElementsAre(51, 0, 204, 255));
}

// The compositor draws pictures upright, flipped by f, and asks the device which end of a target its memory rows
// start from; the answer has to be where the picture's top row lands.
TEST_P(EveryBackend, AnUprightPictureStartsAtTheEndOfTheRowsThatTheDeviceNames)
{
    constexpr Pixel kTop{255, 0, 0, 255};
    constexpr Pixel kBottom{0, 0, 255, 255};
    std::vector<std::uint8_t> rows;
    for (const Pixel& colour : {kTop, kBottom}) {
        for (int x = 0; x < 4; ++x)
            rows.insert(rows.end(), colour.begin(), colour.end());
    }
    GpuTexture picture;
    ASSERT_TRUE(picture.UpdateRgba(*device, {4, 2}, rows.data()));
    device->UseProgram(Program(U7BuiltinProgram::Image));
    device->SetImageDrawParams({.vf = 1, .f = 1});
    device->BindTexture2D(0, picture.Handle());
    device->DrawFullscreenQuad(false);
    // Where row zero is the bottom, the first memory row holds the picture's blue lower row. The
    // opposite corner is checked too, so a target filled with one colour cannot pass.
    EXPECT_EQ(At(0, 0), device->RowZeroAtBottom() ? kBottom : kTop);
    EXPECT_EQ(At(3, 1), device->RowZeroAtBottom() ? kTop : kBottom);
}

TEST_P(EveryBackend, PlanesWithPaddedRowsAreReadRowZeroFirstAndMayChangeSize)
{
    GpuTexture plane;
    const std::uint8_t large[64] = {};
    const std::uint8_t padded[] = {10, 20, 30, 40, 99, 50, 60, 70, 80, 99};
    // The larger upload comes first, so the next one has to change the size of an existing
    // texture.
    ASSERT_TRUE(plane.Update(*device, {8, 8, 1, 1, 8}, large));
    // Rows are five bytes apart and four wide, the 99s being padding. Row 1 therefore starts at
    // index 5 with 50; reading without the padding would start it at 99.
    ASSERT_TRUE(plane.Update(*device, {4, 2, 1, 1, 5}, padded));
    // Three bytes between rows are too few for four pixels of one byte. The refusal must also
    // leave the earlier content in place, which the reads below depend on.
    EXPECT_FALSE(plane.Update(*device, {4, 2, 1, 1, 3}, padded));

    device->UseProgram(device->GetShaderCatalog().GetVideoProgramVariant({}));
    device->SetImageDrawParams({.f = SameRows()});
    device->BindTexture2D(0, plane.Handle());
    device->DrawFullscreenQuad(false);
    EXPECT_EQ(At(3, 0)[0], 40);
    EXPECT_EQ(At(0, 1)[0], 50);
}

TEST_P(EveryBackend, CopyAndBlitLeaveTheBoundTargetAlone)
{
    Fill({.scalar = {0.5f, 1}, .aux = {1, 0, 0, 1}}, false);
    GpuTarget copy;
    ASSERT_TRUE(copy.Ensure(*device, target.Size()));
    ASSERT_TRUE(device->CopyColorTexture(target.Texture(), copy.Texture()));
    // Copies the single red pixel at (0, 0) to (3, 1). Column 3 of the copy was transparent
    // before, so (3, 0) staying zero shows that the blit kept to its rectangle.
    device->Blit(target.Target(), copy.Target(), {0, 0, 1, 1}, {3, 1, 4, 2});
    // No target is bound again before this clear: green has to land in the fixture's target and
    // not in the copy that was just written.
    device->Clear(U7ClearMask::Color, {0, 1, 0, 1});

    EXPECT_THAT(At(1, 0, copy.Target()), ElementsAre(255, 0, 0, 255));
    EXPECT_THAT(At(3, 0, copy.Target()), ElementsAre(0, 0, 0, 0));
    EXPECT_THAT(At(3, 1, copy.Target()), ElementsAre(255, 0, 0, 255));
    EXPECT_THAT(At(0, 0), ElementsAre(0, 255, 0, 255));
}

TEST_P(EveryBackend, RectangleClearsTouchOnlyTheirRowsAndColumnsAndLeaveTheNextDrawWhole)
{
    target.BindAndClear({0, 0, 1, 1});
    // Edges are left, top, right, bottom, with right and bottom outside: {1, 0, 3, 1} is columns 1
    // and 2 of row 0. The first two overlap, and the last has no height and must clear nothing.
    const U7BlitRect rects[] = {{1, 0, 3, 1}, {2, 0, 4, 1}, {0, 1, 1, 2}, {2, 2, 3, 2}};
    device->ClearRects(rects, {1, 0, 0, 0.5f});

    const Pixel blue{0, 0, 255, 255};
    // The clear writes its colour as given and does not blend: red stays 255 and alpha 0.5 becomes
    // 128.
    const Pixel cleared{255, 0, 0, 128};
    EXPECT_THAT(At(0, 0), ElementsAre(0, 0, 255, 255));
    for (const auto& [x, y, expected] :
         {std::tuple{1, 0, cleared}, {3, 0, cleared}, {0, 1, cleared}, {1, 1, blue}, {2, 1, blue}, {3, 1, blue}})
        EXPECT_EQ(At(x, y), expected) << x << ", " << y;

    // Neither the viewport nor a scissor of the clears limits what comes after them.
    Fill({.aux = {0, 1, 0, 1}}, false);
    for (int x = 0; x < 4; ++x)
        EXPECT_THAT(At(x, 1), ElementsAre(0, 255, 0, 255)) << x;
    EXPECT_THAT(At(2, 0), ElementsAre(0, 255, 0, 255));
}

TEST_P(EveryBackend, ConfinedDrawsBlendOnlyWithinTheirRectangleInMemoryRowsAndClearsStayWhole)
{
    target.BindAndClear({0, 0, 1, 1});
    ASSERT_TRUE(device->ConfineDraws(U7BlitRect{1, 0, 3, 1}));
    Fill({.aux = {1, 0, 0, 0.5f}}, true);
    const Pixel blue{0, 0, 255, 255};
    // Half red over opaque blue gives 127.5 in both channels, which may round either way, hence
    // the tolerance of 1 in the comparison.
    const Pixel mixed{128, 0, 128, 255};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            const Pixel at = At(x, y);
            const Pixel& expected = y == 0 && (x == 1 || x == 2) ? mixed : blue;
            for (int channel = 0; channel < 4; ++channel)
                EXPECT_NEAR(at[channel], expected[channel], 1) << x << ", " << y;
        }

    // Neither a clear nor a rectangle clear is confined, and the confinement outlives them.
    device->Clear(U7ClearMask::Color, {0, 1, 0, 1});
    EXPECT_THAT(At(0, 1), ElementsAre(0, 255, 0, 255));
    const U7BlitRect corner[] = {{3, 1, 4, 2}};
    device->ClearRects(corner, {1, 1, 1, 1});
    EXPECT_THAT(At(3, 1), ElementsAre(255, 255, 255, 255));
    // Opaque red now reaches (1, 0) alone of the three pixels checked: the green and the white one
    // lie outside the rectangle that is still in force.
    Fill({.aux = {1, 0, 0, 1}}, false);
    EXPECT_THAT(At(1, 0), ElementsAre(255, 0, 0, 255));
    EXPECT_THAT(At(0, 0), ElementsAre(0, 255, 0, 255));
    EXPECT_THAT(At(3, 1), ElementsAre(255, 255, 255, 255));

    // An empty optional lifts the confinement, so the next fill reaches both corners that the
    // rectangle had kept out.
    ASSERT_TRUE(device->ConfineDraws(std::nullopt));
    Fill({.aux = {0, 0, 1, 1}}, false);
    EXPECT_THAT(At(0, 0), ElementsAre(0, 0, 255, 255));
    EXPECT_THAT(At(3, 1), ElementsAre(0, 0, 255, 255));
}

TEST_P(EveryBackend, StencilLimitsALaterDraw)
{
    U7GpuHandle stencilled, texture;
    // Made on the device directly because it needs a stencil, which the second argument asks for;
    // the test must therefore destroy both handles itself.
    ASSERT_TRUE(device->CreateColorRenderTarget({4, 2}, true, stencilled, texture));
    device->BindRenderTarget(stencilled);
    device->Clear(U7ClearMask::Color | U7ClearMask::Stencil, {});
    // The first draw is to mark columns 0 and 1 with the value 3 and leave no colour, which the
    // read after it confirms.
    device->SetColorWriteEnabled(false);
    device->SetStencilMode(U7StencilMode::Write, 3);
    Fill({.scalar = {0.5f, 1}}, false);
    EXPECT_EQ(At(0, 0, stencilled)[0], 0);

    device->SetColorWriteEnabled(true);
    // The second draw covers the whole target, but passes only where the stencil holds 3: column 1
    // turns red and column 2 stays as cleared.
    device->SetStencilMode(U7StencilMode::Test, 3);
    Fill({}, false);
    EXPECT_EQ(At(1, 0, stencilled)[0], 255);
    EXPECT_EQ(At(2, 0, stencilled)[0], 0);
    device->DestroyColorRenderTarget(stencilled, texture);
}

TEST_P(EveryBackend, ImpossibleRequestsFailCleanly)
{
    U7GpuHandle made, texture;
    EXPECT_FALSE(device->CreateColorRenderTarget({1, 0}, true, made, texture));
    EXPECT_FALSE(device->CreateColorRenderTarget({1 << 20, 1}, false, made, texture));
    // Failed creation must leave both handles null, so that a caller has nothing to destroy.
    EXPECT_FALSE(made || texture);
    EXPECT_FALSE(device->CreateTexture3D({2, 2, 0}, nullptr));
    // The new name has no storage yet, so there is no image to copy from.
    EXPECT_FALSE(device->CopyColorTexture(device->CreateTextureName(), target.Texture()));
    EXPECT_FALSE(device->UpdateTexture2D({9999, U7GpuHandle::Kind::Texture}, 1, 1, "rgba"));
    EXPECT_FALSE(device->ReadRenderTarget(target.Target(), 0, 0, 1, 1, nullptr));
}

// An OpenGL context can be current on one thread at a time. The first attempt fails because this
// thread still holds it, and the second succeeds after the release. The other thread has to let go
// as well, or the last MakeCurrent here would fail. The blue pixel shows that its drawing reached
// the same target.
TEST_F(RenderDevice, ContextPassesToAnotherThreadOnlyOnceReleased)
{
    Fill({}, false);
    const auto fillElsewhere = [this] {
        if (!device->MakeCurrent())
            return false;
        Fill({.aux = {0, 0, 1, 1}}, false);
        context.DoneCurrent();
        return true;
    };
    EXPECT_FALSE(std::async(std::launch::async, fillElsewhere).get());
    context.DoneCurrent();
    EXPECT_TRUE(std::async(std::launch::async, fillElsewhere).get());
    ASSERT_TRUE(device->MakeCurrent());
    EXPECT_THAT(At(0, 0), ElementsAre(0, 0, 255, 255));
}

TEST(RenderDeviceFactory, OnlyThreeSpellingsChooseOpenGl)
{
    for (const char* value : {"opengl", "OpenGL", "OPENGL", "Opengl", "gl", "d3d11", ""}) {
        qputenv("U7_RENDER_BACKEND", value);
        const bool chosen = U7RenderDeviceFactory::ResolvePreferredBackend() == U7RenderBackend::OpenGL;
        EXPECT_EQ(chosen, QStringList({"opengl", "OpenGL", "OPENGL"}).contains(value)) << value;
    }
    // Removes the value the loop left behind, so that the default is what gets checked and later
    // tests do not inherit a choice.
    qunsetenv("U7_RENDER_BACKEND");
    EXPECT_EQ(U7RenderDeviceFactory::ResolvePreferredBackend(), U7RenderBackend::D3D11);
}

TEST(RenderDeviceFactory, Direct3DNeedsAWindowAndAnythingElseIsOpenGlWithTheReasonLogged)
{
    U7OpenglContext context;
    const auto window = std::make_shared<platform::NativeWindow>(0, QSize(8, 8));
    // The backend is a plain int so that the table can also hold 7, which is cast to the
    // enumeration although no backend has that number.
    const struct {
        int backend;
        bool withWindow;
        U7RenderBackend made;
        const char* line;
    } cases[] = {
        {0, true, U7RenderBackend::OpenGL, "U7RenderDeviceFactory: using OpenGL backend"},
        {1, true, U7RenderBackend::D3D11, "U7RenderDeviceFactory: using D3D11 backend"},
        {1, false, U7RenderBackend::OpenGL, "U7RenderDeviceFactory: D3D11 unavailable, falling back to OpenGL"},
        {7, true, U7RenderBackend::OpenGL, "U7RenderDeviceFactory: backend 7 not available, using OpenGL"},
    };
    for (const auto& [backend, withWindow, made, line] : cases) {
        // A new capture for each case, so that a line logged by an earlier one cannot satisfy this
        // one.
        const test::LogCapture log;
        const auto device = U7RenderDeviceFactory::Create(static_cast<U7RenderBackend>(backend), context,
                                                          withWindow ? window : platform::WindowHandle());
        EXPECT_EQ(device->GetBackend(), made) << backend;
        EXPECT_TRUE(log.Lines().contains(line)) << qPrintable(log.Lines().join('\n'));
    }
}

TEST(RenderImageBufferTest, FrameBeingEncodedSurvivesTheNextPushAndEveryAnswerArrivesInOrder)
{
    RenderImageBuffer buffer;
    buffer.Init(1, 2);
    EXPECT_FALSE(buffer.WaitForImageData(1ms));
    EXPECT_FALSE(buffer.PopImageData());

    // Pushes from another thread, since the wait below may already have begun. The thread is
    // declared after the buffer and so joined before the buffer is destroyed. The 8 bytes are one
    // column of two RGBA rows.
    const std::jthread renderer([&] { buffer.PushImageData("AAAAaaaa"); });
    ASSERT_TRUE(buffer.WaitForImageData(30s));
    const std::optional<RenderImageBuffer::Image> first = buffer.PopImageData();
    ASSERT_TRUE(first && first->rgba);
    // Four answers are queued while the first image is still held: none, a filled frame, a fill
    // that reports failure, and null pixels.
    buffer.PushNothing();
    const auto fill = [](std::span<std::uint8_t> rgba) {
        std::ranges::fill(rgba, 'B');
        return rgba.size() == 8;
    };
    buffer.PushImageData(fill, RenderImageBuffer::RowOrder::BottomFirst);
    buffer.PushImageData([](std::span<std::uint8_t>) { return false; }, RenderImageBuffer::RowOrder::TopFirst);
    buffer.PushImageData(nullptr);
    // The held image must keep its own bytes; had a later push reused its storage, this would read
    // 'B'.
    EXPECT_EQ(first->rgba[7], 'a');

    // Two kinds of missing picture must stay apart: PushNothing pops as an empty optional, while a
    // failed frame pops as an image whose pixels are null. Both use up their place in the queue,
    // so later answers still match their requests.
    EXPECT_FALSE(buffer.PopImageData()) << "an answer without a frame";
    const std::optional<RenderImageBuffer::Image> second = buffer.PopImageData();
    ASSERT_TRUE(second && second->rgba);
    EXPECT_EQ(second->rgba[7], 'B');
    EXPECT_EQ(second->rows, RenderImageBuffer::RowOrder::BottomFirst);
    for (int failure = 0; failure < 2; ++failure) {
        // A failure counts as something to collect, so the wait succeeds at once instead of
        // letting the encoder run into its timeout.
        EXPECT_TRUE(buffer.WaitForImageData(0ms));
        const std::optional<RenderImageBuffer::Image> failed = buffer.PopImageData();
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->rgba, nullptr);
    }
    EXPECT_FALSE(buffer.WaitForImageData(0ms));
}

} // namespace
