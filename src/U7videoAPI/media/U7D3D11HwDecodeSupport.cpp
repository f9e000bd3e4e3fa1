/*
 * Settles whether D3D11VA decoding is allowed, asking the environment first, then the first
 * adapter, then the one behind the compose device. An Intel driver that is old or whose version
 * cannot be read rules it out, whereas failing to reach or describe an adapter does not.
 */
#include "media/U7D3D11HwDecodeSupport.h"

#include "render/U7D3D11ComposeDevice.h"

#include "d3d11/ComPtr.h"
#include "d3d11/D3D11.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace {

constexpr std::uint32_t kIntelVendor = 0x8086;
constexpr std::uint64_t kFirstModernSeries = 100;

// Index 0 is the highest 16 bits. For 31.0.101.2115, index 2 shifts by 16 and gives 101.
std::uint32_t Part(std::uint64_t version, int index)
{
    return static_cast<std::uint32_t>((version >> (16 * (3 - index))) & 0xFFFF);
}

} // namespace

bool U7D3D11IsLegacyIntelDriver(std::uint32_t vendorId, std::optional<std::uint64_t> driverVersion)
{
    if (vendorId != kIntelVendor)
        return false;
    // A third part of exactly 100 already counts as modern; 15 is legacy.
    return !driverVersion || Part(*driverVersion, 2) < kFirstModernSeries;
}

bool U7D3D11IsLegacyIntelAdapter(IDXGIAdapter* adapter)
{
    DXGI_ADAPTER_DESC desc{};
    if (!adapter || FAILED(adapter->GetDesc(&desc)) || desc.VendorId != kIntelVendor)
        return false;
    const QString name = QString::fromWCharArray(desc.Description);
    LARGE_INTEGER version{};
    if (FAILED(adapter->CheckInterfaceSupport(IidOf<IDXGIDevice>(), &version))) {
        qWarning("U7D3D11HwDecodeSupport: cannot query Intel driver version for %s, disabling D3D11VA",
                 qPrintable(name));
        return true;
    }
    const auto value = static_cast<std::uint64_t>(version.QuadPart);
    const bool legacy = U7D3D11IsLegacyIntelDriver(desc.VendorId, value);
    qInfo("U7D3D11HwDecodeSupport: adapter %s driver %u.%u.%u.%u -> %s", qPrintable(name), Part(value, 0),
          Part(value, 1), Part(value, 2), Part(value, 3), legacy ? "legacy, D3D11VA disabled" : "ok");
    return legacy;
}

bool U7D3D11DecideHwDecode()
{
    const QByteArray setting = qgetenv("U7_HW_DECODE");
    // An unset or empty variable matches neither test and leaves the decision to the adapters.
    if (setting.startsWith('0')) {
        qInfo("U7D3D11HwDecodeSupport: D3D11VA disabled by U7_HW_DECODE=0");
        return false;
    }
    if (setting.startsWith('1')) {
        qInfo("U7D3D11HwDecodeSupport: D3D11VA forced on by U7_HW_DECODE=1");
        return true;
    }
    ComPtr<IDXGIFactory1> factory;
    ComPtr<IDXGIAdapter> first;
    if (SUCCEEDED(CreateDXGIFactory1(IID_PPV_ARGS(factory.GetAddressOf()))) &&
        SUCCEEDED(factory->EnumAdapters(0, &first)) && U7D3D11IsLegacyIntelAdapter(first.Get()))
        return false;
    // Looked at as well because the compose device may sit on another adapter than the first. If
    // its adapter cannot be obtained, decoding stays allowed.
    if (ID3D11Device* compose = U7D3D11GetComposeDevice()) {
        ComPtr<IDXGIDevice> dxgi;
        ComPtr<IDXGIAdapter> adapter;
        if (SUCCEEDED(compose->QueryInterface(IidOf<IDXGIDevice>(), reinterpret_cast<void**>(dxgi.GetAddressOf()))) &&
            SUCCEEDED(dxgi->GetAdapter(&adapter)))
            return !U7D3D11IsLegacyIntelAdapter(adapter.Get());
    }
    return true;
}

bool U7D3D11HwDecodeAllowed()
{
    // Initialised once even when threads race here, so later changes to the environment have no
    // effect.
    static const bool allowed = U7D3D11DecideHwDecode();
    return allowed;
}
