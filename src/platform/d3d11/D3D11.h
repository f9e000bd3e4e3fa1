#pragma once

#include "Dxgi.h"

// The Direct3D 11 interfaces that the renderer draws through, carried out over OpenGL 4.5 (see D3D11Device.cpp).
// Each device owns one OpenGL context on a thread of its own, and every call is carried over to that thread, so a
// device may be used from any thread; the immediate context, as on Windows, by one thread at a time.
// Rows are stored top first, as the interfaces promise: texture row 0, viewport y 0 and SV_POSITION y 0 are the top.

constexpr UINT D3D11_SDK_VERSION = 7;

enum D3D_DRIVER_TYPE : UINT {
    D3D_DRIVER_TYPE_UNKNOWN = 0,
    D3D_DRIVER_TYPE_HARDWARE = 1,
    D3D_DRIVER_TYPE_REFERENCE = 2,
    D3D_DRIVER_TYPE_NULL = 3,
    D3D_DRIVER_TYPE_SOFTWARE = 4,
    D3D_DRIVER_TYPE_WARP = 5,
};

enum D3D_FEATURE_LEVEL : UINT {
    D3D_FEATURE_LEVEL_9_1 = 0x9100,
    D3D_FEATURE_LEVEL_9_3 = 0x9300,
    D3D_FEATURE_LEVEL_10_0 = 0xa000,
    D3D_FEATURE_LEVEL_10_1 = 0xa100,
    D3D_FEATURE_LEVEL_11_0 = 0xb000,
    D3D_FEATURE_LEVEL_11_1 = 0xb100,
    D3D_FEATURE_LEVEL_12_0 = 0xc000,
};

enum D3D11_CREATE_DEVICE_FLAG : UINT {
    D3D11_CREATE_DEVICE_SINGLETHREADED = 0x1,
    D3D11_CREATE_DEVICE_DEBUG = 0x2,
    D3D11_CREATE_DEVICE_BGRA_SUPPORT = 0x20,
    /// Hardware video decoding and processing: not to be had over OpenGL, so a device asked for it is not made.
    D3D11_CREATE_DEVICE_VIDEO_SUPPORT = 0x800,
};

enum D3D11_USAGE : UINT {
    D3D11_USAGE_DEFAULT = 0,
    D3D11_USAGE_IMMUTABLE = 1,
    D3D11_USAGE_DYNAMIC = 2,
    D3D11_USAGE_STAGING = 3,
};

enum D3D11_BIND_FLAG : UINT {
    D3D11_BIND_VERTEX_BUFFER = 0x1,
    D3D11_BIND_INDEX_BUFFER = 0x2,
    D3D11_BIND_CONSTANT_BUFFER = 0x4,
    D3D11_BIND_SHADER_RESOURCE = 0x8,
    D3D11_BIND_STREAM_OUTPUT = 0x10,
    D3D11_BIND_RENDER_TARGET = 0x20,
    D3D11_BIND_DEPTH_STENCIL = 0x40,
    D3D11_BIND_UNORDERED_ACCESS = 0x80,
    D3D11_BIND_DECODER = 0x200,
    D3D11_BIND_VIDEO_ENCODER = 0x400,
};

enum D3D11_CPU_ACCESS_FLAG : UINT {
    D3D11_CPU_ACCESS_WRITE = 0x10000,
    D3D11_CPU_ACCESS_READ = 0x20000,
};

enum D3D11_RESOURCE_MISC_FLAG : UINT {
    D3D11_RESOURCE_MISC_GENERATE_MIPS = 0x1,
    D3D11_RESOURCE_MISC_SHARED = 0x2,
    D3D11_RESOURCE_MISC_TEXTURECUBE = 0x4,
    D3D11_RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS = 0x20,
    D3D11_RESOURCE_MISC_BUFFER_STRUCTURED = 0x40,
};

enum D3D11_MAP : UINT {
    D3D11_MAP_READ = 1,
    D3D11_MAP_WRITE = 2,
    D3D11_MAP_READ_WRITE = 3,
    D3D11_MAP_WRITE_DISCARD = 4,
    D3D11_MAP_WRITE_NO_OVERWRITE = 5,
};

enum D3D11_RESOURCE_DIMENSION : UINT {
    D3D11_RESOURCE_DIMENSION_UNKNOWN = 0,
    D3D11_RESOURCE_DIMENSION_BUFFER = 1,
    D3D11_RESOURCE_DIMENSION_TEXTURE1D = 2,
    D3D11_RESOURCE_DIMENSION_TEXTURE2D = 3,
    D3D11_RESOURCE_DIMENSION_TEXTURE3D = 4,
};

