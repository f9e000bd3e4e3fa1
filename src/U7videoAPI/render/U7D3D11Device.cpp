// The device's creation, presentation and shutdown. Resources are in U7D3D11DeviceResources.cpp, drawing in
// U7D3D11DeviceDraw.cpp.
#include "render/U7D3D11Device.h"

#include "render/U7D3D11ComposeDevice.h"

#include <QCoreApplication>
#include <QString>
#include <QThread>

#include <array>
#include <thread>

namespace {

constexpr int kSmokeSize = 8;
constexpr int kFallbackSize = 8;

const char* LevelText(D3D_FEATURE_LEVEL level)
{
    switch (level) {
    case D3D_FEATURE_LEVEL_11_1: return "11.1";
    case D3D_FEATURE_LEVEL_11_0: return "11.0";
    case D3D_FEATURE_LEVEL_10_1: return "10.1";
    case D3D_FEATURE_LEVEL_10_0: return "10.0";
    default: return "unknown";
    }
}

/// 2 x 2 cells of blue and red, red first.
std::vector<std::uint8_t> SmokePattern()
{
    std::vector<std::uint8_t> pixels;
    for (int row = 0; row < kSmokeSize; ++row) {
        for (int column = 0; column < kSmokeSize; ++column) {
            // Halving the indices makes cells two pixels wide. Row 0, column 0 compares 0 with 0
            // and is red; column 2 compares 0 with 1 and is blue; row 2, column 2 compares 1 with
            // 1 and is red again.
            const bool blue = (row / 2) % 2 != (column / 2) % 2;
            const std::array<std::uint8_t, 4> colour =
                blue ? std::array<std::uint8_t, 4>{40, 120, 220, 255} : std::array<std::uint8_t, 4>{220, 60, 40, 255};
            pixels.insert(pixels.end(), colour.begin(), colour.end());
        }
    }
    return pixels;
}

} // namespace

U7D3D11Device::U7D3D11Device(std::unique_ptr<IU7D3D11ShaderCatalog> catalog) : m_catalog(std::move(catalog)) {}

U7D3D11Device::~U7D3D11Device()
{
    Shutdown();
}

// May be called again on a device already in use, as whatever it held is shut down first. The
// compose device is registered only once every step has succeeded, so others never get a half-made
// one from here.
bool U7D3D11Device::Initialize(const platform::WindowHandle& window)
{
    const std::lock_guard lock(U7D3D11ComposeContextMutex());
    Shutdown();
    if (!window)
        return false;
    // Set after Shutdown, which resets the window.
    m_window = window;
    const std::vector<std::uint8_t> smoke = SmokePattern();
    // The order matters: the views need the swap chain, and the catalog and the later steps need
    // the device. The first failure skips the rest, and Shutdown then drops what was made.
    const bool made = CreateDeviceAndSwapchain() && CreateBackbufferViews() && m_catalog->Initialize(m_device.Get()) &&
                      CreateFullscreenQuad() && CreatePipelineObjects() &&
                      (m_smokeTexture = CreateTexture2D({kSmokeSize, kSmokeSize}, smoke.data()));
    if (!made) {
        Shutdown();
        return false;
    }
    m_initialized = true;
    m_ownerThread = QThread::currentThreadId();
    U7D3D11SetComposeDevice(m_device.Get());
    // Comes after the registration, since support is refused while no device is registered.
    U7D3D11SetComposeDeviceVideoSupport(m_videoSupport);
    qInfo("U7D3D11Device: initialized on HWND %p (%dx%d)", static_cast<void*>(m_window.get()), m_width, m_height);
    return true;
}

