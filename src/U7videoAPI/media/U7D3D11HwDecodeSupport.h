#pragma once

#include <cstdint>
#include <optional>

class IDXGIAdapter;

/// Whether video may be decoded on Direct3D 11 hardware in this process. Decided on the first call and kept: a
/// U7_HW_DECODE whose first character is 0 says no and 1 says yes; otherwise no when the first adapter, or the compose
/// device's, is an Intel one with a driver older than its 100 series. Any thread.
bool U7D3D11HwDecodeAllowed();

/// The decision itself, made afresh from the environment and the adapters.
bool U7D3D11DecideHwDecode();

/// An Intel adapter whose driver version (four 16-bit parts, highest first) has a third part below 100, or whose
/// version cannot be read. Any other vendor is never legacy.
bool U7D3D11IsLegacyIntelDriver(std::uint32_t vendorId, std::optional<std::uint64_t> driverVersion);
bool U7D3D11IsLegacyIntelAdapter(IDXGIAdapter* adapter);