enum D3D11_SRV_DIMENSION : UINT {
    D3D11_SRV_DIMENSION_UNKNOWN = 0,
    D3D11_SRV_DIMENSION_BUFFER = 1,
    D3D11_SRV_DIMENSION_TEXTURE2D = 4,
    D3D11_SRV_DIMENSION_TEXTURE2DARRAY = 5,
    D3D11_SRV_DIMENSION_TEXTURE3D = 8,
    D3D11_SRV_DIMENSION_BUFFEREX = 11,
};

enum D3D11_RTV_DIMENSION : UINT {
    D3D11_RTV_DIMENSION_UNKNOWN = 0,
    D3D11_RTV_DIMENSION_TEXTURE2D = 4,
    D3D11_RTV_DIMENSION_TEXTURE2DARRAY = 5,
};

enum D3D11_DSV_DIMENSION : UINT {
    D3D11_DSV_DIMENSION_UNKNOWN = 0,
    D3D11_DSV_DIMENSION_TEXTURE2D = 3,
};

enum D3D11_UAV_DIMENSION : UINT {
    D3D11_UAV_DIMENSION_UNKNOWN = 0,
    D3D11_UAV_DIMENSION_BUFFER = 1,
};

enum D3D11_INPUT_CLASSIFICATION : UINT {
    D3D11_INPUT_PER_VERTEX_DATA = 0,
    D3D11_INPUT_PER_INSTANCE_DATA = 1,
};
constexpr UINT D3D11_APPEND_ALIGNED_ELEMENT = 0xffffffff;

enum D3D11_PRIMITIVE_TOPOLOGY : UINT {
    D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED = 0,
    D3D11_PRIMITIVE_TOPOLOGY_POINTLIST = 1,
    D3D11_PRIMITIVE_TOPOLOGY_LINELIST = 2,
    D3D11_PRIMITIVE_TOPOLOGY_LINESTRIP = 3,
    D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST = 4,
    D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP = 5,
};
using D3D_PRIMITIVE_TOPOLOGY = D3D11_PRIMITIVE_TOPOLOGY;
constexpr D3D11_PRIMITIVE_TOPOLOGY D3D_PRIMITIVE_TOPOLOGY_LINELIST = D3D11_PRIMITIVE_TOPOLOGY_LINELIST;
constexpr D3D11_PRIMITIVE_TOPOLOGY D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST = D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST;
constexpr D3D11_PRIMITIVE_TOPOLOGY D3D_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP = D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP;

enum D3D11_FILTER : UINT {
    D3D11_FILTER_MIN_MAG_MIP_POINT = 0,
    D3D11_FILTER_MIN_MAG_LINEAR_MIP_POINT = 0x14,
    D3D11_FILTER_MIN_MAG_MIP_LINEAR = 0x15,
};

enum D3D11_TEXTURE_ADDRESS_MODE : UINT {
    D3D11_TEXTURE_ADDRESS_WRAP = 1,
    D3D11_TEXTURE_ADDRESS_MIRROR = 2,
    D3D11_TEXTURE_ADDRESS_CLAMP = 3,
    D3D11_TEXTURE_ADDRESS_BORDER = 4,
};

enum D3D11_COMPARISON_FUNC : UINT {
    D3D11_COMPARISON_NEVER = 1,
    D3D11_COMPARISON_LESS = 2,
    D3D11_COMPARISON_EQUAL = 3,
    D3D11_COMPARISON_LESS_EQUAL = 4,
    D3D11_COMPARISON_GREATER = 5,
    D3D11_COMPARISON_NOT_EQUAL = 6,
    D3D11_COMPARISON_GREATER_EQUAL = 7,
    D3D11_COMPARISON_ALWAYS = 8,
};

enum D3D11_BLEND : UINT {
    D3D11_BLEND_ZERO = 1,
    D3D11_BLEND_ONE = 2,
    D3D11_BLEND_SRC_COLOR = 3,
    D3D11_BLEND_INV_SRC_COLOR = 4,
    D3D11_BLEND_SRC_ALPHA = 5,
    D3D11_BLEND_INV_SRC_ALPHA = 6,
    D3D11_BLEND_DEST_ALPHA = 7,
    D3D11_BLEND_INV_DEST_ALPHA = 8,
    D3D11_BLEND_DEST_COLOR = 9,
    D3D11_BLEND_INV_DEST_COLOR = 10,
    D3D11_BLEND_BLEND_FACTOR = 14,
    D3D11_BLEND_INV_BLEND_FACTOR = 15,
};

