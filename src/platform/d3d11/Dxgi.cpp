/*
 * Gives callers a factory, its single adapter, Direct3D devices and swap chains, all running on
 * one OpenGL driver. Factories and adapters hold no state but their reference count, so a new one
 * is made whenever one is asked for. A swap chain draws into one texture of its device; Present
 * reads that texture back through the device and passes the rows to the sink registered for the
 * window, or else to a presenter for the native window. The table of sinks is shared by the whole
 * process under one mutex.
 */
#include "D3D11Device.h"
#include "PlatformSystem.h"
#include "WindowPresenter.h"

#include <QRegularExpression>

#include <map>
#include <memory>
#include <mutex>
#include <thread>

using namespace d3d11_detail;

namespace {

/// What the OpenGL driver says of itself, asked once, on a thread of its own: asking makes a context current for a
/// moment, and the caller's thread may have one of its own current.
const platform::GlDriverInfo& Driver()
{
    // A static local is initialised once even when several threads arrive together; the others
    // wait. If the driver cannot be described, the default description is kept for the life of the
    // process as well.
    static const platform::GlDriverInfo info = [] {
        platform::GlDriverInfo described;
        std::thread([&] { described = platform::DescribeGlDriver().value_or(platform::GlDriverInfo{}); }).join();
        return described;
    }();
    return info;
}

// Searches the vendor and renderer texts together, as either may carry the name, and takes the
// first match in the order below. 0 means that no known name was found.
UINT VendorOf(const platform::GlDriverInfo& driver)
{
    const QString text = driver.vendor + ' ' + driver.renderer;
    if (text.contains("Intel", Qt::CaseInsensitive))
        return 0x8086;
    if (text.contains("NVIDIA", Qt::CaseInsensitive))
        return 0x10de;
    // The space after ATI matters: case is ignored, so without it the letters inside a word such
    // as "Corporation" would match.
    if (text.contains("AMD", Qt::CaseInsensitive) || text.contains("ATI ", Qt::CaseInsensitive))
        return 0x1002;
    return 0;
}

class FactoryImpl;

/// The one adapter: the OpenGL driver the devices run on.
class AdapterImpl final : public IDXGIAdapter1 {
public:
    virtual ~AdapterImpl() = default;
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        return QueryAmong<IDXGIAdapter1, IDXGIAdapter, IDXGIObject>(this, iid, object);
    }
    VELDRA_REFCOUNTED
    HRESULT GetParent(REFIID iid, void** parent) override;
    HRESULT GetDesc(DXGI_ADAPTER_DESC* desc) override
    {
        if (!desc)
            return E_INVALIDARG;
        *desc = {};
        // At most 127 of the 128 characters are written, so the last one keeps the zero set above
        // and the text stays terminated. Memory sizes and the ids other than VendorId stay 0.
        const std::wstring name = Driver().renderer.left(127).toStdWString();
        std::copy(name.begin(), name.end(), desc->Description);
        desc->VendorId = VendorOf(Driver());
        return S_OK;
    }
    HRESULT CheckInterfaceSupport(REFGUID iid, LARGE_INTEGER* driverVersion) override
    {
        if (iid != IidOf<IDXGIDevice>())
            return DXGI_ERROR_UNSUPPORTED;
        if (driverVersion) {
            // "4.5 (Compatibility Profile) Mesa 22.3.6": the last dotted number, part by part.
            const auto match =
                QRegularExpression(R"((\d+)\.(\d+)(?:\.(\d+))?(?:\.(\d+))?\s*$)").match(Driver().version.trimmed());
            // Each round shifts the earlier parts up by 16 bits, so 22.3.6 becomes
            // 0x0016000300060000: the missing fourth part is an empty capture and counts as 0.
            // Text that does not end in a dotted number gives 0, still with S_OK.
            std::int64_t version = 0;
            for (int part = 1; part <= 4; ++part)
                version = (version << 16) | (match.captured(part).toLongLong() & 0xffff);
            driverVersion->QuadPart = version;
        }
        return S_OK;
    }
    HRESULT EnumOutputs(UINT, IDXGIOutput** output) override
    {
        if (output)
            *output = nullptr;
        return DXGI_ERROR_NOT_FOUND;
    }

private:
    RefCount m_refs;
};