// The device, context and swap chain are built in locals and moved to the members at the end, so a
// failure on the way leaves those members null and the locals release themselves.
bool U7D3D11Device::CreateDeviceAndSwapchain()
{
    RECT client{};
    if (GetClientRect(m_window.get(), &client)) {
        m_width = client.right - client.left;
        m_height = client.bottom - client.top;
    }
    // A window without a client area, such as a minimised one, still gets a swap chain. Both sides
    // are replaced together, so 0 x 600 becomes 8 x 8, and ResizeIfNeeded brings the real size
    // later.
    if (m_width < 1 || m_height < 1)
        m_width = m_height = kFallbackSize;

    static constexpr D3D_FEATURE_LEVEL kLevels[] = {D3D_FEATURE_LEVEL_11_1, D3D_FEATURE_LEVEL_11_0,
                                                    D3D_FEATURE_LEVEL_10_1, D3D_FEATURE_LEVEL_10_0};
    // The second attempt repeats the first, so that a passing failure does not cost video support;
    // only the third goes without it.
    static constexpr UINT kAttempts[] = {D3D11_CREATE_DEVICE_BGRA_SUPPORT | D3D11_CREATE_DEVICE_VIDEO_SUPPORT,
                                         D3D11_CREATE_DEVICE_BGRA_SUPPORT | D3D11_CREATE_DEVICE_VIDEO_SUPPORT,
                                         D3D11_CREATE_DEVICE_BGRA_SUPPORT};
    ComPtr<ID3D11Device> device;
    ComPtr<ID3D11DeviceContext> context;
    D3D_FEATURE_LEVEL level = D3D_FEATURE_LEVEL_10_0;
    HRESULT result = E_FAIL;
    m_videoSupport = false;
    for (std::size_t attempt = 0; attempt < std::size(kAttempts) && FAILED(result); ++attempt) {
        device = nullptr;
        context = nullptr;
        result = D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, kAttempts[attempt], kLevels,
                                   UINT(std::size(kLevels)), D3D11_SDK_VERSION, &device, &level, &context);
        // Stays true only if the attempt that succeeded had asked for video.
        m_videoSupport = SUCCEEDED(result) && (kAttempts[attempt] & D3D11_CREATE_DEVICE_VIDEO_SUPPORT);
    }
    if (FAILED(result)) {
        qWarning("U7D3D11Device: D3D11CreateDevice failed hr=0x%08lx", static_cast<unsigned long>(result));
        return false;
    }
    if (m_videoSupport) {
        ComPtr<ID3D10Multithread> multithread;
        if (SUCCEEDED(context.As(&multithread)))
            multithread->SetMultithreadProtected(TRUE);
    }

    // The swap chain has to come from the factory that the device's own adapter belongs to, so
    // that factory is reached through the device instead of being created anew.
    ComPtr<IDXGIDevice> dxgiDevice;
    ComPtr<IDXGIAdapter> adapter;
    if (FAILED(device.As(&dxgiDevice)) || FAILED(dxgiDevice->GetAdapter(&adapter)))
        return false;
    DXGI_ADAPTER_DESC desc{};
    if (SUCCEEDED(adapter->GetDesc(&desc))) {
        qInfo("U7D3D11Device: adapter=\"%s\" VendorId=0x%04X DeviceId=0x%04X FeatureLevel=%s",
              qPrintable(QString::fromWCharArray(desc.Description)), desc.VendorId, desc.DeviceId, LevelText(level));
    } else {
        qInfo("U7D3D11Device: FeatureLevel=%s (adapter desc unavailable)", LevelText(level));
    }
    ComPtr<IDXGIFactory2> factory;
    if (FAILED(adapter->GetParent(IID_PPV_ARGS(factory.GetAddressOf()))))
        return false;

    struct Chain {
        DXGI_SWAP_EFFECT effect;
        UINT buffers;
    };
    // Tried in this order until one is accepted, as older systems lack the flip models. Those need
    // at least two buffers and no multisampling, hence the counts here and the single sample
    // below; the last entry is the older copying model, which manages with one buffer.
    static constexpr Chain kChains[] = {
        {DXGI_SWAP_EFFECT_FLIP_DISCARD, 2}, {DXGI_SWAP_EFFECT_FLIP_SEQUENTIAL, 2}, {DXGI_SWAP_EFFECT_DISCARD, 1}};
    ComPtr<IDXGISwapChain1> swapChain;
    result = E_FAIL;
    for (const Chain& chain : kChains) {
        const DXGI_SWAP_CHAIN_DESC1 chainDesc{UINT(m_width),
                                              UINT(m_height),
                                              DXGI_FORMAT_B8G8R8A8_UNORM,
                                              FALSE,
                                              {1, 0},
                                              DXGI_USAGE_RENDER_TARGET_OUTPUT,
                                              chain.buffers,
                                              DXGI_SCALING_STRETCH,
                                              chain.effect,
                                              DXGI_ALPHA_MODE_IGNORE,
                                              0};
        result =
            factory->CreateSwapChainForHwnd(device.Get(), m_window.get(), &chainDesc, nullptr, nullptr, &swapChain);
        if (SUCCEEDED(result))
            break;
    }
    if (FAILED(result)) {
        qWarning("U7D3D11Device: CreateSwapChainForHwnd failed hr=0x%08lx", static_cast<unsigned long>(result));
        return false;
    }
    // Keeps DXGI from switching the window to full screen by itself on Alt+Enter.
    factory->MakeWindowAssociation(m_window.get(), DXGI_MWA_NO_ALT_ENTER);

    m_device = std::move(device);
    m_context = std::move(context);
    m_swapChain = std::move(swapChain);
    // Asked for with or without video support. This protects single calls on the context; a
    // sequence of calls that belong together still needs the compose lock.
    ComPtr<ID3D11Multithread> multithread;
    if (SUCCEEDED(m_context.As(&multithread)))
        multithread->SetMultithreadProtected(TRUE);
    return true;
}