enum D3D11_BLEND_OP : UINT {
    D3D11_BLEND_OP_ADD = 1,
    D3D11_BLEND_OP_SUBTRACT = 2,
    D3D11_BLEND_OP_REV_SUBTRACT = 3,
    D3D11_BLEND_OP_MIN = 4,
    D3D11_BLEND_OP_MAX = 5,
};

enum D3D11_COLOR_WRITE_ENABLE : UINT8 {
    D3D11_COLOR_WRITE_ENABLE_RED = 1,
    D3D11_COLOR_WRITE_ENABLE_GREEN = 2,
    D3D11_COLOR_WRITE_ENABLE_BLUE = 4,
    D3D11_COLOR_WRITE_ENABLE_ALPHA = 8,
    D3D11_COLOR_WRITE_ENABLE_ALL = 15,
};

enum D3D11_DEPTH_WRITE_MASK : UINT { D3D11_DEPTH_WRITE_MASK_ZERO = 0, D3D11_DEPTH_WRITE_MASK_ALL = 1 };

enum D3D11_STENCIL_OP : UINT {
    D3D11_STENCIL_OP_KEEP = 1,
    D3D11_STENCIL_OP_ZERO = 2,
    D3D11_STENCIL_OP_REPLACE = 3,
    D3D11_STENCIL_OP_INCR_SAT = 4,
    D3D11_STENCIL_OP_DECR_SAT = 5,
    D3D11_STENCIL_OP_INVERT = 6,
    D3D11_STENCIL_OP_INCR = 7,
    D3D11_STENCIL_OP_DECR = 8,
};

enum D3D11_FILL_MODE : UINT { D3D11_FILL_WIREFRAME = 2, D3D11_FILL_SOLID = 3 };
enum D3D11_CULL_MODE : UINT { D3D11_CULL_NONE = 1, D3D11_CULL_FRONT = 2, D3D11_CULL_BACK = 3 };

enum D3D11_CLEAR_FLAG : UINT { D3D11_CLEAR_DEPTH = 1, D3D11_CLEAR_STENCIL = 2 };

enum D3D11_QUERY : UINT { D3D11_QUERY_EVENT = 0 };

constexpr UINT D3D11_DEFAULT_STENCIL_READ_MASK = 0xff;
constexpr UINT D3D11_DEFAULT_STENCIL_WRITE_MASK = 0xff;
/// Slots of each shader stage; the layer keeps to these counts.
constexpr UINT D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT = 14;
constexpr UINT D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT = 16;
constexpr UINT D3D11_COMMONSHADER_SAMPLER_SLOT_COUNT = 16;
constexpr UINT D3D11_PS_CS_UAV_REGISTER_COUNT = 8;
constexpr UINT D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT = 8;
constexpr UINT D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT = 16;
constexpr UINT D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE = 16;
using D3D11_RECT = RECT;

struct D3D11_BUFFER_DESC {
    UINT ByteWidth;
    D3D11_USAGE Usage;
    UINT BindFlags;
    UINT CPUAccessFlags;
    UINT MiscFlags;
    UINT StructureByteStride;
};

struct D3D11_TEXTURE2D_DESC {
    UINT Width;
    UINT Height;
    UINT MipLevels;
    UINT ArraySize;
    DXGI_FORMAT Format;
    DXGI_SAMPLE_DESC SampleDesc;
    D3D11_USAGE Usage;
    UINT BindFlags;
    UINT CPUAccessFlags;
    UINT MiscFlags;
};

struct D3D11_TEXTURE3D_DESC {
    UINT Width;
    UINT Height;
    UINT Depth;
    UINT MipLevels;
    DXGI_FORMAT Format;
    D3D11_USAGE Usage;
    UINT BindFlags;
    UINT CPUAccessFlags;
    UINT MiscFlags;
};

struct D3D11_SUBRESOURCE_DATA {
    const void* pSysMem;
    UINT SysMemPitch;
    UINT SysMemSlicePitch;
};

struct D3D11_MAPPED_SUBRESOURCE {
    void* pData;
    UINT RowPitch;
    UINT DepthPitch;
};

struct D3D11_BOX {
    UINT left;
    UINT top;
    UINT front;
    UINT right;
    UINT bottom;
    UINT back;
};

