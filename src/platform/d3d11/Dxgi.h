#pragma once

#include "WinTypes.h"

#include <functional>

// The graphics infrastructure of the Direct3D 11 layer: formats, adapters, the factory and swap chains.

enum DXGI_FORMAT : UINT {
    DXGI_FORMAT_UNKNOWN = 0,
    DXGI_FORMAT_R32G32B32A32_FLOAT = 2,
    DXGI_FORMAT_R32G32B32_FLOAT = 6,
    DXGI_FORMAT_R16G16B16A16_UNORM = 11,
    DXGI_FORMAT_R32G32_FLOAT = 16,
    DXGI_FORMAT_R8G8B8A8_UNORM = 28,
    DXGI_FORMAT_R16G16_UNORM = 35,
    DXGI_FORMAT_D32_FLOAT = 40,
    DXGI_FORMAT_R32_FLOAT = 41,
    DXGI_FORMAT_R32_UINT = 42,
    DXGI_FORMAT_R32_SINT = 43,
    DXGI_FORMAT_D24_UNORM_S8_UINT = 45,
    DXGI_FORMAT_R8G8_UNORM = 49,
    DXGI_FORMAT_R16_UNORM = 56,
    DXGI_FORMAT_R16_UINT = 57,
    DXGI_FORMAT_R8_UNORM = 61,
    DXGI_FORMAT_B8G8R8A8_UNORM = 87,
    DXGI_FORMAT_NV12 = 103,
    DXGI_FORMAT_P010 = 104,
};

/// Present's answer when nothing could be shown: the window is gone or its display out of reach.
constexpr HRESULT DXGI_STATUS_OCCLUDED = static_cast<HRESULT>(0x087A0001);
constexpr HRESULT DXGI_ERROR_INVALID_CALL = static_cast<HRESULT>(0x887A0001);
constexpr HRESULT DXGI_ERROR_NOT_FOUND = static_cast<HRESULT>(0x887A0002);
constexpr HRESULT DXGI_ERROR_UNSUPPORTED = static_cast<HRESULT>(0x887A0004);
constexpr HRESULT DXGI_ERROR_DEVICE_REMOVED = static_cast<HRESULT>(0x887A0005);

struct DXGI_SAMPLE_DESC {
    UINT Count;
    UINT Quality;
};

using DXGI_USAGE = UINT;
constexpr DXGI_USAGE DXGI_USAGE_SHADER_INPUT = 0x10;
constexpr DXGI_USAGE DXGI_USAGE_RENDER_TARGET_OUTPUT = 0x20;

enum DXGI_SCALING : UINT { DXGI_SCALING_STRETCH = 0, DXGI_SCALING_NONE = 1, DXGI_SCALING_ASPECT_RATIO_STRETCH = 2 };

enum DXGI_SWAP_EFFECT : UINT {
    DXGI_SWAP_EFFECT_DISCARD = 0,
    DXGI_SWAP_EFFECT_SEQUENTIAL = 1,
    DXGI_SWAP_EFFECT_FLIP_SEQUENTIAL = 3,
    DXGI_SWAP_EFFECT_FLIP_DISCARD = 4,
};

enum DXGI_ALPHA_MODE : UINT {
    DXGI_ALPHA_MODE_UNSPECIFIED = 0,
    DXGI_ALPHA_MODE_PREMULTIPLIED = 1,
    DXGI_ALPHA_MODE_STRAIGHT = 2,
    DXGI_ALPHA_MODE_IGNORE = 3,
};

constexpr UINT DXGI_MWA_NO_WINDOW_CHANGES = 1;
constexpr UINT DXGI_MWA_NO_ALT_ENTER = 2;
constexpr UINT DXGI_MWA_NO_PRINT_SCREEN = 4;

struct DXGI_ADAPTER_DESC {
    WCHAR Description[128];
    UINT VendorId;
    UINT DeviceId;
    UINT SubSysId;
    UINT Revision;
    SIZE_T DedicatedVideoMemory;
    SIZE_T DedicatedSystemMemory;
    SIZE_T SharedSystemMemory;
    LUID AdapterLuid;
};

struct DXGI_SWAP_CHAIN_DESC1 {
    UINT Width;
    UINT Height;
    DXGI_FORMAT Format;
    BOOL Stereo;
    DXGI_SAMPLE_DESC SampleDesc;
    DXGI_USAGE BufferUsage;
    UINT BufferCount;
    DXGI_SCALING Scaling;
    DXGI_SWAP_EFFECT SwapEffect;
    DXGI_ALPHA_MODE AlphaMode;
    UINT Flags;
};