bool U7D3D11Device::CreateBackbufferViews()
{
    // The old view and buffer are let go first, so after a failure no view of an earlier swap
    // chain buffer remains.
    m_backBufferView = nullptr;
    m_backBuffer = nullptr;
    if (!m_swapChain || FAILED(m_swapChain->GetBuffer(0, IID_PPV_ARGS(m_backBuffer.GetAddressOf()))))
        return false;
    return SUCCEEDED(m_device->CreateRenderTargetView(m_backBuffer.Get(), nullptr, &m_backBufferView));
}

void U7D3D11Device::ResizeIfNeeded()
{
    RECT client{};
    if (!m_swapChain || !m_window || !GetClientRect(m_window.get(), &client))
        return;
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    // A minimised window reports no area; the buffers then keep their last size.
    if (width < 1 || height < 1 || (width == m_width && height == m_height))
        return;
    // ResizeBuffers fails while anything still refers to a back buffer, so it is unbound from the
    // context and both references are dropped beforehand.
    m_context->OMSetRenderTargets(0, nullptr, nullptr);
    m_backBufferView = nullptr;
    m_backBuffer = nullptr;
    // A count of 0 and the unknown format keep those the chain was created with.
    const HRESULT result = m_swapChain->ResizeBuffers(0, UINT(width), UINT(height), DXGI_FORMAT_UNKNOWN, 0);
    if (FAILED(result)) {
        qWarning("U7D3D11Device: ResizeBuffers failed hr=0x%08lx", static_cast<unsigned long>(result));
        return;
    }
    // Recorded only after success, so while the sizes differ a failed resize is tried again at the
    // next MakeCurrent.
    m_width = width;
    m_height = height;
    CreateBackbufferViews();
}

bool U7D3D11Device::MakeCurrent()
{
    const std::lock_guard lock(U7D3D11ComposeContextMutex());
    // The calling thread becomes the owner. Shutdown compares against it to decide whether the
    // objects may be released, so the thread that draws has to be the last to call this.
    m_ownerThread = QThread::currentThreadId();
    ResizeIfNeeded();
    return m_initialized;
}

void U7D3D11Device::Present()
{
    const std::lock_guard lock(U7D3D11ComposeContextMutex());
    if (!m_swapChain)
        return;
    // An interval of 0 presents without waiting for the vertical blank. A failure is only logged,
    // and the caller is not told.
    const HRESULT result = m_swapChain->Present(0, 0);
    if (FAILED(result))
        qWarning("U7D3D11Device: Present failed hr=0x%08lx", static_cast<unsigned long>(result));
}

void U7D3D11Device::Flush()
{
    const std::lock_guard lock(U7D3D11ComposeContextMutex());
    if (m_context)
        m_context->Flush();
}

// Returns when the GPU has done all the work submitted so far, whereas Flush only submits it. The
// compose lock is held throughout, so other users of the context wait as well.
void U7D3D11Device::Finish()
{
    const std::lock_guard lock(U7D3D11ComposeContextMutex());
    if (!m_context)
        return;
    const D3D11_QUERY_DESC desc{D3D11_QUERY_EVENT, 0};
    // The query is made once and kept for later calls. Without one the work is submitted but not
    // waited for.
    if (!m_finishQuery && FAILED(m_device->CreateQuery(&desc, &m_finishQuery))) {
        m_context->Flush();
        return;
    }
    m_context->End(m_finishQuery.Get());
    m_context->Flush();
    BOOL done = FALSE;
    // S_FALSE means that the GPU has not reached the query yet. An error, as after the device is
    // removed, ends the loop too, so a lost device does not hang the caller.
    while (m_context->GetData(m_finishQuery.Get(), &done, sizeof done, 0) == S_FALSE)
        std::this_thread::yield();
}

bool U7D3D11Device::PresentSmokeFrame()
{
    // MakeCurrent and Present take the same lock again, which works because it is recursive.
    // Holding it here keeps other users of the context from coming in between the steps.
    const std::lock_guard lock(U7D3D11ComposeContextMutex());
    if (!m_initialized)
        return false;
    MakeCurrent();
    BindRenderTarget({});
    Clear(U7ClearMask::Color, {0.08f, 0.08f, 0.10f, 1.0f});
    if (m_smokeTexture) {
        UseProgram(m_catalog->GetProgram(U7BuiltinProgram::Image));
        BindTexture2D(0, m_smokeTexture);
        SetImageDrawParams({});
        // Read after MakeCurrent, which may just have changed the size.
        SetViewport({0, 0, m_width, m_height});
        DrawFullscreenQuad(true);
    }
    Present();
    return true;
}