struct D3D11_BUFFER_SRV {
    UINT FirstElement;
    UINT NumElements;
};
struct D3D11_BUFFEREX_SRV {
    UINT FirstElement;
    UINT NumElements;
    UINT Flags;
};
struct D3D11_TEX2D_SRV {
    UINT MostDetailedMip;
    UINT MipLevels;
};
struct D3D11_TEX2D_ARRAY_SRV {
    UINT MostDetailedMip;
    UINT MipLevels;
    UINT FirstArraySlice;
    UINT ArraySize;
};
struct D3D11_TEX3D_SRV {
    UINT MostDetailedMip;
    UINT MipLevels;
};

struct D3D11_SHADER_RESOURCE_VIEW_DESC {
    DXGI_FORMAT Format;
    D3D11_SRV_DIMENSION ViewDimension;
    union {
        D3D11_BUFFER_SRV Buffer;
        D3D11_TEX2D_SRV Texture2D;
        D3D11_TEX2D_ARRAY_SRV Texture2DArray;
        D3D11_TEX3D_SRV Texture3D;
        D3D11_BUFFEREX_SRV BufferEx;
    };
};

struct D3D11_TEX2D_RTV {
    UINT MipSlice;
};
struct D3D11_RENDER_TARGET_VIEW_DESC {
    DXGI_FORMAT Format;
    D3D11_RTV_DIMENSION ViewDimension;
    union {
        D3D11_TEX2D_RTV Texture2D;
    };
};

struct D3D11_TEX2D_DSV {
    UINT MipSlice;
};
struct D3D11_DEPTH_STENCIL_VIEW_DESC {
    DXGI_FORMAT Format;
    D3D11_DSV_DIMENSION ViewDimension;
    UINT Flags;
    union {
        D3D11_TEX2D_DSV Texture2D;
    };
};

struct D3D11_BUFFER_UAV {
    UINT FirstElement;
    UINT NumElements;
    UINT Flags;
};
struct D3D11_UNORDERED_ACCESS_VIEW_DESC {
    DXGI_FORMAT Format;
    D3D11_UAV_DIMENSION ViewDimension;
    union {
        D3D11_BUFFER_UAV Buffer;
    };
};

struct D3D11_INPUT_ELEMENT_DESC {
    LPCSTR SemanticName;
    UINT SemanticIndex;
    DXGI_FORMAT Format;
    UINT InputSlot;
    UINT AlignedByteOffset;
    D3D11_INPUT_CLASSIFICATION InputSlotClass;
    UINT InstanceDataStepRate;
};

struct D3D11_SAMPLER_DESC {
    D3D11_FILTER Filter;
    D3D11_TEXTURE_ADDRESS_MODE AddressU;
    D3D11_TEXTURE_ADDRESS_MODE AddressV;
    D3D11_TEXTURE_ADDRESS_MODE AddressW;
    FLOAT MipLODBias;
    UINT MaxAnisotropy;
    D3D11_COMPARISON_FUNC ComparisonFunc;
    FLOAT BorderColor[4];
    FLOAT MinLOD;
    FLOAT MaxLOD;
};

struct D3D11_RENDER_TARGET_BLEND_DESC {
    BOOL BlendEnable;
    D3D11_BLEND SrcBlend;
    D3D11_BLEND DestBlend;
    D3D11_BLEND_OP BlendOp;
    D3D11_BLEND SrcBlendAlpha;
    D3D11_BLEND DestBlendAlpha;
    D3D11_BLEND_OP BlendOpAlpha;
    UINT8 RenderTargetWriteMask;
};

struct D3D11_BLEND_DESC {
    BOOL AlphaToCoverageEnable;
    BOOL IndependentBlendEnable;
    D3D11_RENDER_TARGET_BLEND_DESC RenderTarget[8];
};

struct D3D11_DEPTH_STENCILOP_DESC {
    D3D11_STENCIL_OP StencilFailOp;
    D3D11_STENCIL_OP StencilDepthFailOp;
    D3D11_STENCIL_OP StencilPassOp;
    D3D11_COMPARISON_FUNC StencilFunc;
};

struct D3D11_DEPTH_STENCIL_DESC {
    BOOL DepthEnable;
    D3D11_DEPTH_WRITE_MASK DepthWriteMask;
    D3D11_COMPARISON_FUNC DepthFunc;
    BOOL StencilEnable;
    UINT8 StencilReadMask;
    UINT8 StencilWriteMask;
    D3D11_DEPTH_STENCILOP_DESC FrontFace;
    D3D11_DEPTH_STENCILOP_DESC BackFace;
};

