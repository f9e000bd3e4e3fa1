/*
 * Checks what surrounds drawing: which device requests succeed or fail, adapter queries, mapping
 * rules, swap chains that present to an X11 window or to a callback, compiler errors and
 * reflection, and work spread over threads. Most tests make a Device of their own and compare
 * result codes or pixels read back. Some touch state that outlives a single call, such as the
 * DISPLAY variable, the thread's current EGL context or the sink registered for a window, and undo
 * that at their end. The check against an older driver runs in a child process.
 */
#include "LayerFixture.h"

#include "d3d11/D3D11Shader.h"

#include "PlatformGlContext.h"
#include "support/ChildTest.h"
#include "support/Servers.h"
#include "support/ThreadChecker.h"

#include <EGL/egl.h>
#include <gmock/gmock.h>
#include <xcb/xcb.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

using namespace layer_test;
using testing::HasSubstr;

namespace {

// One request that D3D11CreateDevice must refuse. The name becomes part of the test's name, so it
// has to be unique and free of spaces and punctuation.
struct CreationCase {
    const char* name;
    D3D_DRIVER_TYPE driver;
    UINT flags;
    std::vector<D3D_FEATURE_LEVEL> levels;
};

class RefusedDevice : public testing::TestWithParam<CreationCase> {};

TEST_P(RefusedDevice, FailsWithoutHandingOutAnything)
{
    const CreationCase& wanted = GetParam();
    // Both out pointers start with non-null values that are never dereferenced. The null checks
    // below therefore show that the failing call cleared them, not merely that it left them alone.
    ID3D11Device* device = reinterpret_cast<ID3D11Device*>(this);
    ID3D11DeviceContext* context = reinterpret_cast<ID3D11DeviceContext*>(this);
    const HRESULT result = D3D11CreateDevice(nullptr, wanted.driver, nullptr, wanted.flags, wanted.levels.data(),
                                             UINT(wanted.levels.size()), D3D11_SDK_VERSION, &device, nullptr, &context);
    EXPECT_TRUE(FAILED(result));
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(context, nullptr);
}

// Each case carries one thing to refuse: the video flag, a level list that holds only 12_0 or only
// 9_3, or a driver type other than hardware.
INSTANTIATE_TEST_SUITE_P(
    Layer, RefusedDevice,
    testing::Values(CreationCase{"VideoSupport",
                                 D3D_DRIVER_TYPE_HARDWARE,
                                 D3D11_CREATE_DEVICE_BGRA_SUPPORT | D3D11_CREATE_DEVICE_VIDEO_SUPPORT,
                                 {D3D_FEATURE_LEVEL_11_1, D3D_FEATURE_LEVEL_11_0}},
                    CreationCase{"OnlyLevelsAbove", D3D_DRIVER_TYPE_HARDWARE, 0, {D3D_FEATURE_LEVEL_12_0}},
                    CreationCase{"OnlyLevelsBelow", D3D_DRIVER_TYPE_HARDWARE, 0, {D3D_FEATURE_LEVEL_9_3}},
                    CreationCase{"ReferenceDriver", D3D_DRIVER_TYPE_REFERENCE, 0, {D3D_FEATURE_LEVEL_11_0}},
                    CreationCase{"NoDriver", D3D_DRIVER_TYPE_NULL, 0, {D3D_FEATURE_LEVEL_11_0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Device, TakesTheFirstOfferedLevelAndAnswersToItsInterfaces)
{
    Device gpu;
    ASSERT_TRUE(gpu);
    EXPECT_EQ(gpu.level, D3D_FEATURE_LEVEL_11_1);
    ComPtr<IDXGIDevice> dxgiDevice;
    // Walks from the device over its DXGI device and adapter to the factory, the usual way to
    // reach a factory that can make swap chains for this very device.
    ASSERT_EQ(gpu.device.As(&dxgiDevice), S_OK);
    ComPtr<IDXGIAdapter> adapter;
    ASSERT_EQ(dxgiDevice->GetAdapter(&adapter), S_OK);
    DXGI_ADAPTER_DESC desc{};
    EXPECT_EQ(adapter->GetDesc(&desc), S_OK);
    EXPECT_NE(desc.Description[0], L'\0');
    ComPtr<IDXGIFactory2> factory;
    EXPECT_EQ(adapter->GetParent(IID_PPV_ARGS(factory.GetAddressOf())), S_OK);

    ComPtr<ID3D11Multithread> multithread;
    ASSERT_EQ(gpu.context.As(&multithread), S_OK);
    // The setter returns the previous state, so FALSE here says that protection starts switched
    // off; the getter then shows that the call took effect.
    EXPECT_EQ(multithread->SetMultithreadProtected(TRUE), FALSE);
    EXPECT_EQ(multithread->GetMultithreadProtected(), TRUE);
    // The hardware video interfaces are not to be had; callers take their other roads.
    ComPtr<ID3D11VideoDevice> video;
    EXPECT_EQ(gpu.device.As(&video), E_NOINTERFACE);
    ComPtr<ID3D11VideoContext> videoContext;
    EXPECT_EQ(gpu.context.As(&videoContext), E_NOINTERFACE);
}

TEST(Device, DescribingTheAdapterLeavesTheCallersContextCurrent)
{
    // As the OpenGL renderer's thread has its own context current when a decoder asks about the adapter.
    const auto own = platform::GlContext::Create(nullptr);
    ASSERT_TRUE(own && own->MakeCurrent());
    const EGLContext before = eglGetCurrentContext();
    ComPtr<IDXGIFactory1> factory;
    ASSERT_EQ(CreateDXGIFactory1(IID_PPV_ARGS(factory.GetAddressOf())), S_OK);
    ComPtr<IDXGIAdapter> adapter;
    ASSERT_EQ(factory->EnumAdapters(0, &adapter), S_OK);
    // Exactly one adapter is expected, so index 1 must already end the enumeration.
    EXPECT_EQ(factory->EnumAdapters(1, &adapter), DXGI_ERROR_NOT_FOUND);
    // The call for index 1 was given the same pointer as its output, so the adapter is fetched
    // anew before it is used.
    ASSERT_EQ(factory->EnumAdapters(0, &adapter), S_OK);
    DXGI_ADAPTER_DESC desc{};
    EXPECT_EQ(adapter->GetDesc(&desc), S_OK);
    LARGE_INTEGER version{};
    EXPECT_EQ(adapter->CheckInterfaceSupport(IidOf<IDXGIDevice>(), &version), S_OK);
    // Compared after the enumeration, the description and the interface check, so a context switch
    // left behind by any of them shows.
    EXPECT_EQ(eglGetCurrentContext(), before);
    own->DoneCurrent();
}

TEST(Device, MapsOnlyWhatTheUsageAllows)
{
    Device gpu;
    ASSERT_TRUE(gpu);
    const auto plain = gpu.Buffer(64, D3D11_BIND_CONSTANT_BUFFER);
    D3D11_MAPPED_SUBRESOURCE mapped{};
    // A default-usage buffer is out of the CPU's reach, so even a discarding write is refused. A
    // dynamic one may be written but not read.
    EXPECT_EQ(gpu.context->Map(plain.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped), E_INVALIDARG);
    const auto dynamic = gpu.Buffer(64, D3D11_BIND_CONSTANT_BUFFER, D3D11_USAGE_DYNAMIC);
    EXPECT_EQ(gpu.context->Map(dynamic.Get(), 0, D3D11_MAP_READ, 0, &mapped), E_INVALIDARG);
    // Only this Map succeeds, so only this one is paired with an Unmap.
    ASSERT_EQ(gpu.context->Map(dynamic.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped), S_OK);
    gpu.context->Unmap(dynamic.Get(), 0);
}

TEST(SwapChain, WithoutASinkDrawsIntoTheNativeWindow)
{
    test::PrivateDisplay display;
    // With a null name xcb takes the display from the DISPLAY variable.
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(x));
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    const xcb_window_t window = xcb_generate_id(x);
    xcb_create_window(x, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 8, 4, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, 0, nullptr);
    xcb_map_window(x, window);
    // Mapping a window is only a request, and the server carries it out later. The lambda asks for
    // the current state each time; the reply is allocated by xcb and has to be freed by the
    // caller, and a null reply counts as not shown.
    const auto viewable = [&] {
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, window), nullptr);
        const bool shown = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        return shown;
    };
    // Waits at most 200 times 10 ms, two seconds. The image of a window that is not viewable
    // cannot be fetched, so the test must not go on before.
    for (int wait = 0; wait < 200 && !viewable(); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(viewable());

    Device gpu;
    ASSERT_TRUE(gpu);
    platform::NativeWindow native(window, {8, 4});
    const ComPtr<IDXGISwapChain1> chain = gpu.SwapChain(&native);
    ASSERT_TRUE(chain);
    {
        ComPtr<ID3D11Texture2D> back;
        ASSERT_EQ(chain->GetBuffer(0, IID_PPV_ARGS(back.GetAddressOf())), S_OK);
        const float red[4] = {1, 0, 0, 1};
        gpu.context->ClearRenderTargetView(gpu.TargetView(back.Get()).Get(), red);
        // Green in the top row, blue at the bottom right.
        const auto green = gpu.Texture(8, 1, {}, D3D11_BIND_RENDER_TARGET);
        const float greenColour[4] = {0, 1, 0, 1};
        gpu.context->ClearRenderTargetView(gpu.TargetView(green.Get()).Get(), greenColour);
        // Without a box the whole 8 x 1 source is copied to the top left corner: row 0 turns green
        // and rows 1 to 3 stay red.
        gpu.context->CopySubresourceRegion(back.Get(), 0, 0, 0, 0, green.Get(), 0, nullptr);
    }
    ASSERT_EQ(chain->Present(0, 0), S_OK);

    // The mask ~0u asks for all planes, and the Z format delivers each pixel's bytes together.
    xcb_get_image_reply_t* image =
        xcb_get_image_reply(x, xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, 8, 4, ~0u), nullptr);
    ASSERT_TRUE(image);
    const std::uint8_t* pixels = xcb_get_image_data(image);
    const auto pixel = [&](int column, int row) {
        // Rows follow each other without padding, 8 * 4 = 32 bytes each: pixel (7, 3) starts at
        // byte (3 * 8 + 7) * 4 = 124 of 128. The fourth byte is left out of the comparison.
        const std::uint8_t* at = pixels + (row * 8 + column) * 4;
        return std::vector<int>{at[0], at[1], at[2]};
    };
    // Blue, green, red in memory: green on top, red below.
    EXPECT_EQ(pixel(0, 0), (std::vector<int>{0, 255, 0}));
    EXPECT_EQ(pixel(7, 3), (std::vector<int>{0, 0, 255}));
    std::free(image);

    // A window that is gone shows nothing, and the device goes on.
    // Presenting goes through a connection of its own, so the server must have ended the window before.
    std::free(xcb_request_check(x, xcb_destroy_window_checked(x, window)));
    // DXGI_STATUS_OCCLUDED is a success code, so a caller that tests only for failure carries on
    // as if the frame had been shown.
    EXPECT_EQ(chain->Present(0, 0), DXGI_STATUS_OCCLUDED);
    xcb_disconnect(x);
}

TEST(SwapChain, PresentsNothingWithoutADisplay)
{
    Device gpu;
    ASSERT_TRUE(gpu);
    // The value is kept before the variable is removed, because the environment belongs to the
    // whole process.
    const QByteArray display = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    platform::NativeWindow native(0x12345, {4, 4});
    const ComPtr<IDXGISwapChain1> chain = gpu.SwapChain(&native, 1, DXGI_SWAP_EFFECT_DISCARD);
    ASSERT_TRUE(chain);
    EXPECT_EQ(chain->Present(0, 0), DXGI_STATUS_OCCLUDED);
    // The second call checks that the answer stays the same once a first attempt has already found
    // no display.
    EXPECT_EQ(chain->Present(0, 0), DXGI_STATUS_OCCLUDED);
    // Puts the variable back for the tests that follow in this process. One that was absent reads
    // as empty and stays absent.
    if (!display.isEmpty())
        qputenv("DISPLAY", display);
}

TEST(Compiler, ASyntaxErrorComesBackInTheErrorBlobWithItsLine)
{
    HRESULT result = S_OK;
    const std::string errors =
        CompileErrors("float4 main() : SV_TARGET\n{\n    return float4(1, 0, 0, 1)\n}\n", "ps_5_0", &result);
    EXPECT_EQ(result, E_FAIL);
    // The semicolon is missing at the end of the third line, but the parser notices only at the
    // brace that opens the fourth, so 4 is the line reported.
    EXPECT_THAT(errors, HasSubstr("broken.hlsl(4): error"));
}

TEST(Compiler, AConstantBufferThatOpenGlCannotLayOutIsRefusedWithAReason)
{
    // HLSL packs the float2 straight after the float, at byte 4, where no OpenGL block layout can put it.
    const std::string errors = CompileErrors(R"(cbuffer Values : register(b0) { float first; float2 pair; };
float4 main(float4 pos : SV_POSITION) : SV_TARGET { return float4(first, pair, 1); }
)",
                                             "ps_5_0");
    // OpenGL's block layouts align a vec2 to 8 bytes, so byte 4 is out of its reach. The message
    // must name the block, the member and the offset, which is what someone needs to reorder or
    // pad the HLSL.
    EXPECT_THAT(errors, HasSubstr("broken.hlsl: error: cbuffer Values: pair at byte 4"));
}