class FactoryImpl final : public IDXGIFactory2 {
public:
    virtual ~FactoryImpl() = default;
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        return QueryAmong<IDXGIFactory2, IDXGIFactory1, IDXGIFactory, IDXGIObject>(this, iid, object);
    }
    VELDRA_REFCOUNTED
    HRESULT GetParent(REFIID, void** parent) override
    {
        if (parent)
            *parent = nullptr;
        return E_NOINTERFACE;
    }
    // Callers count the index up until DXGI_ERROR_NOT_FOUND, so index 1 has to end the search. The
    // new adapter's first reference belongs to the caller.
    HRESULT EnumAdapters(UINT index, IDXGIAdapter** adapter) override
    {
        if (!adapter)
            return E_INVALIDARG;
        *adapter = nullptr;
        if (index > 0)
            return DXGI_ERROR_NOT_FOUND;
        *adapter = new AdapterImpl;
        return S_OK;
    }
    // Bits outside the three known flags are refused. A null window passes only together with
    // flags of 0.
    HRESULT MakeWindowAssociation(HWND window, UINT flags) override
    {
        // The keys that would switch to full screen belong to the window system here; there is nothing to watch.
        return flags & ~(DXGI_MWA_NO_WINDOW_CHANGES | DXGI_MWA_NO_ALT_ENTER | DXGI_MWA_NO_PRINT_SCREEN) ||
                       (!window && flags)
                   ? DXGI_ERROR_INVALID_CALL
                   : S_OK;
    }
    HRESULT CreateSwapChainForHwnd(IUnknown* device, HWND window, const DXGI_SWAP_CHAIN_DESC1* desc,
                                   const DXGI_SWAP_CHAIN_FULLSCREEN_DESC* fullscreenDesc, IDXGIOutput* restrictToOutput,
                                   IDXGISwapChain1** swapChain) override;

private:
    RefCount m_refs;
};

HRESULT AdapterImpl::GetParent(REFIID iid, void** parent)
{
    // Attach takes over the reference the new object starts with; QueryInterface adds the caller's
    // own. When the interface is not known, the factory is freed on return. Two calls give two
    // different factories, so callers cannot compare them by pointer.
    ComPtr<FactoryImpl> factory;
    factory.Attach(new FactoryImpl);
    return factory->QueryInterface(iid, parent);
}

// Hold this for every access to Sinks(): sinks are set from any thread while others present.
std::mutex& SinkMutex()
{
    static std::mutex mutex;
    return mutex;
}

// An entry stays until DxgiSetPresentSink is called with an empty sink for the same window.
std::map<HWND, DxgiPresentSink>& Sinks()
{
    static std::map<HWND, DxgiPresentSink> sinks;
    return sinks;
}

// Returns a copy, so the lock is free again before the sink runs and a sink may itself call
// DxgiSetPresentSink. A sink replaced in the meantime can still receive the frame being presented.
DxgiPresentSink FindSink(HWND window)
{
    std::lock_guard lock(SinkMutex());
    const auto found = Sinks().find(window);
    return found == Sinks().end() ? DxgiPresentSink() : found->second;
}

