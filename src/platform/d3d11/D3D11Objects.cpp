/*
 * Ties each object's OpenGL names to the thread and context that made them, and maps Direct3D
 * formats and default states to concrete values. An object holds its device through a DeviceRef;
 * its destructor hands the deletion to the device's Gl, which runs it on that thread. The
 * destructor body runs before the base's DeviceRef is destroyed, so the device is still there for
 * that call. The format table and the default descriptions below touch neither the device nor
 * OpenGL.
 */
#include "D3D11Device.h"

#include <cfloat>

namespace d3d11_detail {

// Takes an internal reference at once, so `device` must not be null.
DeviceRef::DeviceRef(DeviceImpl* device) : m_device(device)
{
    m_device->AddInternal();
}

DeviceRef::~DeviceRef()
{
    m_device->ReleaseInternal();
}

// Hands out a reference of the callers' kind through AddRef, not the internal kind DeviceRef
// takes, so the caller must Release it.
template <class Interface>
void Child<Interface>::GetDevice(ID3D11Device** device)
{
    *device = m_device.Get();
    m_device->AddRef();
}

// GetDevice is defined only in this file, so an interface newly used with Child needs a line here
// or it fails to link.
template class Child<ID3D11Buffer>;
template class Child<ID3D11Texture2D>;
template class Child<ID3D11Texture3D>;
template class Child<ID3D11ShaderResourceView>;
template class Child<ID3D11RenderTargetView>;
template class Child<ID3D11DepthStencilView>;
template class Child<ID3D11UnorderedAccessView>;
template class Child<ID3D11VertexShader>;
template class Child<ID3D11PixelShader>;
template class Child<ID3D11ComputeShader>;
template class Child<ID3D11InputLayout>;
template class Child<ID3D11SamplerState>;
template class Child<ID3D11BlendState>;
template class Child<ID3D11DepthStencilState>;
template class Child<ID3D11RasterizerState>;
template class Child<ID3D11Query>;

// Gives nullopt for a format not listed. Every entry fills plane 0, which RowPitch dereferences
// without a check.
std::optional<FormatInfo> FormatOf(DXGI_FORMAT format)
{
    constexpr GlFormat kRgba8{GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4};
    constexpr GlFormat kR8{GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1};
    constexpr GlFormat kRg8{GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 2};
    constexpr GlFormat kR16{GL_R16, GL_RED, GL_UNSIGNED_SHORT, 2};
    constexpr GlFormat kRg16{GL_RG16, GL_RG, GL_UNSIGNED_SHORT, 4};
    switch (format) {
    case DXGI_FORMAT_R8G8B8A8_UNORM: return FormatInfo{{kRgba8}};
    // Blue first in memory; the shaders see red, green, blue and alpha as for RGBA.
    case DXGI_FORMAT_B8G8R8A8_UNORM: return FormatInfo{{GlFormat{GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4}}};
    case DXGI_FORMAT_R8_UNORM: return FormatInfo{{kR8}};
    case DXGI_FORMAT_R8G8_UNORM: return FormatInfo{{kRg8}};
    case DXGI_FORMAT_R16_UNORM: return FormatInfo{{kR16}};
    case DXGI_FORMAT_R16G16_UNORM: return FormatInfo{{kRg16}};
    case DXGI_FORMAT_R16G16B16A16_UNORM: return FormatInfo{{GlFormat{GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, 8}}};
    case DXGI_FORMAT_R32_FLOAT: return FormatInfo{{GlFormat{GL_R32F, GL_RED, GL_FLOAT, 4}}};
    case DXGI_FORMAT_R32G32_FLOAT: return FormatInfo{{GlFormat{GL_RG32F, GL_RG, GL_FLOAT, 8}}};
    case DXGI_FORMAT_R32G32B32A32_FLOAT: return FormatInfo{{GlFormat{GL_RGBA32F, GL_RGBA, GL_FLOAT, 16}}};
    case DXGI_FORMAT_D24_UNORM_S8_UINT:
        return FormatInfo{{GlFormat{GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 4, true, true}}};
    case DXGI_FORMAT_D32_FLOAT:
        return FormatInfo{{GlFormat{GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, 4, true, false}}};
    // OpenGL has no planar texture: luma and the interleaved half-size chroma are a texture each.
    case DXGI_FORMAT_NV12: return FormatInfo{{kR8, kRg8}};
    // Both planes fit one pitch: at width 1920, luma takes 1920 * 2 = 3840 bytes a row and chroma
    // 960 * 4 = 3840.
    case DXGI_FORMAT_P010: return FormatInfo{{kR16, kRg16}};
    default: return std::nullopt;
    }
}

std::size_t TextureImpl::MemoryBytes() const
{
    // Widened before multiplying, so large textures don't wrap at 32 bits. NV12 at 1920x1080 gives
    // 1920 * 1080 + 1920 * 540 = 3110400 bytes.
    const std::size_t plane0 = std::size_t(RowPitch()) * desc.Height;
    return format.planes[1] ? plane0 + std::size_t(RowPitch()) * PlaneHeight(1) : plane0;
}

BufferImpl::~BufferImpl()
{
    // A staging buffer has no name and so needs no trip to the device's thread.
    if (name)
        Owner()->Gl([name = name] { glDeleteBuffers(1, &name); });
}

TextureImpl::~TextureImpl()
{
    if (names[0])
        Owner()->Gl([this] {
            for (const GLuint name : names)
                if (name) {
                    // The device keys its framebuffers by texture name, and OpenGL may give a
                    // deleted name out again, so the name is forgotten before it is freed.
                    Owner()->ForgetTexture(name);
                    glDeleteTextures(1, &name);
                }
        });
}

VolumeImpl::~VolumeImpl()
{
    if (name)
        Owner()->Gl([name = name] { glDeleteTextures(1, &name); });
}

template <class Interface>
ShaderImpl<Interface>::~ShaderImpl()
{
    // Not guarded by `shader`: with its compile put off it is still 0, yet programs may be held
    // under this serial.
    this->Owner()->Gl([this] {
        this->Owner()->ForgetShader(serial);
        if (shader)
            glDeleteShader(shader);
    });
}

template class ShaderImpl<ID3D11VertexShader>;
template class ShaderImpl<ID3D11PixelShader>;
template class ShaderImpl<ID3D11ComputeShader>;

InputLayoutImpl::~InputLayoutImpl()
{
    if (vertexArray)
        Owner()->Gl([name = vertexArray] { glDeleteVertexArrays(1, &name); });
}

template <class Interface, class Desc>
StateImpl<Interface, Desc>::~StateImpl()
{
    // Only sampler states have an OpenGL object; for the others this does nothing.
    if (sampler)
        this->Owner()->Gl([name = sampler] { glDeleteSamplers(1, &name); });
}

template class StateImpl<ID3D11SamplerState, D3D11_SAMPLER_DESC>;
template class StateImpl<ID3D11BlendState, D3D11_BLEND_DESC>;
template class StateImpl<ID3D11DepthStencilState, D3D11_DEPTH_STENCIL_DESC>;
template class StateImpl<ID3D11RasterizerState, D3D11_RASTERIZER_DESC>;

QueryImpl::~QueryImpl()
{
    if (fence)
        Owner()->Gl([fence = fence] { glDeleteSync(fence); });
}

D3D11_SAMPLER_DESC DefaultSamplerDesc()
{
    // By position, 0 is the mip bias and 1 the greatest anisotropy; the last two leave the mip
    // level unclamped.
    return {D3D11_FILTER_MIN_MAG_MIP_LINEAR,
            D3D11_TEXTURE_ADDRESS_CLAMP,
            D3D11_TEXTURE_ADDRESS_CLAMP,
            D3D11_TEXTURE_ADDRESS_CLAMP,
            0,
            1,
            D3D11_COMPARISON_NEVER,
            {1, 1, 1, 1},
            -FLT_MAX,
            FLT_MAX};
}

D3D11_BLEND_DESC DefaultBlendDesc()
{
    // Zeroing turns alpha-to-coverage and independent blending off, but would also leave a write
    // mask of 0, which writes no colour, so each target is filled in. One and zero with add give
    // source * 1 + target * 0, the source unchanged.
    D3D11_BLEND_DESC desc{};
    for (auto& target : desc.RenderTarget)
        target = {FALSE,           D3D11_BLEND_ONE,  D3D11_BLEND_ZERO,   D3D11_BLEND_OP_ADD,
                  D3D11_BLEND_ONE, D3D11_BLEND_ZERO, D3D11_BLEND_OP_ADD, D3D11_COLOR_WRITE_ENABLE_ALL};
    return desc;
}

D3D11_DEPTH_STENCIL_DESC DefaultDepthStencilDesc()
{
    const D3D11_DEPTH_STENCILOP_DESC keep{D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP,
                                          D3D11_COMPARISON_ALWAYS};
    // Depth is tested and written, and a fragment of equal depth fails. Stencil is off; `keep`
    // serves front and back faces alike.
    return {TRUE, D3D11_DEPTH_WRITE_MASK_ALL, D3D11_COMPARISON_LESS, FALSE, 0xff, 0xff, keep, keep};
}

D3D11_RASTERIZER_DESC DefaultRasterizerDesc()
{
    // The first FALSE makes clockwise triangles the front; the zeros are the depth biases, and
    // TRUE keeps depth clipping on.
    return {D3D11_FILL_SOLID, D3D11_CULL_BACK, FALSE, 0, 0, 0, TRUE, FALSE, FALSE, FALSE};
}

} // namespace d3d11_detail
