#pragma once

#include "ComObject.h"
#include "ComPtr.h"
#include "D3D11.h"
#include "ShaderBytecode.h"

#include <GL/glew.h>

#include <array>
#include <optional>
#include <vector>

// The objects a device of the layer makes, as the device's thread sees them. Their OpenGL names belong to the
// device's context: they are made and deleted on its thread only.

namespace d3d11_detail {

class DeviceImpl;

/// Keeps the device, and with it the thread and context that own an object's OpenGL names, until the object goes.
/// It is not one of the references the device's callers count.
class DeviceRef {
public:
    explicit DeviceRef(DeviceImpl* device);
    ~DeviceRef();
    DeviceRef(const DeviceRef&) = delete;
    DeviceRef& operator=(const DeviceRef&) = delete;
    DeviceImpl* operator->() const { return m_device; }
    DeviceImpl* Get() const { return m_device; }

private:
    DeviceImpl* m_device;
};

/// How a format is stored in OpenGL. Planar formats keep one texture a plane.
struct GlFormat {
    GLenum internalFormat = 0;
    GLenum format = 0;
    GLenum type = 0;
    int pixelBytes = 0;
    bool depth = false;
    bool stencil = false;
};
struct FormatInfo {
    /// Plane 1, when there is one, has half the width and height and its own format.
    std::array<std::optional<GlFormat>, 2> planes;
};
std::optional<FormatInfo> FormatOf(DXGI_FORMAT format);

template <class Interface>
class Child : public Interface {
public:
    explicit Child(DeviceImpl* device) : m_device(device) {}
    virtual ~Child() = default;
    VELDRA_REFCOUNTED
    void GetDevice(ID3D11Device** device) override;
    DeviceImpl* Owner() const { return m_device.Get(); }

protected:
    RefCount m_refs;
    DeviceRef m_device;
};

/// What buffers and textures share for copies and maps.
class ResourceBase {
public:
    virtual ~ResourceBase() = default;
    D3D11_USAGE usage = D3D11_USAGE_DEFAULT;
    /// Staging resources live here only; dynamic ones keep the bytes last written, uploaded at Unmap.
    std::vector<std::uint8_t> memory;
    bool mapped = false;
};

class BufferImpl final : public Child<ID3D11Buffer>, public ResourceBase {
public:
    BufferImpl(DeviceImpl* device, const D3D11_BUFFER_DESC& desc) : Child(device), desc(desc) {}
    ~BufferImpl() override;
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        return QueryAmong<ID3D11Buffer, ID3D11Resource, ID3D11DeviceChild>(this, iid, object);
    }
    void GetType(D3D11_RESOURCE_DIMENSION* dimension) override { *dimension = D3D11_RESOURCE_DIMENSION_BUFFER; }
    void GetDesc(D3D11_BUFFER_DESC* out) override { *out = desc; }

    D3D11_BUFFER_DESC desc;
    /// 0 for a staging buffer. Constant buffers get room beyond their width, read as zeros.
    GLuint name = 0;
};

class TextureImpl final : public Child<ID3D11Texture2D>, public ResourceBase {
public:
    TextureImpl(DeviceImpl* device, const D3D11_TEXTURE2D_DESC& desc, FormatInfo format)
        : Child(device), desc(desc), format(format)
    {
    }
    ~TextureImpl() override;
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        return QueryAmong<ID3D11Texture2D, ID3D11Resource, ID3D11DeviceChild>(this, iid, object);
    }
    void GetType(D3D11_RESOURCE_DIMENSION* dimension) override { *dimension = D3D11_RESOURCE_DIMENSION_TEXTURE2D; }
    void GetDesc(D3D11_TEXTURE2D_DESC* out) override { *out = desc; }

    UINT PlaneWidth(int plane) const { return plane == 0 ? desc.Width : (desc.Width + 1) / 2; }
    UINT PlaneHeight(int plane) const { return plane == 0 ? desc.Height : (desc.Height + 1) / 2; }
    /// Bytes of one row in `memory`: planes share the pitch of plane 0, as on Windows.
    UINT RowPitch() const { return desc.Width * static_cast<UINT>(format.planes[0]->pixelBytes); }
    std::size_t PlaneOffset(int plane) const { return plane == 0 ? 0 : std::size_t(RowPitch()) * desc.Height; }
    std::size_t MemoryBytes() const;

    D3D11_TEXTURE2D_DESC desc;
    FormatInfo format;
    /// One texture a plane; none for a staging texture.
    std::array<GLuint, 2> names{};
};

class VolumeImpl final : public Child<ID3D11Texture3D>, public ResourceBase {
public:
    VolumeImpl(DeviceImpl* device, const D3D11_TEXTURE3D_DESC& desc, GlFormat format)
        : Child(device), desc(desc), format(format)
    {
    }
    ~VolumeImpl() override;
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        return QueryAmong<ID3D11Texture3D, ID3D11Resource, ID3D11DeviceChild>(this, iid, object);
    }
    void GetType(D3D11_RESOURCE_DIMENSION* dimension) override { *dimension = D3D11_RESOURCE_DIMENSION_TEXTURE3D; }
    void GetDesc(D3D11_TEXTURE3D_DESC* out) override { *out = desc; }

    D3D11_TEXTURE3D_DESC desc;
    GlFormat format;
    GLuint name = 0;
};