/// A swap chain is one back buffer: an ordinary texture, whose rows go to the window's sink at Present.
class SwapChainImpl final : public IDXGISwapChain1 {
public:
    // Leaves the chain without a back buffer; MakeBuffer must succeed before the chain is handed
    // out.
    SwapChainImpl(ID3D11Device* device, HWND window, const DXGI_SWAP_CHAIN_DESC1& desc)
        : m_device(device), m_window(window), m_desc(desc)
    {
    }
    virtual ~SwapChainImpl() = default;
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        return QueryAmong<IDXGISwapChain1, IDXGISwapChain, IDXGIObject>(this, iid, object);
    }
    VELDRA_REFCOUNTED

    HRESULT MakeBuffer()
    {
        // A width or height of 0 asks for the window's own size. A window with no area counts as 1
        // by 1, because a texture cannot be empty. The size found is written to m_desc, so
        // GetDesc1 reports real numbers.
        const QSize size = m_window->Size().expandedTo({1, 1});
        if (m_desc.Width == 0)
            m_desc.Width = UINT(size.width());
        if (m_desc.Height == 0)
            m_desc.Height = UINT(size.height());
        const D3D11_TEXTURE2D_DESC desc{m_desc.Width,
                                        m_desc.Height,
                                        1,
                                        1,
                                        m_desc.Format,
                                        {1, 0},
                                        D3D11_USAGE_DEFAULT,
                                        D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE,
                                        0,
                                        0};
        return m_device->CreateTexture2D(&desc, nullptr, &m_buffer);
    }

    HRESULT GetParent(REFIID iid, void** parent) override
    {
        ComPtr<FactoryImpl> factory;
        factory.Attach(new FactoryImpl);
        return factory->QueryInterface(iid, parent);
    }
    HRESULT GetDesc1(DXGI_SWAP_CHAIN_DESC1* desc) override
    {
        if (!desc)
            return E_INVALIDARG;
        *desc = m_desc;
        return S_OK;
    }
    HRESULT GetBuffer(UINT buffer, REFIID iid, void** surface) override
    {
        if (!surface)
            return E_INVALIDARG;
        *surface = nullptr;
        if (buffer != 0 || !m_buffer)
            return DXGI_ERROR_INVALID_CALL;
        return m_buffer->QueryInterface(iid, surface);
    }
    HRESULT Present(UINT, UINT) override
    {
        if (!m_buffer)
            return DXGI_ERROR_INVALID_CALL;
        // A registered sink takes precedence over the native window, so a window without a native
        // id can still present through one.
        DxgiPresentSink sink = FindSink(m_window);
        if (!sink && m_window->Id() == 0)
            return DXGI_STATUS_OCCLUDED;
        bool shown = true;
        if (!sink) {
            if (!m_presenter)
                m_presenter = std::make_unique<WindowPresenter>(m_window->Id());
            // This sink records in shown whether the presenter succeeded. A registered sink
            // reports nothing back, so shown stays true and Present answers S_OK.
            sink = [&](const BYTE* bgra, int width, int height, int stride) {
                shown = m_presenter->Show(bgra, width, height, stride);
            };
        }
        // The cast relies on m_device being a device of this layer, whose textures are
        // TextureImpl. The work below uses locals by reference and shown is read right after it,
        // so Gl must not return before the work has run.
        auto* texture = static_cast<TextureImpl*>(m_buffer.Get());
        texture->Owner()->Gl([&] {
            const int width = int(texture->desc.Width);
            const int height = int(texture->desc.Height);
            // Four bytes a pixel for both accepted formats: reading as GL_BGRA makes OpenGL
            // reorder the channels of an R8G8B8A8 texture. A buffer of 800 by 600 takes 1,920,000
            // bytes, with a stride of 3200.
            std::vector<BYTE> pixels(std::size_t(width) * height * 4);
            // Rows are stored top first already: the one flip of the y axis is the one of the clip control.
            glGetTextureImage(texture->names[0], 0, GL_BGRA, GL_UNSIGNED_BYTE, GLsizei(pixels.size()), pixels.data());
            sink(pixels.data(), width, height, width * 4);
        });
        return shown ? S_OK : DXGI_STATUS_OCCLUDED;
    }
    HRESULT SetFullscreenState(BOOL fullscreen, IDXGIOutput*) override
    {
        return fullscreen ? DXGI_ERROR_UNSUPPORTED : S_OK;
    }
    HRESULT ResizeBuffers(UINT, UINT width, UINT height, DXGI_FORMAT format, UINT) override
    {
        // Only this swap chain may still hold the back buffer.
        if (m_buffer) {
            // Release returns the count that is left, so the pair reads the count without changing
            // it. 1 is this chain's own reference; more means that a caller still holds the buffer
            // or something made from it that keeps it.
            m_buffer->AddRef();
            if (m_buffer->Release() > 1)
                return DXGI_ERROR_INVALID_CALL;
        }
        // Kept for a failed resize. A width or height of 0 is stored as it is and filled in by
        // MakeBuffer from the window's present size.
        const DXGI_SWAP_CHAIN_DESC1 before = m_desc;
        m_desc.Width = width;
        m_desc.Height = height;
        if (format != DXGI_FORMAT_UNKNOWN)
            m_desc.Format = format;
        // MakeBuffer writes into m_buffer, so the old texture is moved aside first. It is freed
        // only when this method ends, which lets a failure put it back and leave the chain usable.
        ComPtr<ID3D11Texture2D> previous = std::move(m_buffer);
        const HRESULT result = MakeBuffer();
        if (FAILED(result)) {
            m_desc = before;
            m_buffer = std::move(previous);
        }
        return result;
    }

