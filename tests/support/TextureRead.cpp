/*
 * Reads a GPU texture into memory by copying it to a staging texture that the CPU may map, then
 * packing its rows.
 */
#include "support/TextureRead.h"

#include "d3d11/ComPtr.h"

#include <gtest/gtest.h>

#include <cstring>

namespace test {

std::vector<std::uint8_t> ReadTexture(ID3D11Device* device, ID3D11DeviceContext* context, ID3D11Texture2D* texture)
{
    D3D11_TEXTURE2D_DESC desc{};
    texture->GetDesc(&desc);
    desc.Usage = D3D11_USAGE_STAGING;
    // A staging texture may have no bind flags, whatever the source has.
    desc.BindFlags = 0;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    ComPtr<ID3D11Texture2D> staging;
    // EXPECT_EQ records a failure but goes on, so the null check is what stops here, with an empty
    // result.
    EXPECT_EQ(device->CreateTexture2D(&desc, nullptr, &staging), S_OK);
    if (!staging)
        return {};
    context->CopyResource(staging.Get(), texture);
    D3D11_MAPPED_SUBRESOURCE mapped{};
    EXPECT_EQ(context->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped), S_OK);
    if (!mapped.pData)
        return {};
    // RowPitch may exceed Width * 4, so rows are copied one by one: 100 pixels fill 400 bytes
    // here, whatever the pitch.
    std::vector<std::uint8_t> bytes(std::size_t(desc.Width) * desc.Height * 4);
    for (UINT row = 0; row < desc.Height; ++row)
        std::memcpy(bytes.data() + std::size_t(row) * desc.Width * 4,
                    static_cast<const std::uint8_t*>(mapped.pData) + std::size_t(row) * mapped.RowPitch,
                    desc.Width * 4);
    context->Unmap(staging.Get(), 0);
    return bytes;
}

} // namespace test