TEST(Compiler, ReflectionTellsWhereHlslPutsEachConstant)
{
    const auto code = Compile(R"(
cbuffer Values : register(b3) { float2 pair; int count; float list[3]; float4x4 turn; };
float4 main(float4 pos : SV_POSITION) : SV_TARGET { return float4(pair, count + list[2], turn[0].x); }
)",
                              "ps_5_0");
    ASSERT_TRUE(code);
    ComPtr<ID3D11ShaderReflection> reflection;
    ASSERT_EQ(D3DReflect(code->GetBufferPointer(), code->GetBufferSize(), IidOf<ID3D11ShaderReflection>(),
                         reinterpret_cast<void**>(reflection.GetAddressOf())),
              S_OK);
    D3D11_SHADER_INPUT_BIND_DESC bind{};
    ASSERT_EQ(reflection->GetResourceBindingDescByName("Values", &bind), S_OK);
    // The bind point is the number from register(b3), not the buffer's position among the shader's
    // resources.
    EXPECT_EQ(bind.BindPoint, 3u);
    D3D11_SHADER_BUFFER_DESC buffer{};
    ASSERT_EQ(reflection->GetConstantBufferByName("Values")->GetDesc(&buffer), S_OK);
    EXPECT_EQ(buffer.Variables, 4u);

    // What reflection must say of one constant. A scalar counts as one column, and elements is 0
    // for whatever is not an array.
    struct Expected {
        const char* name;
        UINT offset;
        D3D_SHADER_VARIABLE_TYPE type;
        UINT columns;
        UINT elements;
    };
    // HLSL's packing: the int fills the first register, and each array element starts one of its own.
    for (const Expected& expected :
         {Expected{"pair", 0, D3D_SVT_FLOAT, 2, 0}, Expected{"count", 8, D3D_SVT_INT, 1, 0},
          Expected{"list", 16, D3D_SVT_FLOAT, 1, 3}, Expected{"turn", 64, D3D_SVT_FLOAT, 4, 0}}) {
        // Variables and types belong to the reflection object and are not reference counted, so
        // plain pointers are enough and nothing is released. They must not be used after the
        // reflection is gone.
        ID3D11ShaderReflectionVariable* variable = reflection->GetVariableByName(expected.name);
        D3D11_SHADER_VARIABLE_DESC desc{};
        D3D11_SHADER_TYPE_DESC type{};
        ASSERT_EQ(variable->GetDesc(&desc), S_OK) << expected.name;
        ASSERT_EQ(variable->GetType()->GetDesc(&type), S_OK);
        // The three floats of list sit at bytes 16, 32 and 48, so the matrix starts at the next
        // whole register, byte 64.
        EXPECT_EQ(desc.StartOffset, expected.offset) << expected.name;
        EXPECT_EQ(type.Type, expected.type) << expected.name;
        EXPECT_EQ(type.Columns, expected.columns) << expected.name;
        EXPECT_EQ(type.Elements, expected.elements) << expected.name;
    }
    D3D11_SHADER_VARIABLE_DESC missing{};
    // A lookup that finds nothing still hands back an object, so calls can be chained and the
    // failure appears in GetDesc. The shader has one constant buffer, which makes index 1 the
    // first one past the end.
    EXPECT_EQ(reflection->GetVariableByName("absent")->GetDesc(&missing), E_FAIL);
    EXPECT_EQ(reflection->GetConstantBufferByIndex(1)->GetDesc(&buffer), E_FAIL);
    const char text[] = "not byte code";
    ComPtr<ID3D11ShaderReflection> none;
    EXPECT_EQ(
        D3DReflect(text, sizeof text, IidOf<ID3D11ShaderReflection>(), reinterpret_cast<void**>(none.GetAddressOf())),
        E_INVALIDARG);
}

