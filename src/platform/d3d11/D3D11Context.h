/*
 * Holds the Direct3D 11 pipeline state of a device and declares the context through which callers
 * set and use it. The vertex, pixel and compute stages share one bindings type, and their bindings
 * sit beside the fixed-function settings in a single struct, which the context keeps as a member.
 * The private apply methods receive a state as an argument and turn it into OpenGL state, so
 * setters on the caller's side and drawing on the device's side need not share that member.
 */
#pragma once

#include "D3D11Objects.h"

#include <mutex>

namespace d3d11_detail {

/// What one shader stage has bound.
struct StageBindings {
    // The index is the Direct3D slot number, and an empty ComPtr is an unbound slot. Each ComPtr
    // owns a reference, so a bound object outlives the caller's own release of it, and copying the
    // struct adds a reference to every bound object until the copy goes.
    std::array<ComPtr<ID3D11Buffer>, D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT> constants;
    std::array<ComPtr<ID3D11ShaderResourceView>, D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT> views;
    std::array<ComPtr<ID3D11SamplerState>, D3D11_COMMONSHADER_SAMPLER_SLOT_COUNT> samplers;
};

/// The pipeline as the caller set it. The setters only write it, on the caller's thread; draws, clears, copies and
/// maps carry it to the device's thread, which turns it into OpenGL state.
struct PipelineState {
    ComPtr<ID3D11InputLayout> inputLayout;
    std::array<ComPtr<ID3D11Buffer>, D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT> vertexBuffers;
    // Entry i of strides and offsets belongs to entry i of vertexBuffers. The braces zero both
    // arrays; without them a std::array of integers would start with indeterminate values, while
    // the ComPtr arrays start empty by themselves.
    std::array<UINT, D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT> strides{};
    std::array<UINT, D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT> offsets{};
    ComPtr<ID3D11Buffer> indexBuffer;
    DXGI_FORMAT indexFormat = DXGI_FORMAT_UNKNOWN;
    UINT indexOffset = 0;
    D3D11_PRIMITIVE_TOPOLOGY topology = D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED;

    ComPtr<ID3D11VertexShader> vertexShader;
    ComPtr<ID3D11PixelShader> pixelShader;
    ComPtr<ID3D11ComputeShader> computeShader;
    StageBindings vertex;
    StageBindings pixel;
    StageBindings compute;
    std::array<ComPtr<ID3D11UnorderedAccessView>, D3D11_PS_CS_UAV_REGISTER_COUNT> accessViews;

    ComPtr<ID3D11RasterizerState> rasterizer;
    std::array<D3D11_VIEWPORT, D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE> viewports{};
    UINT viewportCount = 0;
    std::array<D3D11_RECT, D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE> scissors{};
    UINT scissorCount = 0;

    std::array<ComPtr<ID3D11RenderTargetView>, D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT> targets;
    ComPtr<ID3D11DepthStencilView> depthStencil;
    ComPtr<ID3D11BlendState> blend;
    // These starting values are the ones Direct3D 11 gives a cleared context: a blend factor of
    // one in all four channels and a sample mask with all 32 bits set, so that no sample is masked
    // out.
    std::array<FLOAT, 4> blendFactor{1, 1, 1, 1};
    UINT sampleMask = 0xffffffff;
    ComPtr<ID3D11DepthStencilState> depthStencilState;
    UINT stencilRef = 0;
};

/// The immediate context of a DeviceImpl, which it lives in and counts its references with. Used by one thread at a
/// time, as on Windows; Enter and Leave of its multithread interfaces give callers a lock to keep to that.
class ContextImpl final : public ID3D11DeviceContext, public ID3D11Multithread, public ID3D10Multithread {
public:
    // Runs while the DeviceImpl around it is still being constructed, so it may store the pointer
    // but must not call through it.
    explicit ContextImpl(DeviceImpl* device) : m_device(device) {}

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    void GetDevice(ID3D11Device** device) override;

