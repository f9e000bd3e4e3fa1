/*
 * Compiles HLSL and drives a D3D11 device so that a test can draw a textured quad and look at the
 * pixels that come out. Constructing a Device fills its device and context, which the other
 * methods need, so a test checks the Device before using it. PrepareQuad builds the quad's
 * buffers, shaders and states and binds them to the context, which leaves only the draw call to
 * make before Read or At fetches the result. Failures are reported through gtest expectations, and
 * the creating methods then return an empty pointer instead of throwing.
 */
#include "LayerFixture.h"

#include "support/TextureRead.h"

#include <cstring>

namespace layer_test {

// The entry point has to be called main. On failure the returned pointer is empty and the
// compiler's messages go into the test's output.
ComPtr<ID3DBlob> Compile(const std::string& source, const char* target, const D3D_SHADER_MACRO* defines)
{
    ComPtr<ID3DBlob> code;
    ComPtr<ID3DBlob> errors;
    const HRESULT result = D3DCompile(source.data(), source.size(), "test", defines, nullptr, "main", target,
                                      D3DCOMPILE_ENABLE_STRICTNESS, 0, &code, &errors);
    // D3DCompile leaves the message blob empty when it has nothing to say, hence the choice before
    // it is read.
    EXPECT_EQ(result, S_OK) << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "no messages");
    return code;
}

// The counterpart of Compile for source that must be rejected: producing code fails the test. The
// source name given here is the one the compiler puts in front of its messages, and result may be
// null when the caller wants only the text.
std::string CompileErrors(const std::string& source, const char* target, HRESULT* result)
{
    ComPtr<ID3DBlob> code;
    ComPtr<ID3DBlob> errors;
    const HRESULT got = D3DCompile(source.data(), source.size(), "broken.hlsl", nullptr, nullptr, "main", target,
                                   D3DCOMPILE_ENABLE_STRICTNESS, 0, &code, &errors);
    if (result)
        *result = got;
    EXPECT_FALSE(code);
    return errors ? std::string(static_cast<const char*>(errors->GetBufferPointer())) : std::string();
}

Device::Device()
{
    // Tried in this order, so the highest level the hardware offers wins and ends up in level. The
    // count passed below must match the length of this list.
    const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_1, D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_1,
                                        D3D_FEATURE_LEVEL_10_0};
    const HRESULT result =
        D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, D3D11_CREATE_DEVICE_BGRA_SUPPORT, levels, 4,
                          D3D11_SDK_VERSION, &device, &level, &context);
    EXPECT_EQ(result, S_OK);
}

// An empty rgba leaves the contents undefined, as for a render target that is cleared first.
// Otherwise it must hold width * height * 4 bytes in tightly packed rows: an 8 by 4 texture has a
// pitch of 32 and takes 128 bytes, so the format must use four bytes a pixel.
ComPtr<ID3D11Texture2D> Device::Texture(UINT width, UINT height, const std::vector<std::uint8_t>& rgba, UINT bind,
                                        DXGI_FORMAT format)
{
    const D3D11_TEXTURE2D_DESC desc{width, height, 1, 1, format, {1, 0}, D3D11_USAGE_DEFAULT, bind, 0, 0};
    const D3D11_SUBRESOURCE_DATA data{rgba.data(), width * 4, 0};
    ComPtr<ID3D11Texture2D> texture;
    EXPECT_EQ(device->CreateTexture2D(&desc, rgba.empty() ? nullptr : &data, &texture), S_OK);
    return texture;
}