TEST(Compiler, AnUnknownTargetIsRefused)
{
    HRESULT result = S_OK;
    EXPECT_THAT(CompileErrors("float4 main() : SV_TARGET { return 0; }", "gs_5_0", &result), HasSubstr("gs_5_0"));
    // A bad target counts as a bad argument, whereas bad source text gives E_FAIL, so callers can
    // tell the two apart.
    EXPECT_EQ(result, E_INVALIDARG);
}

TEST(Compiler, ADefineReachesTheSource)
{
    // The list has no count; the pair of null pointers ends it.
    const D3D_SHADER_MACRO defines[] = {{"PLUGIN_PS", "1"}, {nullptr, nullptr}};
    constexpr char kSource[] = R"(
#ifndef PLUGIN_PS
#error the define is missing
#endif
float4 main(float4 pos : SV_POSITION) : SV_TARGET { return float4(1, 1, 1, 1); }
)";
    EXPECT_TRUE(Compile(kSource, "ps_5_0", defines));
    // Without the define the #error line must stop the same source. This shows that the compile
    // above succeeded because of the macro.
    EXPECT_FALSE(CompileErrors(kSource, "ps_5_0").empty());
}

/// Clears a target to `value` and reads it back, all on the calling thread.
Pixel ClearAndRead(Device& gpu, float value)
{
    const auto target = gpu.Texture(8, 8, {}, D3D11_BIND_RENDER_TARGET);
    const auto view = gpu.TargetView(target.Get());
    // Red and green add up to one, so each value gives a pixel of its own: 0.2 becomes 0.2 * 255 =
    // 51 red and 0.8 * 255 = 204 green.
    const float colour[4] = {value, 1 - value, 0, 1};
    gpu.context->ClearRenderTargetView(view.Get(), colour);
    return gpu.At(target.Get(), 7, 7);
}