private:
    RefCount m_refs;
    ComPtr<ID3D11Device> m_device;
    // Not owned: the window has to outlive the swap chain, which asks it for its size and id.
    HWND m_window;
    DXGI_SWAP_CHAIN_DESC1 m_desc;
    ComPtr<ID3D11Texture2D> m_buffer;
    // Made at the first Present that finds no sink, then kept for later frames.
    std::unique_ptr<WindowPresenter> m_presenter;
};

HRESULT FactoryImpl::CreateSwapChainForHwnd(IUnknown* device, HWND window, const DXGI_SWAP_CHAIN_DESC1* desc,
                                            const DXGI_SWAP_CHAIN_FULLSCREEN_DESC* fullscreenDesc,
                                            IDXGIOutput* restrictToOutput, IDXGISwapChain1** swapChain)
{
    if (!swapChain)
        return E_INVALIDARG;
    *swapChain = nullptr;
    if (!device || !window || !desc)
        return DXGI_ERROR_INVALID_CALL;
    // A description that asks for a window is accepted and otherwise ignored; one with Windowed
    // false is refused.
    if ((fullscreenDesc && !fullscreenDesc->Windowed) || restrictToOutput)
        return DXGI_ERROR_UNSUPPORTED;
    // Present reads back four bytes a pixel from a single-sampled texture, which is what these
    // limits ensure. A BufferCount above 1 is accepted, yet there is still one buffer, at index 0.
    if ((desc->Format != DXGI_FORMAT_B8G8R8A8_UNORM && desc->Format != DXGI_FORMAT_R8G8B8A8_UNORM) ||
        desc->SampleDesc.Count != 1 || desc->Stereo || desc->BufferCount < 1)
        return DXGI_ERROR_INVALID_CALL;
    ComPtr<ID3D11Device> d3dDevice;
    if (FAILED(device->QueryInterface(IID_PPV_ARGS(d3dDevice.GetAddressOf()))))
        return DXGI_ERROR_INVALID_CALL;
    auto* chain = new SwapChainImpl(d3dDevice.Get(), window, *desc);
    const HRESULT result = chain->MakeBuffer();
    if (FAILED(result)) {
        // Drops the first reference, which frees the chain, as nobody else has seen it.
        chain->Release();
        return result;
    }
    *swapChain = chain;
    return S_OK;
}

} // namespace