int U7D3D11Device::MapDisplayRotationClockwise(int degrees)
{
    // Reverses the direction of the turn and brings it into 0 to 359. The remainder keeps the sign
    // in C++, hence the added 360: 90 gives -90, then 270; -90 gives 90, then 450, then 90; 0
    // gives 360, then 0.
    return ((-degrees % 360) + 360) % 360;
}

// Can be called at any time and more than once: the destructor, a repeated Initialize and a failed
// one all come through here. Objects are either released or, when abandoned, let go without a
// release.
void U7D3D11Device::Shutdown()
{
    const std::lock_guard lock(U7D3D11ComposeContextMutex());
    if (m_device || m_context || m_swapChain) {
        // Objects are abandoned when another thread owns the device or the application object is
        // gone or closing. While no owner is recorded, as in a failed Initialize, the thread does
        // not count.
        const bool abandon = (m_ownerThread && m_ownerThread != QThread::currentThreadId()) ||
                             !QCoreApplication::instance() || QCoreApplication::closingDown();
        // Another device may have registered since, and its entry must stay. The registry holds no
        // reference, so this entry has to go before the device does.
        if (U7D3D11GetComposeDevice() == m_device.Get())
            U7D3D11SetComposeDevice(nullptr);
        if (!abandon) {
            // Clearing the state drops the context's references to whatever is bound, and the
            // flush lets Direct3D carry out destruction that it had put off.
            m_context->ClearState();
            m_context->Flush();
        }
        m_smokeTexture = {};
        m_currentProgram = {};
        m_currentTarget = {};
        m_catalog->Shutdown(abandon);
        // Has to happen before the maps are cleared, as destroying the records would release what
        // they still hold.
        if (abandon) {
            for (auto& [id, record] : m_textures) {
                record.texture.Abandon();
                record.volume.Abandon();
                record.shaderView.Abandon();
                record.chromaView.Abandon();
                record.targetView.Abandon();
            }
            for (auto& [id, record] : m_framebuffers) {
                record.depthStencilView.Abandon();
                record.depthTexture.Abandon();
            }
            for (auto& [id, state] : m_programs) {
                for (ConstantBlock& block : state.blocks)
                    block.buffer.Abandon();
            }
        }
        m_programs.clear();
        m_textures.clear();
        m_framebuffers.clear();
        // Abandon comes before the assignment of null, which would otherwise release the object.
        const auto drop = [abandon](auto& object) {
            if (abandon)
                object.Abandon();
            object = nullptr;
        };
        drop(m_quadVertexBuffer);
        drop(m_quadIndexBuffer);
        drop(m_streamBuffer);
        drop(m_readbackTexture);
        drop(m_finishQuery);
        drop(m_sampler);
        drop(m_depthStencilOff);
        drop(m_depthStencilWrite);
        drop(m_depthStencilTest);
        drop(m_rasterizerState);
        drop(m_confinedRasterizerState);
        drop(m_blendAlpha);
        drop(m_blendPremultiplied);
        drop(m_blendOpaque);
        drop(m_blendNoColor);
        drop(m_overlayVertexShader);
        drop(m_overlayPixelShader);
        drop(m_overlayInputLayout);
        drop(m_overlayConstantBuffer);
        // These describe the buffers and states just dropped, so they return to their starting
        // values with them and the next Initialize does not inherit them.
        m_streamCapacity = 0;
        m_readbackWidth = m_readbackHeight = 0;
        m_overlayReady = false;
        m_stencilMode = U7StencilMode::Off;
        m_stencilRef = 1;
        m_colorWriteEnabled = true;
        m_confined.reset();
        drop(m_backBufferView);
        drop(m_backBuffer);
        // DXGI does not allow a swap chain to be released while it is full screen.
        if (!abandon && m_swapChain)
            m_swapChain->SetFullscreenState(FALSE, nullptr);
        // The swap chain and the context go before the device that they were made on.
        drop(m_swapChain);
        drop(m_context);
        drop(m_device);
    }
    // Runs even when there was no device to drop, as a failed Initialize may already have set the
    // window, the size and the video flag. Clearing the owner lets any thread start the device
    // again.
    m_unitViews.fill(nullptr);
    m_window.reset();
    m_width = m_height = 0;
    m_initialized = m_videoSupport = false;
    m_nextId = 1;
    m_ownerThread = nullptr;
}