TEST(Device, TwoDevicesWorkOnTwoThreadsAtOnce)
{
    const auto work = [](float value) {
        Device gpu;
        std::vector<Pixel> seen;
        // If the device could not be made the loop ends at once, and the empty vector then fails
        // the comparison with twenty pixels.
        for (int round = 0; round < 20 && gpu; ++round)
            seen.push_back(ClearAndRead(gpu, value));
        return seen;
    };
    // The async policy forces a thread for each call. Under the default policy the work might be
    // put off until get() and run on the calling thread, one after the other.
    auto first = std::async(std::launch::async, work, 1.0f);
    auto second = std::async(std::launch::async, work, 0.0f);
    EXPECT_EQ(first.get(), std::vector<Pixel>(20, Pixel{255, 0, 0, 255}));
    EXPECT_EQ(second.get(), std::vector<Pixel>(20, Pixel{0, 255, 0, 255}));
}

TEST(Device, DevicesMadeOneAfterAnotherAndSideBySideEachDrawOnTheirOwn)
{
    // The thread of a device that is gone waits for the next one; devices alive at the same time each need their own.
    const auto alone = [](float value) {
        Device gpu;
        return gpu ? ClearAndRead(gpu, value) : Pixel{};
    };
    EXPECT_EQ(alone(1.0f), (Pixel{255, 0, 0, 255}));
    // The second round starts when the devices of the first are gone, so it covers making several
    // at once both freshly and after others have been released.
    for (int round = 0; round < 2; ++round) {
        constexpr int kAtOnce = 3;
        std::mutex mutex;
        std::condition_variable arrived;
        int made = 0;
        const auto besideTheOthers = [&](float value) {
            // Made before the lock is taken, so the three creations can overlap.
            Device gpu;
            std::unique_lock lock(mutex);
            ++made;
            arrived.notify_all();
            // Holds each thread back until all three have passed creation, so no device is
            // released before the others exist. The predicate also covers a notification sent
            // before this thread began to wait. After 20 seconds the wait gives up, and the thread
            // returns a default pixel that fails the comparison instead of hanging the test.
            const bool together = arrived.wait_for(lock, std::chrono::seconds(20), [&] { return made == kAtOnce; });
            // Unlocked before drawing; otherwise the three would draw one at a time.
            lock.unlock();
            return together && gpu ? ClearAndRead(gpu, value) : Pixel{};
        };
        // The threads use this round's mutex, condition and counter by reference. The get() calls
        // below wait for them before those variables go out of scope.
        auto first = std::async(std::launch::async, besideTheOthers, 1.0f);
        auto second = std::async(std::launch::async, besideTheOthers, 0.0f);
        auto third = std::async(std::launch::async, besideTheOthers, 0.2f);
        EXPECT_EQ(first.get(), (Pixel{255, 0, 0, 255})) << "round " << round;
        EXPECT_EQ(second.get(), (Pixel{0, 255, 0, 255})) << "round " << round;
        EXPECT_EQ(third.get(), (Pixel{51, 204, 0, 255})) << "round " << round;
    }
    // One more device on its own, after both groups are gone.
    EXPECT_EQ(alone(0.0f), (Pixel{0, 255, 0, 255}));
}