struct D3D11_RASTERIZER_DESC {
    D3D11_FILL_MODE FillMode;
    D3D11_CULL_MODE CullMode;
    BOOL FrontCounterClockwise;
    INT DepthBias;
    FLOAT DepthBiasClamp;
    FLOAT SlopeScaledDepthBias;
    BOOL DepthClipEnable;
    BOOL ScissorEnable;
    BOOL MultisampleEnable;
    BOOL AntialiasedLineEnable;
};

struct D3D11_VIEWPORT {
    FLOAT TopLeftX;
    FLOAT TopLeftY;
    FLOAT Width;
    FLOAT Height;
    FLOAT MinDepth;
    FLOAT MaxDepth;
};

struct D3D11_QUERY_DESC {
    D3D11_QUERY Query;
    UINT MiscFlags;
};

class ID3D11Device;
class ID3D11ClassLinkage;

class ID3D11DeviceChild : public IUnknown {
public:
    VELDRA_INTERFACE_ID(20);
    /// Adds a reference to the device for the caller.
    virtual void GetDevice(ID3D11Device** device) = 0;
};

class ID3D11Resource : public ID3D11DeviceChild {
public:
    VELDRA_INTERFACE_ID(21);
    virtual void GetType(D3D11_RESOURCE_DIMENSION* dimension) = 0;
};

class ID3D11Buffer : public ID3D11Resource {
public:
    VELDRA_INTERFACE_ID(22);
    virtual void GetDesc(D3D11_BUFFER_DESC* desc) = 0;
};

class ID3D11Texture2D : public ID3D11Resource {
public:
    VELDRA_INTERFACE_ID(23);
    virtual void GetDesc(D3D11_TEXTURE2D_DESC* desc) = 0;
};

class ID3D11Texture3D : public ID3D11Resource {
public:
    VELDRA_INTERFACE_ID(24);
    virtual void GetDesc(D3D11_TEXTURE3D_DESC* desc) = 0;
};

class ID3D11View : public ID3D11DeviceChild {
public:
    VELDRA_INTERFACE_ID(25);
    /// Adds a reference to the viewed resource for the caller.
    virtual void GetResource(ID3D11Resource** resource) = 0;
};

class ID3D11ShaderResourceView : public ID3D11View {
public:
    VELDRA_INTERFACE_ID(26);
    virtual void GetDesc(D3D11_SHADER_RESOURCE_VIEW_DESC* desc) = 0;
};

class ID3D11RenderTargetView : public ID3D11View {
public:
    VELDRA_INTERFACE_ID(27);
    virtual void GetDesc(D3D11_RENDER_TARGET_VIEW_DESC* desc) = 0;
};

class ID3D11DepthStencilView : public ID3D11View {
public:
    VELDRA_INTERFACE_ID(28);
    virtual void GetDesc(D3D11_DEPTH_STENCIL_VIEW_DESC* desc) = 0;
};

class ID3D11UnorderedAccessView : public ID3D11View {
public:
    VELDRA_INTERFACE_ID(29);
    virtual void GetDesc(D3D11_UNORDERED_ACCESS_VIEW_DESC* desc) = 0;
};

class ID3D11VertexShader : public ID3D11DeviceChild {
public:
    VELDRA_INTERFACE_ID(30);
};

class ID3D11PixelShader : public ID3D11DeviceChild {
public:
    VELDRA_INTERFACE_ID(31);
};

class ID3D11ComputeShader : public ID3D11DeviceChild {
public:
    VELDRA_INTERFACE_ID(32);
};

class ID3D11InputLayout : public ID3D11DeviceChild {
public:
    VELDRA_INTERFACE_ID(33);
};

class ID3D11SamplerState : public ID3D11DeviceChild {
public:
    VELDRA_INTERFACE_ID(34);
    virtual void GetDesc(D3D11_SAMPLER_DESC* desc) = 0;
};

class ID3D11BlendState : public ID3D11DeviceChild {
public:
    VELDRA_INTERFACE_ID(35);
    virtual void GetDesc(D3D11_BLEND_DESC* desc) = 0;
};

class ID3D11DepthStencilState : public ID3D11DeviceChild {
public:
    VELDRA_INTERFACE_ID(36);
    virtual void GetDesc(D3D11_DEPTH_STENCIL_DESC* desc) = 0;
};