ComPtr<IDXGISwapChain1> Device::SwapChain(HWND window, UINT buffers, DXGI_SWAP_EFFECT effect)
{
    ComPtr<IDXGIFactory2> factory;
    EXPECT_EQ(CreateDXGIFactory1(IID_PPV_ARGS(factory.GetAddressOf())), S_OK);
    // Zero width and height make the chain take its size from the window. The flip effects accept
    // only single-sampled buffers and need at least two of them.
    const DXGI_SWAP_CHAIN_DESC1 desc{0,
                                     0,
                                     DXGI_FORMAT_B8G8R8A8_UNORM,
                                     FALSE,
                                     {1, 0},
                                     DXGI_USAGE_RENDER_TARGET_OUTPUT,
                                     buffers,
                                     DXGI_SCALING_STRETCH,
                                     effect,
                                     DXGI_ALPHA_MODE_IGNORE,
                                     0};
    ComPtr<IDXGISwapChain1> chain;
    if (factory)
        EXPECT_EQ(factory->CreateSwapChainForHwnd(device.Get(), window, &desc, nullptr, nullptr, &chain), S_OK);
    return chain;
}

ComPtr<ID3D11RenderTargetView> Device::TargetView(ID3D11Texture2D* texture)
{
    ComPtr<ID3D11RenderTargetView> view;
    EXPECT_EQ(device->CreateRenderTargetView(texture, nullptr, &view), S_OK);
    return view;
}

ComPtr<ID3D11ShaderResourceView> Device::ShaderView(ID3D11Resource* resource,
                                                    const D3D11_SHADER_RESOURCE_VIEW_DESC* desc)
{
    ComPtr<ID3D11ShaderResourceView> view;
    EXPECT_EQ(device->CreateShaderResourceView(resource, desc, &view), S_OK);
    return view;
}

ComPtr<ID3D11Buffer> Device::Buffer(UINT bytes, UINT bind, D3D11_USAGE usage, const void* data, UINT misc, UINT stride)
{
    // CPU access follows from the usage, since D3D11 rejects a dynamic buffer without write access
    // and a staging buffer without any.
    const UINT cpu = usage == D3D11_USAGE_DYNAMIC   ? D3D11_CPU_ACCESS_WRITE
                     : usage == D3D11_USAGE_STAGING ? D3D11_CPU_ACCESS_READ
                                                    : 0;
    const D3D11_BUFFER_DESC desc{bytes, usage, bind, cpu, misc, stride};
    const D3D11_SUBRESOURCE_DATA initial{data, 0, 0};
    ComPtr<ID3D11Buffer> buffer;
    EXPECT_EQ(device->CreateBuffer(&desc, data ? &initial : nullptr, &buffer), S_OK);
    return buffer;
}

// The bytes are copied before this returns, so data may be a local of the caller. D3D11 wants the
// size of a constant buffer to be a multiple of 16.
ComPtr<ID3D11Buffer> Device::Constants(const void* data, UINT bytes)
{
    auto buffer = Buffer(bytes, D3D11_BIND_CONSTANT_BUFFER, D3D11_USAGE_DYNAMIC);
    D3D11_MAPPED_SUBRESOURCE mapped{};
    EXPECT_EQ(context->Map(buffer.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped), S_OK);
    std::memcpy(mapped.pData, data, bytes);
    context->Unmap(buffer.Get(), 0);
    return buffer;
}

ComPtr<ID3D11SamplerState> Device::Sampler(D3D11_FILTER filter, D3D11_TEXTURE_ADDRESS_MODE address)
{
    D3D11_SAMPLER_DESC desc{};
    desc.Filter = filter;
    desc.AddressU = desc.AddressV = desc.AddressW = address;
    // Left at the zero of the cleared description, this would clamp sampling to the most detailed
    // mip level.
    desc.MaxLOD = 1000;
    ComPtr<ID3D11SamplerState> sampler;
    EXPECT_EQ(device->CreateSamplerState(&desc, &sampler), S_OK);
    return sampler;
}