    void IASetInputLayout(ID3D11InputLayout* layout) override;
    void IASetVertexBuffers(UINT startSlot, UINT count, ID3D11Buffer* const* buffers, const UINT* strides,
                            const UINT* offsets) override;
    void IASetIndexBuffer(ID3D11Buffer* buffer, DXGI_FORMAT format, UINT offset) override;
    void IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY topology) override;
    void VSSetShader(ID3D11VertexShader* shader, ID3D11ClassLinkage* const* instances, UINT count) override;
    void VSSetConstantBuffers(UINT startSlot, UINT count, ID3D11Buffer* const* buffers) override;
    void VSSetShaderResources(UINT startSlot, UINT count, ID3D11ShaderResourceView* const* views) override;
    void VSSetSamplers(UINT startSlot, UINT count, ID3D11SamplerState* const* samplers) override;
    void PSSetShader(ID3D11PixelShader* shader, ID3D11ClassLinkage* const* instances, UINT count) override;
    void PSSetConstantBuffers(UINT startSlot, UINT count, ID3D11Buffer* const* buffers) override;
    void PSSetShaderResources(UINT startSlot, UINT count, ID3D11ShaderResourceView* const* views) override;
    void PSSetSamplers(UINT startSlot, UINT count, ID3D11SamplerState* const* samplers) override;
    void CSSetShader(ID3D11ComputeShader* shader, ID3D11ClassLinkage* const* instances, UINT count) override;
    void CSSetConstantBuffers(UINT startSlot, UINT count, ID3D11Buffer* const* buffers) override;
    void CSSetShaderResources(UINT startSlot, UINT count, ID3D11ShaderResourceView* const* views) override;
    void CSSetSamplers(UINT startSlot, UINT count, ID3D11SamplerState* const* samplers) override;
    void CSSetUnorderedAccessViews(UINT startSlot, UINT count, ID3D11UnorderedAccessView* const* views,
                                   const UINT* initialCounts) override;
    void RSSetState(ID3D11RasterizerState* state) override;
    void RSSetViewports(UINT count, const D3D11_VIEWPORT* viewports) override;
    void RSSetScissorRects(UINT count, const D3D11_RECT* rects) override;
    void OMSetRenderTargets(UINT count, ID3D11RenderTargetView* const* views,
                            ID3D11DepthStencilView* depthStencil) override;
    void OMSetBlendState(ID3D11BlendState* state, const FLOAT blendFactor[4], UINT sampleMask) override;
    void OMSetDepthStencilState(ID3D11DepthStencilState* state, UINT stencilRef) override;
    void IAGetInputLayout(ID3D11InputLayout** layout) override;
    void IAGetVertexBuffers(UINT startSlot, UINT count, ID3D11Buffer** buffers, UINT* strides, UINT* offsets) override;
    void IAGetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY* topology) override;
    void VSGetShader(ID3D11VertexShader** shader, ID3D11ClassLinkage** instances, UINT* count) override;
    void PSGetShader(ID3D11PixelShader** shader, ID3D11ClassLinkage** instances, UINT* count) override;
    void PSGetShaderResources(UINT startSlot, UINT count, ID3D11ShaderResourceView** views) override;
    void PSGetSamplers(UINT startSlot, UINT count, ID3D11SamplerState** samplers) override;
    void RSGetState(ID3D11RasterizerState** state) override;
    void RSGetViewports(UINT* count, D3D11_VIEWPORT* viewports) override;
    void RSGetScissorRects(UINT* count, D3D11_RECT* rects) override;
    void OMGetRenderTargets(UINT count, ID3D11RenderTargetView** views, ID3D11DepthStencilView** depthStencil) override;
    void OMGetBlendState(ID3D11BlendState** state, FLOAT blendFactor[4], UINT* sampleMask) override;
    void OMGetDepthStencilState(ID3D11DepthStencilState** state, UINT* stencilRef) override;
    void ClearRenderTargetView(ID3D11RenderTargetView* view, const FLOAT color[4]) override;
    void ClearDepthStencilView(ID3D11DepthStencilView* view, UINT clearFlags, FLOAT depth, UINT8 stencil) override;
    void Draw(UINT vertexCount, UINT startVertex) override;
    void DrawIndexed(UINT indexCount, UINT startIndex, INT baseVertex) override;
    void Dispatch(UINT groupsX, UINT groupsY, UINT groupsZ) override;
    HRESULT Map(ID3D11Resource* resource, UINT subresource, D3D11_MAP type, UINT flags,
                D3D11_MAPPED_SUBRESOURCE* mapped) override;
    void Unmap(ID3D11Resource* resource, UINT subresource) override;
    void UpdateSubresource(ID3D11Resource* resource, UINT subresource, const D3D11_BOX* box, const void* data,
                           UINT rowPitch, UINT depthPitch) override;
    void CopyResource(ID3D11Resource* destination, ID3D11Resource* source) override;
    void CopySubresourceRegion(ID3D11Resource* destination, UINT destinationSubresource, UINT x, UINT y, UINT z,
                               ID3D11Resource* source, UINT sourceSubresource, const D3D11_BOX* box) override;
    void End(ID3D11Asynchronous* query) override;
    HRESULT GetData(ID3D11Asynchronous* query, void* data, UINT size, UINT flags) override;
    void ClearState() override;
    void Flush() override;

    // The mutex is recursive, so a thread that is already inside may enter again. Each Enter needs
    // its own Leave, on the same thread.
    void Enter() override { m_lock.lock(); }
    void Leave() override { m_lock.unlock(); }
    // One override answers both multithread interfaces, as they declare the same signature. The
    // exchange stores the new setting and returns the previous one in a single atomic step. Enter
    // and Leave do not consult the flag.
    BOOL SetMultithreadProtected(BOOL protect) override { return m_protected.exchange(protect); }
    BOOL GetMultithreadProtected() override { return m_protected.load(); }

private:
    /// On the device's thread: the OpenGL state of a draw. False when the draw cannot happen.
    bool ApplyDraw(const PipelineState& state);
    // Like ApplyDraw, this works from the state passed in and not from m_state, which the caller's
    // thread may already be changing for the next draw.
    void ApplyStage(const PipelineState& state, const StageBindings& stage, const ShaderBytecode& code,
                    GLuint uniformBase);

    // A plain pointer without a reference: the context is a member of the device, so a counted
    // reference here would keep the device alive for good.
    DeviceImpl* m_device;
    // Its ComPtrs hold references to whatever is bound, and through those objects the device stays
    // alive. DeviceImpl::Release therefore clears this state when the last outside reference goes.
    PipelineState m_state;
    std::recursive_mutex m_lock;
    std::atomic<BOOL> m_protected{FALSE};
};

} // namespace d3d11_detail