class ID3D11RasterizerState : public ID3D11DeviceChild {
public:
    VELDRA_INTERFACE_ID(37);
    virtual void GetDesc(D3D11_RASTERIZER_DESC* desc) = 0;
};

class ID3D11Asynchronous : public ID3D11DeviceChild {
public:
    VELDRA_INTERFACE_ID(38);
    virtual UINT GetDataSize() = 0;
};

/// An event query: done once the work issued before its End has finished.
class ID3D11Query : public ID3D11Asynchronous {
public:
    VELDRA_INTERFACE_ID(39);
    virtual void GetDesc(D3D11_QUERY_DESC* desc) = 0;
};

/// Shader class linkage is not offered; the parameter is accepted as null only.
class ID3D11ClassLinkage : public ID3D11DeviceChild {
public:
    VELDRA_INTERFACE_ID(40);
};

class ID3D11DeviceContext : public ID3D11DeviceChild {
public:
    VELDRA_INTERFACE_ID(41);

    virtual void IASetInputLayout(ID3D11InputLayout* layout) = 0;
    virtual void IASetVertexBuffers(UINT startSlot, UINT count, ID3D11Buffer* const* buffers, const UINT* strides,
                                    const UINT* offsets) = 0;
    virtual void IASetIndexBuffer(ID3D11Buffer* buffer, DXGI_FORMAT format, UINT offset) = 0;
    virtual void IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY topology) = 0;

    virtual void VSSetShader(ID3D11VertexShader* shader, ID3D11ClassLinkage* const* instances, UINT count) = 0;
    virtual void VSSetConstantBuffers(UINT startSlot, UINT count, ID3D11Buffer* const* buffers) = 0;
    virtual void VSSetShaderResources(UINT startSlot, UINT count, ID3D11ShaderResourceView* const* views) = 0;
    virtual void VSSetSamplers(UINT startSlot, UINT count, ID3D11SamplerState* const* samplers) = 0;

    virtual void PSSetShader(ID3D11PixelShader* shader, ID3D11ClassLinkage* const* instances, UINT count) = 0;
    virtual void PSSetConstantBuffers(UINT startSlot, UINT count, ID3D11Buffer* const* buffers) = 0;
    virtual void PSSetShaderResources(UINT startSlot, UINT count, ID3D11ShaderResourceView* const* views) = 0;
    virtual void PSSetSamplers(UINT startSlot, UINT count, ID3D11SamplerState* const* samplers) = 0;

    virtual void CSSetShader(ID3D11ComputeShader* shader, ID3D11ClassLinkage* const* instances, UINT count) = 0;
    virtual void CSSetConstantBuffers(UINT startSlot, UINT count, ID3D11Buffer* const* buffers) = 0;
    virtual void CSSetShaderResources(UINT startSlot, UINT count, ID3D11ShaderResourceView* const* views) = 0;
    virtual void CSSetSamplers(UINT startSlot, UINT count, ID3D11SamplerState* const* samplers) = 0;
    virtual void CSSetUnorderedAccessViews(UINT startSlot, UINT count, ID3D11UnorderedAccessView* const* views,
                                           const UINT* initialCounts) = 0;

    virtual void RSSetState(ID3D11RasterizerState* state) = 0;
    virtual void RSSetViewports(UINT count, const D3D11_VIEWPORT* viewports) = 0;
    /// Rectangles of the target's pixels, top left first, one for each viewport; those not given are empty. Only a
    /// rasterizer state with ScissorEnable holds draws to them; clears and copies never are.
    virtual void RSSetScissorRects(UINT count, const D3D11_RECT* rects) = 0;

    virtual void OMSetRenderTargets(UINT count, ID3D11RenderTargetView* const* views,
                                    ID3D11DepthStencilView* depthStencil) = 0;
    /// A null factor stands for (1, 1, 1, 1).
    virtual void OMSetBlendState(ID3D11BlendState* state, const FLOAT blendFactor[4], UINT sampleMask) = 0;
    virtual void OMSetDepthStencilState(ID3D11DepthStencilState* state, UINT stencilRef) = 0;

    // What the setters above bound; each interface handed out carries a reference for the caller.
    virtual void IAGetInputLayout(ID3D11InputLayout** layout) = 0;
    virtual void IAGetVertexBuffers(UINT startSlot, UINT count, ID3D11Buffer** buffers, UINT* strides,
                                    UINT* offsets) = 0;
    virtual void IAGetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY* topology) = 0;
    /// No class instances are ever bound: `count`, when given, becomes 0.
    virtual void VSGetShader(ID3D11VertexShader** shader, ID3D11ClassLinkage** instances, UINT* count) = 0;
    virtual void PSGetShader(ID3D11PixelShader** shader, ID3D11ClassLinkage** instances, UINT* count) = 0;
    virtual void PSGetShaderResources(UINT startSlot, UINT count, ID3D11ShaderResourceView** views) = 0;
    virtual void PSGetSamplers(UINT startSlot, UINT count, ID3D11SamplerState** samplers) = 0;
    virtual void RSGetState(ID3D11RasterizerState** state) = 0;
    /// With null viewports, `count` becomes the number bound.
    virtual void RSGetViewports(UINT* count, D3D11_VIEWPORT* viewports) = 0;
    /// With null rectangles, `count` becomes the number set.
    virtual void RSGetScissorRects(UINT* count, D3D11_RECT* rects) = 0;
    virtual void OMGetRenderTargets(UINT count, ID3D11RenderTargetView** views,
                                    ID3D11DepthStencilView** depthStencil) = 0;
    virtual void OMGetBlendState(ID3D11BlendState** state, FLOAT blendFactor[4], UINT* sampleMask) = 0;
    virtual void OMGetDepthStencilState(ID3D11DepthStencilState** state, UINT* stencilRef) = 0;

    virtual void ClearRenderTargetView(ID3D11RenderTargetView* view, const FLOAT color[4]) = 0;
    virtual void ClearDepthStencilView(ID3D11DepthStencilView* view, UINT clearFlags, FLOAT depth, UINT8 stencil) = 0;

    virtual void Draw(UINT vertexCount, UINT startVertex) = 0;
    virtual void DrawIndexed(UINT indexCount, UINT startIndex, INT baseVertex) = 0;
    /// Writes of the shader are seen by every later draw, copy and map.
    virtual void Dispatch(UINT groupsX, UINT groupsY, UINT groupsZ) = 0;

    /// WRITE_DISCARD on dynamic resources; READ, WRITE and READ_WRITE on staging ones. E_INVALIDARG otherwise.
    virtual HRESULT Map(ID3D11Resource* resource, UINT subresource, D3D11_MAP type, UINT flags,
                        D3D11_MAPPED_SUBRESOURCE* mapped) = 0;
    virtual void Unmap(ID3D11Resource* resource, UINT subresource) = 0;
    /// For a buffer the box's left and right are a byte range; a null box is the whole resource.
    virtual void UpdateSubresource(ID3D11Resource* resource, UINT subresource, const D3D11_BOX* box, const void* data,
                                   UINT rowPitch, UINT depthPitch) = 0;
    virtual void CopyResource(ID3D11Resource* destination, ID3D11Resource* source) = 0;
    virtual void CopySubresourceRegion(ID3D11Resource* destination, UINT destinationSubresource, UINT x, UINT y, UINT z,
                                       ID3D11Resource* source, UINT sourceSubresource, const D3D11_BOX* box) = 0;

    virtual void End(ID3D11Asynchronous* query) = 0;
    /// S_OK with TRUE written once the work before End is done, S_FALSE before.
    virtual HRESULT GetData(ID3D11Asynchronous* query, void* data, UINT size, UINT flags) = 0;

    /// Unbinds everything and restores the default states.
    virtual void ClearState() = 0;
    virtual void Flush() = 0;
};