// An ASSERT here leaves only this method, so the caller goes on with whatever was bound until
// then. The two triangles take six indices.
void Device::PrepareQuad(const std::string& pixelShader, ID3D11RenderTargetView* target, UINT width, UINT height)
{
    // Position has y pointing up while v points down, so the corner at (-1, 1) carries uv (0, 0).
    // Both triangles share the diagonal from vertex 0 to vertex 2.
    const QuadVertex quad[] = {{-1, 1, 0, 0, 0}, {1, 1, 0, 1, 0}, {1, -1, 0, 1, 1}, {-1, -1, 0, 0, 1}};
    const std::uint16_t indices[] = {0, 1, 2, 0, 2, 3};
    m_vertices = Buffer(sizeof quad, D3D11_BIND_VERTEX_BUFFER, D3D11_USAGE_IMMUTABLE, quad);
    m_indices = Buffer(sizeof indices, D3D11_BIND_INDEX_BUFFER, D3D11_USAGE_IMMUTABLE, indices);
    const auto vertexCode = Compile(kQuadVertexShader, "vs_5_0");
    const auto pixelCode = Compile(pixelShader, "ps_5_0");
    ASSERT_TRUE(vertexCode && pixelCode);
    ASSERT_EQ(device->CreateVertexShader(vertexCode->GetBufferPointer(), vertexCode->GetBufferSize(), nullptr,
                                         &m_vertexShader),
              S_OK);
    ASSERT_EQ(
        device->CreatePixelShader(pixelCode->GetBufferPointer(), pixelCode->GetBufferSize(), nullptr, &m_pixelShader),
        S_OK);
    // The texture coordinate starts at byte 12, after three floats of position, and must stay in
    // step with QuadVertex. The layout is checked against the input signature in the vertex
    // shader's code.
    const D3D11_INPUT_ELEMENT_DESC elements[] = {
        {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
        {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 12, D3D11_INPUT_PER_VERTEX_DATA, 0},
    };
    ASSERT_EQ(
        device->CreateInputLayout(elements, 2, vertexCode->GetBufferPointer(), vertexCode->GetBufferSize(), &m_layout),
        S_OK);
    const float noOffset[4] = {};
    m_transform = Constants(noOffset, sizeof noOffset);

    const UINT stride = sizeof(QuadVertex);
    const UINT offset = 0;
    context->IASetVertexBuffers(0, 1, m_vertices.GetAddressOf(), &stride, &offset);
    context->IASetIndexBuffer(m_indices.Get(), DXGI_FORMAT_R16_UINT, 0);
    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    context->IASetInputLayout(m_layout.Get());
    context->VSSetShader(m_vertexShader.Get(), nullptr, 0);
    context->VSSetConstantBuffers(0, 1, m_transform.GetAddressOf());
    context->PSSetShader(m_pixelShader.Get(), nullptr, 0);
    // Without culling the winding of the quad doesn't matter. Depth clipping is on in D3D11's
    // default state but off in a zeroed description, so it is set by hand.
    D3D11_RASTERIZER_DESC raster{};
    raster.FillMode = D3D11_FILL_SOLID;
    raster.CullMode = D3D11_CULL_NONE;
    raster.DepthClipEnable = TRUE;
    ComPtr<ID3D11RasterizerState> rasterizer;
    ASSERT_EQ(device->CreateRasterizerState(&raster, &rasterizer), S_OK);
    context->RSSetState(rasterizer.Get());
    const D3D11_VIEWPORT viewport{0, 0, float(width), float(height), 0, 1};
    context->RSSetViewports(1, &viewport);
    context->OMSetRenderTargets(1, &target, nullptr);
}

std::vector<std::uint8_t> Device::Read(ID3D11Texture2D* texture)
{
    return test::ReadTexture(device.Get(), context.Get(), texture);
}

// Reads the whole texture back for one pixel, so a test that looks at many does better with a
// single Read. x and y must lie inside the texture; in one 8 wide, x 3 and y 2 start at byte (2 *
// 8 + 3) * 4 = 76.
Pixel Device::At(ID3D11Texture2D* texture, UINT x, UINT y)
{
    D3D11_TEXTURE2D_DESC desc{};
    texture->GetDesc(&desc);
    const auto bytes = Read(texture);
    const std::size_t at = (std::size_t(y) * desc.Width + x) * 4;
    return {bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]};
}

} // namespace layer_test
