#pragma once

#include "d3d11/ComPtr.h"
#include "d3d11/D3D11.h"
#include "d3d11/D3DCompiler.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace layer_test {

using Pixel = std::array<int, 4>;

/// The quad every program of the renderer draws: position (x, y, z) and texture coordinate, top left first.
struct QuadVertex {
    float x, y, z, u, v;
};

constexpr char kQuadVertexShader[] = R"(
struct VSInput { float3 pos : POSITION; float2 uv : TEXCOORD0; };
struct PSInput { float4 pos : SV_POSITION; float2 uv : TEXCOORD0; };
cbuffer TransformCB : register(b0) { float2 offset; float2 _pad0; };
PSInput main(VSInput input)
{
    PSInput output;
    output.pos = float4(input.pos.xy + offset, input.pos.z, 1.0);
    output.uv = input.uv;
    return output;
}
)";

/// Compiles HLSL as the renderer does; the test fails with the compiler's messages when it does not compile.
ComPtr<ID3DBlob> Compile(const std::string& source, const char* target, const D3D_SHADER_MACRO* defines = nullptr);
/// The compiler's messages for a source that must not compile.
std::string CompileErrors(const std::string& source, const char* target, HRESULT* result = nullptr);

/// A device and its immediate context, with what a test needs to draw a quad and read a target back.
class Device {
public:
    Device();
    explicit operator bool() const { return device != nullptr; }

    ComPtr<ID3D11Texture2D> Texture(UINT width, UINT height, const std::vector<std::uint8_t>& rgba,
                                    UINT bind = D3D11_BIND_SHADER_RESOURCE,
                                    DXGI_FORMAT format = DXGI_FORMAT_R8G8B8A8_UNORM);
    ComPtr<ID3D11RenderTargetView> TargetView(ID3D11Texture2D* texture);
    ComPtr<ID3D11ShaderResourceView> ShaderView(ID3D11Resource* resource,
                                                const D3D11_SHADER_RESOURCE_VIEW_DESC* desc = nullptr);
    ComPtr<ID3D11Buffer> Buffer(UINT bytes, UINT bind, D3D11_USAGE usage = D3D11_USAGE_DEFAULT,
                                const void* data = nullptr, UINT misc = 0, UINT stride = 0);
    /// A constant buffer written through Map with WRITE_DISCARD.
    ComPtr<ID3D11Buffer> Constants(const void* data, UINT bytes);
    ComPtr<ID3D11SamplerState> Sampler(D3D11_FILTER filter,
                                       D3D11_TEXTURE_ADDRESS_MODE address = D3D11_TEXTURE_ADDRESS_CLAMP);
    /// A swap chain as the renderer makes one: BGRA, the window's size, through the adapter's factory.
    ComPtr<IDXGISwapChain1> SwapChain(HWND window, UINT buffers = 2,
                                      DXGI_SWAP_EFFECT effect = DXGI_SWAP_EFFECT_FLIP_DISCARD);

    /// The quad's buffers and input layout, the shared vertex shader, `pixelShader`, the full target as viewport.
    void PrepareQuad(const std::string& pixelShader, ID3D11RenderTargetView* target, UINT width, UINT height);
    void DrawQuad() { context->DrawIndexed(6, 0, 0); }

    /// The texture's bytes, row 0 first, through a staging copy and Map.
    std::vector<std::uint8_t> Read(ID3D11Texture2D* texture);
    Pixel At(ID3D11Texture2D* texture, UINT x, UINT y);

    ComPtr<ID3D11Device> device;
    ComPtr<ID3D11DeviceContext> context;
    D3D_FEATURE_LEVEL level = D3D_FEATURE_LEVEL_10_0;

private:
    ComPtr<ID3D11Buffer> m_vertices;
    ComPtr<ID3D11Buffer> m_indices;
    ComPtr<ID3D11VertexShader> m_vertexShader;
    ComPtr<ID3D11PixelShader> m_pixelShader;
    ComPtr<ID3D11InputLayout> m_layout;
    ComPtr<ID3D11Buffer> m_transform;
};

} // namespace layer_test