TEST(Device, IsMadeUsedAndReleasedOnDifferentThreads)
{
    // Each step waits for the one before it through get(), so the device is never used by two
    // threads at once; only the thread that uses it changes.
    auto gpu = std::async(std::launch::async, [] { return std::make_unique<Device>(); }).get();
    ASSERT_TRUE(*gpu);
    const Pixel seen = std::async(std::launch::async, [&] { return ClearAndRead(*gpu, 1.0f); }).get();
    EXPECT_EQ(seen, (Pixel{255, 0, 0, 255}));
    // Releases the device on yet another thread, instead of leaving it to the end of the test on
    // the main one.
    std::async(std::launch::async, [&] { gpu.reset(); }).get();
}

TEST(SwapChain, PresentsItsBackBufferToTheWindowsSinkTopRowFirst)
{
    Device gpu;
    ASSERT_TRUE(gpu);
    platform::NativeWindow window(0, {3, 2});
    RECT client{};
    ASSERT_TRUE(GetClientRect(&window, &client));
    EXPECT_EQ(client.right, 3);
    std::vector<BYTE> shown;
    int shownWidth = 0;
    // The rows are copied out during the call, so nothing depends on how long the pointer stays
    // valid. Widening stride to size_t first keeps the product from being computed in int.
    DxgiSetPresentSink(&window, [&](const BYTE* bgra, int width, int height, int stride) {
        shown.assign(bgra, bgra + std::size_t(stride) * height);
        shownWidth = width;
    });

    const ComPtr<IDXGISwapChain1> chain = gpu.SwapChain(&window);
    ASSERT_TRUE(chain);
    {
        ComPtr<ID3D11Texture2D> back;
        ASSERT_EQ(chain->GetBuffer(0, IID_PPV_ARGS(back.GetAddressOf())), S_OK);
        D3D11_TEXTURE2D_DESC backDesc{};
        back->GetDesc(&backDesc);
        EXPECT_EQ(backDesc.Width, 3u);
        const auto view = gpu.TargetView(back.Get());
        const float red[4] = {1, 0, 0, 1};
        gpu.context->ClearRenderTargetView(view.Get(), red);
        const float green[4] = {0, 1, 0, 1};
        // A box lists left, top, front, then right, bottom, back, with the last three exclusive: 3
        // x 1 pixels, one slice deep.
        const D3D11_BOX topRow{0, 0, 0, 3, 1, 1};
        // Green in the top row only, through a copy from a green texture.
        const auto greenTexture = gpu.Texture(3, 1, {}, D3D11_BIND_RENDER_TARGET);
        gpu.context->ClearRenderTargetView(gpu.TargetView(greenTexture.Get()).Get(), green);
        gpu.context->CopySubresourceRegion(back.Get(), 0, 0, 0, 0, greenTexture.Get(), 0, &topRow);
        // A buffer still held elsewhere cannot be resized.
        EXPECT_EQ(chain->ResizeBuffers(0, 5, 5, DXGI_FORMAT_UNKNOWN, 0), DXGI_ERROR_INVALID_CALL);
    }
    // The scope above has ended, and with it the references to the back buffer held by the texture
    // pointer and its view. That is also what lets the later ResizeBuffers succeed.
    ASSERT_EQ(chain->Present(0, 0), S_OK);
    ASSERT_EQ(shownWidth, 3);
    // 24 bytes for 3 x 2 pixels: the stride handed to the sink is 12, with no padding between
    // rows.
    ASSERT_EQ(shown.size(), 3u * 2 * 4);
    // Blue, green, red, alpha: green above, red below.
    EXPECT_EQ(std::vector<BYTE>(shown.begin(), shown.begin() + 4), (std::vector<BYTE>{0, 255, 0, 255}));
    EXPECT_EQ(std::vector<BYTE>(shown.end() - 4, shown.end()), (std::vector<BYTE>{0, 0, 255, 255}));

    EXPECT_EQ(chain->SetFullscreenState(TRUE, nullptr), DXGI_ERROR_UNSUPPORTED);
    // A count of 0 and an unknown format keep the present number of buffers and their format, so
    // only the size changes. The next Present must already show the new width.
    EXPECT_EQ(chain->ResizeBuffers(0, 5, 4, DXGI_FORMAT_UNKNOWN, 0), S_OK);
    ASSERT_EQ(chain->Present(0, 0), S_OK);
    EXPECT_EQ(shownWidth, 5);
    // Replaces the sink with an empty one, since the lambda refers to local variables that end
    // with this test.
    DxgiSetPresentSink(&window, {});
}

} // namespace

