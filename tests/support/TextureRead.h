#pragma once

#include "d3d11/D3D11.h"

#include <cstdint>
#include <vector>

namespace test {

/// The pixels of a 32-bit colour texture, rows packed top first, read back through a staging copy.
std::vector<std::uint8_t> ReadTexture(ID3D11Device* device, ID3D11DeviceContext* context, ID3D11Texture2D* texture);

} // namespace test