class ID3D11Device : public IUnknown {
public:
    VELDRA_INTERFACE_ID(42);

    virtual HRESULT CreateBuffer(const D3D11_BUFFER_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData,
                                 ID3D11Buffer** buffer) = 0;
    /// RGBA8, BGRA8, R8, R8G8, R16, R16G16, R32 float and D24S8, one mip level and one sample.
    virtual HRESULT CreateTexture2D(const D3D11_TEXTURE2D_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData,
                                    ID3D11Texture2D** texture) = 0;
    virtual HRESULT CreateTexture3D(const D3D11_TEXTURE3D_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData,
                                    ID3D11Texture3D** texture) = 0;
    /// A null description views the whole resource in its own format.
    virtual HRESULT CreateShaderResourceView(ID3D11Resource* resource, const D3D11_SHADER_RESOURCE_VIEW_DESC* desc,
                                             ID3D11ShaderResourceView** view) = 0;
    virtual HRESULT CreateRenderTargetView(ID3D11Resource* resource, const D3D11_RENDER_TARGET_VIEW_DESC* desc,
                                           ID3D11RenderTargetView** view) = 0;
    virtual HRESULT CreateDepthStencilView(ID3D11Resource* resource, const D3D11_DEPTH_STENCIL_VIEW_DESC* desc,
                                           ID3D11DepthStencilView** view) = 0;
    /// Structured buffers only.
    virtual HRESULT CreateUnorderedAccessView(ID3D11Resource* resource, const D3D11_UNORDERED_ACCESS_VIEW_DESC* desc,
                                              ID3D11UnorderedAccessView** view) = 0;
    /// `bytecode` is what D3DCompile gave for the stage.
    virtual HRESULT CreateVertexShader(const void* bytecode, SIZE_T length, ID3D11ClassLinkage* linkage,
                                       ID3D11VertexShader** shader) = 0;
    virtual HRESULT CreatePixelShader(const void* bytecode, SIZE_T length, ID3D11ClassLinkage* linkage,
                                      ID3D11PixelShader** shader) = 0;
    virtual HRESULT CreateComputeShader(const void* bytecode, SIZE_T length, ID3D11ClassLinkage* linkage,
                                        ID3D11ComputeShader** shader) = 0;
    /// Each element is matched with the vertex shader's input of the same semantic name and index.
    virtual HRESULT CreateInputLayout(const D3D11_INPUT_ELEMENT_DESC* elements, UINT count, const void* bytecode,
                                      SIZE_T length, ID3D11InputLayout** layout) = 0;
    virtual HRESULT CreateSamplerState(const D3D11_SAMPLER_DESC* desc, ID3D11SamplerState** state) = 0;
    virtual HRESULT CreateBlendState(const D3D11_BLEND_DESC* desc, ID3D11BlendState** state) = 0;
    virtual HRESULT CreateDepthStencilState(const D3D11_DEPTH_STENCIL_DESC* desc, ID3D11DepthStencilState** state) = 0;
    virtual HRESULT CreateRasterizerState(const D3D11_RASTERIZER_DESC* desc, ID3D11RasterizerState** state) = 0;
    /// Event queries only.
    virtual HRESULT CreateQuery(const D3D11_QUERY_DESC* desc, ID3D11Query** query) = 0;

