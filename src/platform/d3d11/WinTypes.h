#pragma once

#include "PlatformWindow.h"

#include <cstdint>
#include <type_traits>

// The plain types, result codes and interface ids that the Direct3D 11 layer's interfaces are written in, under the
// names the Windows interfaces give them, so that the renderer reads the same on every system.

using BOOL = int;
using BYTE = std::uint8_t;
using UINT8 = std::uint8_t;
using INT = int;
using UINT = std::uint32_t;
using UINT64 = std::uint64_t;
using ULONG = std::uint32_t;
using LONG = std::int32_t;
using SIZE_T = std::size_t;
using FLOAT = float;
using HRESULT = std::int32_t;
using LPCSTR = const char*;
using LPCVOID = const void*;
using WCHAR = wchar_t;
using HMODULE = void*;
/// The window a swap chain presents into: a handle and the size the GUI thread writes.
using HWND = platform::NativeWindow*;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

union LARGE_INTEGER {
    struct {
        std::uint32_t LowPart;
        std::int32_t HighPart;
    } u;
    std::int64_t QuadPart;
};

struct LUID {
    std::uint32_t LowPart;
    std::int32_t HighPart;
};

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

/// The window's client area as the GUI thread last wrote its size; FALSE for no window.
inline BOOL GetClientRect(HWND window, RECT* rect)
{
    if (!window || !rect)
        return FALSE;
    const QSize size = window->Size();
    *rect = {0, 0, size.width(), size.height()};
    return TRUE;
}

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);

constexpr bool SUCCEEDED(HRESULT result)
{
    return result >= 0;
}
constexpr bool FAILED(HRESULT result)
{
    return result < 0;
}

/// Identifies an interface for QueryInterface. The values are this layer's own.
struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];

    friend bool operator==(const GUID&, const GUID&) = default;
};
using IID = GUID;
using REFIID = const GUID&;
using REFGUID = const GUID&;

namespace d3d11_detail {
/// Ids of the layer's interfaces: one running number in the first field.
constexpr GUID MakeIid(std::uint32_t number)
{
    return GUID{0x7e1d3a00u + number, 0x5a17, 0x4c2b, {0x9e, 0x31, 0x0d, 0x3d, 0x11, 0x00, 0x4c, 0x21}};
}
} // namespace d3d11_detail

/// Every interface of the layer: reference counted, asked for its other interfaces by id. Thread safe.
class IUnknown {
public:
    static constexpr GUID kIid = d3d11_detail::MakeIid(0);

    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    IUnknown() = default;
    ~IUnknown() = default;
    IUnknown(const IUnknown&) = default;
    IUnknown& operator=(const IUnknown&) = default;
};

#define VELDRA_INTERFACE_ID(number) static constexpr GUID kIid = d3d11_detail::MakeIid(number)

/// The id of an interface type, as `__uuidof` gives it on Windows.
template <class Interface>
constexpr const GUID& IidOf()
{
    return Interface::kIid;
}

namespace d3d11_detail {
template <class Interface>
void** AsObjectSlot(Interface** slot)
{
    static_assert(std::is_base_of_v<IUnknown, Interface>);
    return reinterpret_cast<void**>(slot);
}
} // namespace d3d11_detail

/// The id and the slot of an interface pointer, for QueryInterface, GetBuffer and GetParent.
#define IID_PPV_ARGS(slot)                                                                                             \
    IidOf<std::remove_pointer_t<std::remove_reference_t<decltype(*(slot))>>>(), d3d11_detail::AsObjectSlot(slot)