/// What every view holds: the resource, and the OpenGL texture (or buffer range) it stands for.
template <class Interface, class Desc>
class ViewImpl final : public Child<Interface> {
public:
    ViewImpl(DeviceImpl* device, ID3D11Resource* resource, const Desc& desc)
        : Child<Interface>(device), resource(resource), desc(desc)
    {
    }
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        return QueryAmong<Interface, ID3D11View, ID3D11DeviceChild>(this, iid, object);
    }
    void GetResource(ID3D11Resource** out) override { resource.CopyTo(out); }
    void GetDesc(Desc* out) override { *out = desc; }

    ComPtr<ID3D11Resource> resource;
    Desc desc;
    GLuint texture = 0;
    GLenum target = GL_TEXTURE_2D;
    GLuint buffer = 0;
    GLintptr offset = 0;
    GLsizeiptr size = 0;
    bool hasStencil = false;
};
using ShaderViewImpl = ViewImpl<ID3D11ShaderResourceView, D3D11_SHADER_RESOURCE_VIEW_DESC>;
using TargetViewImpl = ViewImpl<ID3D11RenderTargetView, D3D11_RENDER_TARGET_VIEW_DESC>;
using DepthViewImpl = ViewImpl<ID3D11DepthStencilView, D3D11_DEPTH_STENCIL_VIEW_DESC>;
using AccessViewImpl = ViewImpl<ID3D11UnorderedAccessView, D3D11_UNORDERED_ACCESS_VIEW_DESC>;

/// A stage. Its OpenGL shader is compiled when it is made, or, where it compiled in an earlier process, when a program
/// that holds it is first linked; programs are linked (or loaded as kept) when a draw first uses a pair of stages.
template <class Interface>
class ShaderImpl final : public Child<Interface> {
public:
    ShaderImpl(DeviceImpl* device, ShaderBytecode code, std::uint64_t serial)
        : Child<Interface>(device), code(std::move(code)), serial(serial)
    {
    }
    ~ShaderImpl() override;
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        return QueryAmong<Interface, ID3D11DeviceChild>(this, iid, object);
    }

    ShaderBytecode code;
    std::uint64_t serial;
    GLuint shader = 0;
};
using VertexShaderImpl = ShaderImpl<ID3D11VertexShader>;
using PixelShaderImpl = ShaderImpl<ID3D11PixelShader>;
using ComputeShaderImpl = ShaderImpl<ID3D11ComputeShader>;

struct VertexAttribute {
    GLuint location = 0;
    GLuint slot = 0;
    GLuint offset = 0;
    GLint components = 0;
    GLenum type = GL_FLOAT;
    bool normalized = false;
    bool integer = false;
    bool perInstance = false;
};

class InputLayoutImpl final : public Child<ID3D11InputLayout> {
public:
    InputLayoutImpl(DeviceImpl* device, std::vector<VertexAttribute> attributes)
        : Child(device), attributes(std::move(attributes))
    {
    }
    ~InputLayoutImpl() override;
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        return QueryAmong<ID3D11InputLayout, ID3D11DeviceChild>(this, iid, object);
    }

    std::vector<VertexAttribute> attributes;
    GLuint vertexArray = 0;
};

template <class Interface, class Desc>
class StateImpl final : public Child<Interface> {
public:
    StateImpl(DeviceImpl* device, const Desc& desc) : Child<Interface>(device), desc(desc) {}
    ~StateImpl() override;
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        return QueryAmong<Interface, ID3D11DeviceChild>(this, iid, object);
    }
    void GetDesc(Desc* out) override { *out = desc; }

    Desc desc;
    /// The sampler object of a sampler state; 0 for the other states.
    GLuint sampler = 0;
};
using SamplerImpl = StateImpl<ID3D11SamplerState, D3D11_SAMPLER_DESC>;
using BlendImpl = StateImpl<ID3D11BlendState, D3D11_BLEND_DESC>;
using DepthStencilImpl = StateImpl<ID3D11DepthStencilState, D3D11_DEPTH_STENCIL_DESC>;
using RasterizerImpl = StateImpl<ID3D11RasterizerState, D3D11_RASTERIZER_DESC>;

class QueryImpl final : public Child<ID3D11Query> {
public:
    QueryImpl(DeviceImpl* device, const D3D11_QUERY_DESC& desc) : Child(device), desc(desc) {}
    ~QueryImpl() override;
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        return QueryAmong<ID3D11Query, ID3D11Asynchronous, ID3D11DeviceChild>(this, iid, object);
    }
    void GetDesc(D3D11_QUERY_DESC* out) override { *out = desc; }
    UINT GetDataSize() override { return sizeof(BOOL); }

    D3D11_QUERY_DESC desc;
    GLsync fence = nullptr;
};

D3D11_SAMPLER_DESC DefaultSamplerDesc();
D3D11_BLEND_DESC DefaultBlendDesc();
D3D11_DEPTH_STENCIL_DESC DefaultDepthStencilDesc();
D3D11_RASTERIZER_DESC DefaultRasterizerDesc();

} // namespace d3d11_detail