/// Full-screen swap chains are a Windows road; a description given here is refused.
struct DXGI_SWAP_CHAIN_FULLSCREEN_DESC {
    UINT RefreshRateNumerator;
    UINT RefreshRateDenominator;
    BOOL Windowed;
};

class IDXGIObject : public IUnknown {
public:
    VELDRA_INTERFACE_ID(1);
    virtual HRESULT GetParent(REFIID iid, void** parent) = 0;
};

/// A monitor. The layer reports none: full screen is not to be had.
class IDXGIOutput : public IDXGIObject {
public:
    VELDRA_INTERFACE_ID(2);
};

class IDXGIAdapter : public IDXGIObject {
public:
    VELDRA_INTERFACE_ID(3);
    virtual HRESULT GetDesc(DXGI_ADAPTER_DESC* desc) = 0;
    /// For IDXGIDevice: S_OK and the driver's version in four 16-bit parts, highest first. Anything else:
    /// DXGI_ERROR_UNSUPPORTED.
    virtual HRESULT CheckInterfaceSupport(REFGUID iid, LARGE_INTEGER* driverVersion) = 0;
    /// No outputs: always DXGI_ERROR_NOT_FOUND.
    virtual HRESULT EnumOutputs(UINT index, IDXGIOutput** output) = 0;
};

class IDXGIAdapter1 : public IDXGIAdapter {
public:
    VELDRA_INTERFACE_ID(4);
};

/// What a Direct3D 11 device answers to as a graphics-infrastructure device.
class IDXGIDevice : public IDXGIObject {
public:
    VELDRA_INTERFACE_ID(5);
    virtual HRESULT GetAdapter(IDXGIAdapter** adapter) = 0;
};

class IDXGISwapChain : public IDXGIObject {
public:
    VELDRA_INTERFACE_ID(6);
    /// Shows buffer 0: hands its pixels to the window's present sink (DxgiSetPresentSink), or without one draws them
    /// into the native window at its top left. DXGI_STATUS_OCCLUDED when nothing could be shown.
    virtual HRESULT Present(UINT syncInterval, UINT flags) = 0;
    virtual HRESULT GetBuffer(UINT buffer, REFIID iid, void** surface) = 0;
    /// Entering full screen answers DXGI_ERROR_UNSUPPORTED; leaving it succeeds.
    virtual HRESULT SetFullscreenState(BOOL fullscreen, IDXGIOutput* target) = 0;
    /// Fails with DXGI_ERROR_INVALID_CALL while a reference to the back buffer is held elsewhere.
    virtual HRESULT ResizeBuffers(UINT bufferCount, UINT width, UINT height, DXGI_FORMAT format, UINT flags) = 0;
};

class IDXGISwapChain1 : public IDXGISwapChain {
public:
    VELDRA_INTERFACE_ID(7);
    virtual HRESULT GetDesc1(DXGI_SWAP_CHAIN_DESC1* desc) = 0;
};

class IDXGIFactory : public IDXGIObject {
public:
    VELDRA_INTERFACE_ID(8);
    /// One adapter, at index 0: the OpenGL driver.
    virtual HRESULT EnumAdapters(UINT index, IDXGIAdapter** adapter) = 0;
    virtual HRESULT MakeWindowAssociation(HWND window, UINT flags) = 0;
};

class IDXGIFactory1 : public IDXGIFactory {
public:
    VELDRA_INTERFACE_ID(9);
};

class IDXGIFactory2 : public IDXGIFactory1 {
public:
    VELDRA_INTERFACE_ID(10);
    /// `device` is the Direct3D 11 device whose back buffer is drawn. A full-screen description or a restriction to an
    /// output is refused with DXGI_ERROR_UNSUPPORTED.
    virtual HRESULT CreateSwapChainForHwnd(IUnknown* device, HWND window, const DXGI_SWAP_CHAIN_DESC1* desc,
                                           const DXGI_SWAP_CHAIN_FULLSCREEN_DESC* fullscreenDesc,
                                           IDXGIOutput* restrictToOutput, IDXGISwapChain1** swapChain) = 0;
};

HRESULT CreateDXGIFactory(REFIID iid, void** factory);
HRESULT CreateDXGIFactory1(REFIID iid, void** factory);

/// Receives what a swap chain presents: its rows top first, four bytes a pixel in blue, green, red, alpha order.
/// Called on the device's own thread; the pixels are valid only during the call.
using DxgiPresentSink = std::function<void(const BYTE* bgra, int width, int height, int stride)>;
/// Where a window's presented frames go; an empty sink forgets the window. Any thread.
void DxgiSetPresentSink(HWND window, DxgiPresentSink sink);