namespace {

// A named main function with the helpers it needs. It is appended to the declarations in the test
// below, so it can use their textures, sampler, constants and PSInput but must not declare them
// again.
struct Construct {
    const char* name;
    const char* body;
};

/// Pieces of HLSL of the kinds the renderer's programs are written in; each must compile and be taken by the driver.
class EveryConstruct : public testing::TestWithParam<Construct> {};

TEST_P(EveryConstruct, CompilesAndMakesAPixelShader)
{
    const std::string source = std::string(R"(
Texture2D texture1 : register(t0);
Texture2D maskScreen : register(t2);
SamplerState samp0 : register(s0);
cbuffer ImageCB : register(b1) { int f; int mirror; int useMask; float feather; int useTexture; int invert;
                                 float mosaicProgress; int clipAnimMode; float4 overlayColor; };
struct PSInput { float4 pos : SV_POSITION; float2 uv : TEXCOORD0; };
)") + GetParam().body;
    Device gpu;
    ASSERT_TRUE(gpu);
    const auto code = Compile(source, "ps_5_0");
    ASSERT_TRUE(code);
    ComPtr<ID3D11PixelShader> shader;
    // Compiling alone is not enough: the driver sees the program only when the shader object is
    // made.
    EXPECT_EQ(gpu.device->CreatePixelShader(code->GetBufferPointer(), code->GetBufferSize(), nullptr, &shader), S_OK);
}

// The last body defines radians and all itself, although both HLSL and GLSL have built-in
// functions of those names. The one before it uses fwidth, which needs the derivatives a pixel
// shader has.
INSTANTIATE_TEST_SUITE_P(Layer, EveryConstruct,
                         testing::Values(Construct{"TextureArgumentsAndStatics", R"(
static const float kWeights[3] = {0.25, 0.5, 0.25};
float4 SampleTexture(Texture2D tex, float2 uv) { return tex.Sample(samp0, uv); }
float4 main(PSInput input) : SV_TARGET
{
    float4 sum = 0;
    [unroll] for (int i = 0; i < 3; ++i)
        sum += SampleTexture(texture1, input.uv + float2(i - 1, 0) * 0.01) * kWeights[i];
    return sum;
})"},
                                         Construct{"LoadSizesAndLevels", R"(
float4 main(PSInput input) : SV_TARGET
{
    uint width, height;
    texture1.GetDimensions(width, height);
    float4 mask = maskScreen.Load(int3(input.pos.xy, 0));
    return texture1.SampleLevel(samp0, input.uv + 1.0 / float2(width, height), 0) * mask.r;
})"},
                                         Construct{"BitsLoopsAndDiscard", R"(
float4 main(PSInput input) : SV_TARGET
{
    float alpha = asfloat(asint(overlayColor.a));
    [loop] for (int i = 0; i < clipAnimMode; ++i)
        alpha *= 0.5;
    float dist = length(input.uv - 0.5);
    float aa = max(fwidth(dist), 1.0 / 64.0);
    float pointAlpha = 1.0 - smoothstep(0.5 - aa, 0.5, dist);
    if (pointAlpha <= 0)
        discard;
    return float4(overlayColor.rgb, alpha * pointAlpha);
})"},
                                         Construct{"RedefinedIntrinsicsAndMatrices", R"(
float radians(float degrees) { return degrees * 0.017453292519943295; }
bool all(float2 v) { return v.x != 0 && v.y != 0; }
float4 main(PSInput input) : SV_TARGET
{
    float a = radians(mosaicProgress * 360.0);
    float2x2 turn = float2x2(cos(a), -sin(a), sin(a), cos(a));
    float2 p = mul(turn, input.uv - 0.5) + 0.5;
    return all(p) ? texture1.Sample(samp0, frac(p)) : lerp(overlayColor, 0, saturate(feather));
})"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// Used twice: the parent hands this variable and its value to ChildTest, and the test asks by the
// same name whether it is running as the child.
constexpr char kVersionOverride[] = "MESA_GL_VERSION_OVERRIDE";

TEST(Device, IsNotMadeWhereOpenGl45IsMissing)
{
    // The driver takes its version override once a process, so a copy of this program plays the older driver.
    if (test::ChildTest::PlaysChild(kVersionOverride)) {
        // Each pointer starts with its own address, a non-null value, so a call that fails without
        // clearing them is reported as handed.
        ID3D11Device* device = reinterpret_cast<ID3D11Device*>(&device);
        ID3D11DeviceContext* context = reinterpret_cast<ID3D11DeviceContext*>(&context);
        const HRESULT result = D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0,
                                                 D3D11_SDK_VERSION, &device, nullptr, &context);
        // The one line the parent looks for: the result in hexadecimal, then whether anything was
        // handed out.
        test::ChildTest::Say("result " + QByteArray::number(std::uint32_t(result), 16) +
                             (device || context ? " handed" : " none"));
        // The child has to stop here, or it would go on to the parent's part and start a child of
        // its own.
        return;
    }
    VELDRA_SKIP_UNDER_THREAD_CHECKER_FOR_QPROCESS();
    test::ChildTest olderDriver(kVersionOverride, "3.3COMPAT");
    // 887a0004 is DXGI_ERROR_UNSUPPORTED.
    EXPECT_EQ(olderDriver.LineAfter("result "), QByteArray("887a0004 none"));
    olderDriver.Finish();
}

} // namespace