namespace d3d11_detail {

HRESULT DeviceImpl::GetParent(REFIID iid, void** parent)
{
    // The parent of a device is its adapter; the temporary reference goes when this returns.
    ComPtr<IDXGIAdapter> adapter;
    GetAdapter(adapter.GetAddressOf());
    return adapter->QueryInterface(iid, parent);
}

HRESULT DeviceImpl::GetAdapter(IDXGIAdapter** adapter)
{
    if (!adapter)
        return E_INVALIDARG;
    *adapter = new AdapterImpl;
    return S_OK;
}

} // namespace d3d11_detail

HRESULT CreateDXGIFactory1(REFIID iid, void** factory)
{
    if (!factory)
        return E_INVALIDARG;
    ComPtr<FactoryImpl> made;
    made.Attach(new FactoryImpl);
    return made->QueryInterface(iid, factory);
}

HRESULT CreateDXGIFactory(REFIID iid, void** factory)
{
    return CreateDXGIFactory1(iid, factory);
}

void DxgiSetPresentSink(HWND window, DxgiPresentSink sink)
{
    std::lock_guard lock(SinkMutex());
    // A second sink for the same window replaces the first. After an erase, the next Present goes
    // to the native window.
    if (sink)
        Sinks()[window] = std::move(sink);
    else
        Sinks().erase(window);
}

HRESULT D3D11CreateDevice(IDXGIAdapter* adapter, D3D_DRIVER_TYPE driverType, HMODULE software, UINT flags,
                          const D3D_FEATURE_LEVEL* featureLevels, UINT featureLevelCount, UINT sdkVersion,
                          ID3D11Device** device, D3D_FEATURE_LEVEL* featureLevel, ID3D11DeviceContext** context)
{
    // Cleared before any check, so that a failing call leaves no stale pointers with the caller.
    if (device)
        *device = nullptr;
    if (context)
        *context = nullptr;
    // An adapter goes with D3D_DRIVER_TYPE_UNKNOWN, and that type only with an adapter. A level
    // list with a count of 0 is an error, while a null list means the defaults below.
    if (sdkVersion != D3D11_SDK_VERSION || software || (featureLevels && featureLevelCount == 0) ||
        (adapter ? driverType != D3D_DRIVER_TYPE_UNKNOWN : driverType == D3D_DRIVER_TYPE_UNKNOWN))
        return E_INVALIDARG;
    if ((driverType != D3D_DRIVER_TYPE_HARDWARE && driverType != D3D_DRIVER_TYPE_UNKNOWN) ||
        (flags & D3D11_CREATE_DEVICE_VIDEO_SUPPORT))
        return DXGI_ERROR_UNSUPPORTED;

    // Without a list, as on Windows, 11_0 and below.
    static constexpr D3D_FEATURE_LEVEL kDefaultLevels[] = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_1,
                                                           D3D_FEATURE_LEVEL_10_0};
    const D3D_FEATURE_LEVEL* levels = featureLevels ? featureLevels : kDefaultLevels;
    const UINT levelCount = featureLevels ? featureLevelCount : UINT(std::size(kDefaultLevels));
    // The first usable level in the caller's order wins, not the highest: {10_0, 11_0} gives 10_0.
    const D3D_FEATURE_LEVEL* chosen = std::find_if(levels, levels + levelCount, [](D3D_FEATURE_LEVEL level) {
        return level >= D3D_FEATURE_LEVEL_10_0 && level <= D3D_FEATURE_LEVEL_11_1;
    });
    if (chosen == levels + levelCount)
        return DXGI_ERROR_UNSUPPORTED;
    if (featureLevel)
        *featureLevel = *chosen;
    // With neither output wanted, the call is a query: the level is reported and no device is
    // made.
    if (!device && !context)
        return S_FALSE;

    DeviceImpl* made = DeviceImpl::Create(*chosen);
    if (!made)
        return DXGI_ERROR_UNSUPPORTED;
    // The context is fetched while the creation reference is still held. That reference then
    // passes to the caller, or is released when only the context was wanted.
    if (context)
        made->GetImmediateContext(context);
    if (device)
        *device = made;
    else
        made->Release();
    return S_OK;
}