    virtual void GetImmediateContext(ID3D11DeviceContext** context) = 0;
    virtual D3D_FEATURE_LEVEL GetFeatureLevel() = 0;
};

/// Guards the immediate context for callers on several threads. Calls are carried to the device's thread one at a
/// time whatever the setting, so the switch is only remembered; Enter and Leave take a lock of the device's own.
class ID3D11Multithread : public IUnknown {
public:
    VELDRA_INTERFACE_ID(43);
    virtual void Enter() = 0;
    virtual void Leave() = 0;
    /// Returns the setting before the call.
    virtual BOOL SetMultithreadProtected(BOOL protect) = 0;
    virtual BOOL GetMultithreadProtected() = 0;
};

/// The same switch under its older name.
class ID3D10Multithread : public IUnknown {
public:
    VELDRA_INTERFACE_ID(44);
    virtual void Enter() = 0;
    virtual void Leave() = 0;
    virtual BOOL SetMultithreadProtected(BOOL protect) = 0;
    virtual BOOL GetMultithreadProtected() = 0;
};

/// Hardware video decoding and processing. No device of this layer answers to these: QueryInterface gives
/// E_NOINTERFACE, and callers take their software roads.
class ID3D11VideoDevice : public IUnknown {
public:
    VELDRA_INTERFACE_ID(45);
};
class ID3D11VideoContext : public ID3D11DeviceChild {
public:
    VELDRA_INTERFACE_ID(46);
};
class ID3D11VideoContext1 : public ID3D11VideoContext {
public:
    VELDRA_INTERFACE_ID(47);
};

/// Makes a device and its immediate context. The adapter must be null or the factory's adapter 0; the driver type
/// HARDWARE (or UNKNOWN with an adapter). Fails with DXGI_ERROR_UNSUPPORTED when asked for video support, for none of
/// the feature levels 11_1 to 10_0, or when the OpenGL driver lacks version 4.5.
HRESULT D3D11CreateDevice(IDXGIAdapter* adapter, D3D_DRIVER_TYPE driverType, HMODULE software, UINT flags,
                          const D3D_FEATURE_LEVEL* featureLevels, UINT featureLevelCount, UINT sdkVersion,
                          ID3D11Device** device, D3D_FEATURE_LEVEL* featureLevel, ID3D11DeviceContext** context);
