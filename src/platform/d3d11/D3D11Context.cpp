/*
 * Carries out the immediate context by remembering state and replaying it in OpenGL. The binding
 * calls only write to m_state on the caller's thread; Draw, DrawIndexed and Dispatch copy that
 * whole state into a job posted to the device's thread, where ApplyDraw and ApplyStage turn the
 * copy into GL calls. Clears, copies and uploads are posted likewise, and such a job holds
 * references to the objects it uses and its own copy of the caller's bytes. Map and GetData, which
 * need an answer, go through the device's Gl call and wait for it. Jobs share one GL context, so
 * each sets the state it depends on and puts pixel-store settings back to 0.
 */
#include "D3D11Context.h"

#include "D3D11Device.h"

#include <algorithm>
#include <cstring>

namespace d3d11_detail {
namespace {

// Backs the setters that take a start slot and a count. Slots outside the range keep what they
// held, slots past the end of the array are dropped, and a null `objects` unbinds the range: start
// 2, count 3 and a null array empties slots 2 to 4. Assigning to the ComPtr is what keeps a bound
// object alive after the caller releases it.
template <class Interface, std::size_t N>
void SetRange(std::array<ComPtr<Interface>, N>& slots, UINT start, UINT count, Interface* const* objects)
{
    for (UINT i = 0; i < count && start + i < N; ++i)
        slots[start + i] = objects ? objects[i] : nullptr;
}

/// The object behind an interface, when this device made it.
template <class Impl, class Interface>
Impl* Mine(const DeviceImpl* device, Interface* object)
{
    // The cast is unchecked, so Interface must be one that only Impl implements for objects
    // reaching this layer. A null object stays null.
    auto* impl = static_cast<Impl*>(object);
    // An object of another device gives null, which callers treat as nothing bound: its GL names
    // belong to another context and would name unrelated objects here.
    return impl && impl->Owner() == device ? impl : nullptr;
}

GLenum BlendOf(D3D11_BLEND blend)
{
    switch (blend) {
    case D3D11_BLEND_ZERO: return GL_ZERO;
    case D3D11_BLEND_ONE: return GL_ONE;
    case D3D11_BLEND_SRC_COLOR: return GL_SRC_COLOR;
    case D3D11_BLEND_INV_SRC_COLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3D11_BLEND_SRC_ALPHA: return GL_SRC_ALPHA;
    case D3D11_BLEND_INV_SRC_ALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3D11_BLEND_DEST_ALPHA: return GL_DST_ALPHA;
    case D3D11_BLEND_INV_DEST_ALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3D11_BLEND_DEST_COLOR: return GL_DST_COLOR;
    case D3D11_BLEND_INV_DEST_COLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3D11_BLEND_BLEND_FACTOR: return GL_CONSTANT_COLOR;
    case D3D11_BLEND_INV_BLEND_FACTOR: return GL_ONE_MINUS_CONSTANT_COLOR;
    }
    // Reached only by a number outside the enumeration, since the switch has no default and lists
    // each enumerator.
    return GL_ONE;
}

GLenum BlendOpOf(D3D11_BLEND_OP op)
{
    switch (op) {
    case D3D11_BLEND_OP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3D11_BLEND_OP_REV_SUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3D11_BLEND_OP_MIN: return GL_MIN;
    case D3D11_BLEND_OP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
    }
}

// D3D11_COMPARISON_ALWAYS and numbers outside the enumeration both end at the default, so an unset
// function lets everything pass.
GLenum CompareOf(D3D11_COMPARISON_FUNC func)
{
    switch (func) {
    case D3D11_COMPARISON_NEVER: return GL_NEVER;
    case D3D11_COMPARISON_LESS: return GL_LESS;
    case D3D11_COMPARISON_EQUAL: return GL_EQUAL;
    case D3D11_COMPARISON_LESS_EQUAL: return GL_LEQUAL;
    case D3D11_COMPARISON_GREATER: return GL_GREATER;
    case D3D11_COMPARISON_NOT_EQUAL: return GL_NOTEQUAL;
    case D3D11_COMPARISON_GREATER_EQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
    }
}

// The names cross over between the two interfaces: GL_INCR stops at the largest value, as INCR_SAT
// does, while plain INCR goes from 255 to 0 and needs GL_INCR_WRAP. The same holds for the
// decrements at 0. KEEP and unlisted numbers leave the stencil value alone.
GLenum StencilOpOf(D3D11_STENCIL_OP op)
{
    switch (op) {
    case D3D11_STENCIL_OP_ZERO: return GL_ZERO;
    case D3D11_STENCIL_OP_REPLACE: return GL_REPLACE;
    case D3D11_STENCIL_OP_INCR_SAT: return GL_INCR;
    case D3D11_STENCIL_OP_DECR_SAT: return GL_DECR;
    case D3D11_STENCIL_OP_INVERT: return GL_INVERT;
    case D3D11_STENCIL_OP_INCR: return GL_INCR_WRAP;
    case D3D11_STENCIL_OP_DECR: return GL_DECR_WRAP;
    default: return GL_KEEP;
    }
}

GLenum TopologyOf(D3D11_PRIMITIVE_TOPOLOGY topology)
{
    switch (topology) {
    case D3D11_PRIMITIVE_TOPOLOGY_POINTLIST: return GL_POINTS;
    case D3D11_PRIMITIVE_TOPOLOGY_LINELIST: return GL_LINES;
    case D3D11_PRIMITIVE_TOPOLOGY_LINESTRIP: return GL_LINE_STRIP;
    case D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST: return GL_TRIANGLES;
    case D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    default: return GL_NONE;
    }
}

// Sets blending and write masks of all eight colour outputs on each draw, so nothing left by an
// earlier draw or by a clear, which opens the mask of output 0, carries over.
void ApplyBlend(const D3D11_BLEND_DESC& desc, const std::array<FLOAT, 4>& factor)
{
    for (GLuint i = 0; i < D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT; ++i) {
        // Without independent blending entry 0 speaks for all eight outputs, and entries 1 to 7
        // are not read.
        const auto& target = desc.RenderTarget[desc.IndependentBlendEnable ? i : 0];
        if (target.BlendEnable) {
            glEnablei(GL_BLEND, i);
            glBlendFuncSeparatei(i, BlendOf(target.SrcBlend), BlendOf(target.DestBlend), BlendOf(target.SrcBlendAlpha),
                                 BlendOf(target.DestBlendAlpha));
            glBlendEquationSeparatei(i, BlendOpOf(target.BlendOp), BlendOpOf(target.BlendOpAlpha));
        } else {
            glDisablei(GL_BLEND, i);
        }
        // The write mask counts even when blending is off for the output. A mask of 7 (1 + 2 + 4)
        // writes red, green and blue and leaves the alpha in the target as it was.
        const UINT8 mask = target.RenderTargetWriteMask;
        glColorMaski(i, mask & D3D11_COLOR_WRITE_ENABLE_RED, mask & D3D11_COLOR_WRITE_ENABLE_GREEN,
                     mask & D3D11_COLOR_WRITE_ENABLE_BLUE, mask & D3D11_COLOR_WRITE_ENABLE_ALPHA);
    }
    // The one constant colour serves all outputs; it only matters where a BLEND_FACTOR or
    // INV_BLEND_FACTOR blend was chosen.
    glBlendColor(factor[0], factor[1], factor[2], factor[3]);
}

// Sets the depth and stencil tests for one draw. `hasDepth` tells whether a depth view of this
// device is bound; without one the depth test is off whatever the description asks.
void ApplyDepthStencil(const D3D11_DEPTH_STENCIL_DESC& desc, UINT reference, bool hasDepth)
{
    if (desc.DepthEnable && hasDepth) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(CompareOf(desc.DepthFunc));
        glDepthMask(desc.DepthWriteMask == D3D11_DEPTH_WRITE_MASK_ALL);
    } else {
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
    }
    // With the test disabled GL neither tests nor changes stencil values, so functions, operations
    // and masks may keep what an earlier draw set.
    if (!desc.StencilEnable) {
        glDisable(GL_STENCIL_TEST);
        return;
    }
    glEnable(GL_STENCIL_TEST);
    // Both faces share the reference and the two masks and differ only in function and operations.
    // GL takes the operations in the order stencil fail, depth fail, pass, the same order as the
    // fields.
    for (const auto& [face, ops] : {std::pair(GL_FRONT, desc.FrontFace), std::pair(GL_BACK, desc.BackFace)}) {
        glStencilFuncSeparate(face, CompareOf(ops.StencilFunc), static_cast<GLint>(reference), desc.StencilReadMask);
        glStencilOpSeparate(face, StencilOpOf(ops.StencilFailOp), StencilOpOf(ops.StencilDepthFailOp),
                            StencilOpOf(ops.StencilPassOp));
        glStencilMaskSeparate(face, desc.StencilWriteMask);
    }
}

void ApplyRasterizer(const D3D11_RASTERIZER_DESC& desc, const PipelineState& state)
{
    // Culling goes by the winding set with glFrontFace below: with FrontCounterClockwise unset,
    // clockwise triangles are the front, and CULL_BACK drops the counter-clockwise ones.
    if (desc.CullMode == D3D11_CULL_NONE) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(desc.CullMode == D3D11_CULL_FRONT ? GL_FRONT : GL_BACK);
    }
    // The upper-left origin keeps the winding as the screen shows it, as Windows counts it.
    glFrontFace(desc.FrontCounterClockwise ? GL_CCW : GL_CW);
    glPolygonMode(GL_FRONT_AND_BACK, desc.FillMode == D3D11_FILL_WIREFRAME ? GL_LINE : GL_FILL);
    // The two settings are opposites: GL clips at the near and far planes unless clamping is on,
    // so turning depth clipping off means turning GL_DEPTH_CLAMP on.
    if (desc.DepthClipEnable)
        glDisable(GL_DEPTH_CLAMP);
    else
        glEnable(GL_DEPTH_CLAMP);
    // This also undoes the glDisable of the clears, which turn the test off and leave it off for
    // the next draw to settle.
    if (!desc.ScissorEnable) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    // Window rows are memory rows under the upper-left clip control, so the rectangles need no turning over; a
    // viewport without a rectangle of its own culls everything, as on Windows.
    glEnable(GL_SCISSOR_TEST);
    for (GLuint i = 0; i < state.viewportCount; ++i) {
        // A default rectangle is all zeros and so has no area. A width is right minus left, 40 for
        // 10 to 50; a rectangle turned inside out is raised to 0, because GL rejects negative
        // sizes and would keep the previous rectangle.
        const D3D11_RECT rect = i < state.scissorCount ? state.scissors[i] : D3D11_RECT{};
        glScissorIndexed(i, rect.left, rect.top, std::max<GLsizei>(rect.right - rect.left, 0),
                         std::max<GLsizei>(rect.bottom - rect.top, 0));
    }
}

/// Whether a view reads a texture that is bound for writing; Windows unbinds such a view, so it reads nothing.
bool IsWritten(const PipelineState& state, GLuint texture)
{
    // Compares GL texture names rather than view objects, so a different view of the same texture
    // is caught too. The colour targets in the given state count for Dispatch as well, since it
    // hands over the same kind of state copy.
    return std::any_of(state.targets.begin(), state.targets.end(), [&](const ComPtr<ID3D11RenderTargetView>& view) {
        return view && static_cast<TargetViewImpl*>(view.Get())->texture == texture;
    });
}

// Gives a posted job its own copy of the caller's bytes, so the caller may reuse or free them as
// soon as the call returns. `size` must not run past what the caller supplied, hence the exact
// sums in UpdateSubresource.
std::vector<std::uint8_t> Bytes(const void* data, std::size_t size)
{
    const auto* begin = static_cast<const std::uint8_t*>(data);
    return {begin, begin + size};
}

/// Copies rows between two memory images.
void CopyRows(std::uint8_t* destination, std::size_t destinationPitch, const std::uint8_t* source,
              std::size_t sourcePitch, std::size_t rowBytes, std::size_t rows)
{
    for (std::size_t row = 0; row < rows; ++row)
        std::memcpy(destination + row * destinationPitch, source + row * sourcePitch, rowBytes);
}

/// One plane of a 2D region copy between any two textures, on the device's thread.
void CopyPlane(TextureImpl* destination, int plane, UINT x, UINT y, TextureImpl* source, const D3D11_BOX& box)
{
    // Both sides are taken to have the source's pixel format on this plane; CopySubresourceRegion
    // compares the formats before it posts the copy.
    const GlFormat& format = *source->format.planes[plane];
    // Plane 1 has half the width and height of plane 0. Positions are rounded down and sizes up,
    // so an odd edge keeps its last sample: for left 3 and right 8, plane 0 copies 5 pixels from
    // 3, plane 1 copies (5 + 1) >> 1 = 3 from 1.
    const UINT shift = plane ? 1 : 0;
    const UINT left = box.left >> shift;
    const UINT top = box.top >> shift;
    const UINT width = (box.right - box.left + shift) >> shift;
    const UINT height = (box.bottom - box.top + shift) >> shift;
    x >>= shift;
    y >>= shift;
    const std::size_t pixel = format.pixelBytes;
    // A non-zero GL name decides the road: texture to texture stays on the GPU, and a side without
    // a name is reached through its `memory`. Four combinations follow.
    if (source->names[plane] && destination->names[plane]) {
        glCopyImageSubData(source->names[plane], GL_TEXTURE_2D, 0, GLint(left), GLint(top), 0,
                           destination->names[plane], GL_TEXTURE_2D, 0, GLint(x), GLint(y), 0, GLsizei(width),
                           GLsizei(height), 1);
    } else if (source->names[plane]) {
        // The first byte of the target region: start of the plane, then whole rows, then pixels.
        // Both planes use the same row pitch.
        std::uint8_t* out = destination->memory.data() + destination->PlaneOffset(plane) +
                            std::size_t(y) * destination->RowPitch() + x * pixel;
        // GL counts the row length in pixels, not bytes: a pitch of 256 with 4-byte pixels is 64.
        // Without it, rows narrower than the memory image would be packed one right after the
        // other. It goes back to 0 because later reads on this context expect tight rows.
        glPixelStorei(GL_PACK_ROW_LENGTH, GLint(destination->RowPitch() / pixel));
        // The size argument is what is left of the memory from `out` to its end, which lets GL
        // refuse a read that would overrun it. The call returns once the bytes are in memory, and
        // Map relies on that when it waits for the queue.
        glGetTextureSubImage(source->names[plane], 0, GLint(left), GLint(top), 0, GLsizei(width), GLsizei(height), 1,
                             format.format, format.type,
                             GLsizei(destination->memory.size() - (out - destination->memory.data())), out);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    } else {
        const std::uint8_t* in =
            source->memory.data() + source->PlaneOffset(plane) + std::size_t(top) * source->RowPitch() + left * pixel;
        if (destination->names[plane]) {
            // The source rows lie RowPitch apart though only `width` pixels of each are wanted;
            // the row length makes GL step over the rest.
            glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(source->RowPitch() / pixel));
            glTextureSubImage2D(destination->names[plane], 0, GLint(x), GLint(y), GLsizei(width), GLsizei(height),
                                format.format, format.type, in);
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        } else {
            CopyRows(destination->memory.data() + destination->PlaneOffset(plane) +
                         std::size_t(y) * destination->RowPitch() + x * pixel,
                     destination->RowPitch(), in, source->RowPitch(), width * pixel, height);
        }
    }
}

// Copies `bytes` bytes by the same rule as CopyPlane: the GL buffer where there is a name,
// `memory` where there is none. Callers have checked both ranges. The last road uses memmove
// because source and destination may be the same buffer with overlapping ranges.
void CopyBufferRange(BufferImpl* destination, UINT at, BufferImpl* source, UINT from, UINT bytes)
{
    if (source->name && destination->name)
        glCopyNamedBufferSubData(source->name, destination->name, from, at, bytes);
    else if (source->name)
        glGetNamedBufferSubData(source->name, from, bytes, destination->memory.data() + at);
    else if (destination->name)
        glNamedBufferSubData(destination->name, at, bytes, source->memory.data() + from);
    else
        std::memmove(destination->memory.data() + at, source->memory.data() + from, bytes);
}

} // namespace

HRESULT ContextImpl::QueryInterface(REFIID iid, void** object)
{
    // The context itself also answers for the two multithread interfaces, so a caller can reach
    // the lock from here.
    return QueryAmong<ID3D11DeviceContext, ID3D11DeviceChild, ID3D11Multithread, ID3D10Multithread>(this, iid, object);
}

ULONG ContextImpl::AddRef()
{
    // The context keeps no count of its own: a reference to it is a reference to the device, so
    // holding either keeps both. Release must stay the exact mirror of this, or the device's count
    // drifts.
    return m_device->AddRef();
}

ULONG ContextImpl::Release()
{
    return m_device->Release();
}

void ContextImpl::GetDevice(ID3D11Device** device)
{
    *device = m_device;
    // The reference belongs to the caller, who must release it. `device` is written without a
    // check and must not be null.
    m_device->AddRef();
}

void ContextImpl::IASetInputLayout(ID3D11InputLayout* layout)
{
    // As with the other setters, no GL call is made and nothing is validated here; a layout of
    // another device is passed over only when a draw is applied.
    m_state.inputLayout = layout;
}

void ContextImpl::IASetVertexBuffers(UINT startSlot, UINT count, ID3D11Buffer* const* buffers, const UINT* strides,
                                     const UINT* offsets)
{
    // Buffers, strides and offsets sit in parallel arrays under the same slot number, so the three
    // must be updated over the same range. Null strides or offsets count as 0.
    SetRange(m_state.vertexBuffers, startSlot, count, buffers);
    for (UINT i = 0; i < count && startSlot + i < m_state.strides.size(); ++i) {
        m_state.strides[startSlot + i] = strides ? strides[i] : 0;
        m_state.offsets[startSlot + i] = offsets ? offsets[i] : 0;
    }
}

void ContextImpl::IASetIndexBuffer(ID3D11Buffer* buffer, DXGI_FORMAT format, UINT offset)
{
    m_state.indexBuffer = buffer;
    // Any format is stored; DrawIndexed is where formats other than the 16-bit and 32-bit unsigned
    // ones are turned away.
    m_state.indexFormat = format;
    m_state.indexOffset = offset;
}

void ContextImpl::IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY topology)
{
    m_state.topology = topology;
}

void ContextImpl::VSSetShader(ID3D11VertexShader* shader, ID3D11ClassLinkage* const*, UINT)
{
    m_state.vertexShader = shader;
}

void ContextImpl::VSSetConstantBuffers(UINT startSlot, UINT count, ID3D11Buffer* const* buffers)
{
    SetRange(m_state.vertex.constants, startSlot, count, buffers);
}

void ContextImpl::VSSetShaderResources(UINT startSlot, UINT count, ID3D11ShaderResourceView* const* views)
{
    SetRange(m_state.vertex.views, startSlot, count, views);
}

void ContextImpl::VSSetSamplers(UINT startSlot, UINT count, ID3D11SamplerState* const* samplers)
{
    SetRange(m_state.vertex.samplers, startSlot, count, samplers);
}

void ContextImpl::PSSetShader(ID3D11PixelShader* shader, ID3D11ClassLinkage* const*, UINT)
{
    m_state.pixelShader = shader;
}

void ContextImpl::PSSetConstantBuffers(UINT startSlot, UINT count, ID3D11Buffer* const* buffers)
{
    SetRange(m_state.pixel.constants, startSlot, count, buffers);
}

void ContextImpl::PSSetShaderResources(UINT startSlot, UINT count, ID3D11ShaderResourceView* const* views)
{
    SetRange(m_state.pixel.views, startSlot, count, views);
}

void ContextImpl::PSSetSamplers(UINT startSlot, UINT count, ID3D11SamplerState* const* samplers)
{
    SetRange(m_state.pixel.samplers, startSlot, count, samplers);
}

void ContextImpl::CSSetShader(ID3D11ComputeShader* shader, ID3D11ClassLinkage* const*, UINT)
{
    m_state.computeShader = shader;
}

void ContextImpl::CSSetConstantBuffers(UINT startSlot, UINT count, ID3D11Buffer* const* buffers)
{
    SetRange(m_state.compute.constants, startSlot, count, buffers);
}

void ContextImpl::CSSetShaderResources(UINT startSlot, UINT count, ID3D11ShaderResourceView* const* views)
{
    SetRange(m_state.compute.views, startSlot, count, views);
}

void ContextImpl::CSSetSamplers(UINT startSlot, UINT count, ID3D11SamplerState* const* samplers)
{
    SetRange(m_state.compute.samplers, startSlot, count, samplers);
}

void ContextImpl::CSSetUnorderedAccessViews(UINT startSlot, UINT count, ID3D11UnorderedAccessView* const* views,
                                            const UINT*)
{
    SetRange(m_state.accessViews, startSlot, count, views);
}

void ContextImpl::RSSetState(ID3D11RasterizerState* state)
{
    m_state.rasterizer = state;
}

void ContextImpl::RSSetViewports(UINT count, const D3D11_VIEWPORT* viewports)
{
    // Replaces the whole set, unlike the setters with a start slot. A count beyond the array is
    // cut to its size. Null viewports give a count of 0, so the copy below reads nothing, and with
    // no viewports ApplyDraw refuses to draw.
    m_state.viewportCount = viewports ? std::min<UINT>(count, UINT(m_state.viewports.size())) : 0;
    std::copy_n(viewports, m_state.viewportCount, m_state.viewports.begin());
}

void ContextImpl::RSSetScissorRects(UINT count, const D3D11_RECT* rects)
{
    // Same cut and null handling as the viewports. Old rectangles past the new count stay in the
    // array but are not used, because ApplyRasterizer checks the index against scissorCount.
    m_state.scissorCount = rects ? std::min<UINT>(count, UINT(m_state.scissors.size())) : 0;
    std::copy_n(rects, m_state.scissorCount, m_state.scissors.begin());
}

void ContextImpl::OMSetRenderTargets(UINT count, ID3D11RenderTargetView* const* views,
                                     ID3D11DepthStencilView* depthStencil)
{
    // Every slot is rewritten, not only the first `count`: setting one target unbinds the others.
    // A null array unbinds all colour targets.
    for (std::size_t i = 0; i < m_state.targets.size(); ++i)
        m_state.targets[i] = views && i < count ? views[i] : nullptr;
    m_state.depthStencil = depthStencil;
}

void ContextImpl::OMSetBlendState(ID3D11BlendState* state, const FLOAT blendFactor[4], UINT sampleMask)
{
    m_state.blend = state;
    // The factor is copied by value, since the caller's array need not outlive the call.
    m_state.blendFactor = blendFactor ? std::array{blendFactor[0], blendFactor[1], blendFactor[2], blendFactor[3]}
                                      : std::array<FLOAT, 4>{1, 1, 1, 1};
    m_state.sampleMask = sampleMask;
}

void ContextImpl::OMSetDepthStencilState(ID3D11DepthStencilState* state, UINT stencilRef)
{
    m_state.depthStencilState = state;
    m_state.stencilRef = stencilRef;
}

namespace {

// Gives one bound object back to the caller. A null `slot` means the caller did not ask for it;
// what a non-null slot held before is overwritten, not released.
template <class Interface>
void HandBack(const ComPtr<Interface>& held, Interface** slot)
{
    if (slot)
        held.CopyTo(slot);
}

// The counterpart of SetRange for the getters. Each entry the caller asked for is written, those
// past the last slot with null, so no uninitialised pointer is left in the array. Old contents of
// `out` are not released.
template <class Interface, std::size_t N>
void HandBackRange(const std::array<ComPtr<Interface>, N>& slots, UINT start, UINT count, Interface** out)
{
    for (UINT i = 0; out && i < count; ++i) {
        out[i] = nullptr;
        if (start + i < N)
            slots[start + i].CopyTo(&out[i]);
    }
}

} // namespace

void ContextImpl::IAGetInputLayout(ID3D11InputLayout** layout)
{
    HandBack(m_state.inputLayout, layout);
}

void ContextImpl::IAGetVertexBuffers(UINT startSlot, UINT count, ID3D11Buffer** buffers, UINT* strides, UINT* offsets)
{
    HandBackRange(m_state.vertexBuffers, startSlot, count, buffers);
    // Strides and offsets follow the same rule as the buffers: entries past the last slot read as
    // 0, and either array may be null when not wanted.
    for (UINT i = 0; i < count; ++i) {
        const bool inRange = startSlot + i < m_state.strides.size();
        if (strides)
            strides[i] = inRange ? m_state.strides[startSlot + i] : 0;
        if (offsets)
            offsets[i] = inRange ? m_state.offsets[startSlot + i] : 0;
    }
}

void ContextImpl::IAGetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY* topology)
{
    if (topology)
        *topology = m_state.topology;
}

void ContextImpl::VSGetShader(ID3D11VertexShader** shader, ID3D11ClassLinkage**, UINT* count)
{
    HandBack(m_state.vertexShader, shader);
    if (count)
        *count = 0;
}

void ContextImpl::PSGetShader(ID3D11PixelShader** shader, ID3D11ClassLinkage**, UINT* count)
{
    HandBack(m_state.pixelShader, shader);
    if (count)
        *count = 0;
}

void ContextImpl::PSGetShaderResources(UINT startSlot, UINT count, ID3D11ShaderResourceView** views)
{
    HandBackRange(m_state.pixel.views, startSlot, count, views);
}

void ContextImpl::PSGetSamplers(UINT startSlot, UINT count, ID3D11SamplerState** samplers)
{
    HandBackRange(m_state.pixel.samplers, startSlot, count, samplers);
}

void ContextImpl::RSGetState(ID3D11RasterizerState** state)
{
    HandBack(m_state.rasterizer, state);
}

void ContextImpl::RSGetViewports(UINT* count, D3D11_VIEWPORT* viewports)
{
    if (!count)
        return;
    // Callers usually ask twice: first with null viewports for the number, then with room for
    // them. On the second call `count` goes in as the room and comes out as the number written:
    // with 3 bound and room for 16 it becomes 3, and entries 3 to 15 are left untouched.
    if (!viewports) {
        *count = m_state.viewportCount;
        return;
    }
    *count = std::min(*count, m_state.viewportCount);
    std::copy_n(m_state.viewports.begin(), *count, viewports);
}

void ContextImpl::RSGetScissorRects(UINT* count, D3D11_RECT* rects)
{
    if (!count)
        return;
    if (!rects) {
        *count = m_state.scissorCount;
        return;
    }
    *count = std::min(*count, m_state.scissorCount);
    // Only `count` rectangles are written, the smaller of the caller's room and the number set.
    std::copy_n(m_state.scissors.begin(), *count, rects);
}

void ContextImpl::OMGetRenderTargets(UINT count, ID3D11RenderTargetView** views, ID3D11DepthStencilView** depthStencil)
{
    // Colour targets are read from slot 0 on; either output may be null when the caller wants only
    // the other.
    HandBackRange(m_state.targets, 0, count, views);
    HandBack(m_state.depthStencil, depthStencil);
}

void ContextImpl::OMGetBlendState(ID3D11BlendState** state, FLOAT blendFactor[4], UINT* sampleMask)
{
    HandBack(m_state.blend, state);
    if (blendFactor)
        std::copy(m_state.blendFactor.begin(), m_state.blendFactor.end(), blendFactor);
    if (sampleMask)
        *sampleMask = m_state.sampleMask;
}

void ContextImpl::OMGetDepthStencilState(ID3D11DepthStencilState** state, UINT* stencilRef)
{
    HandBack(m_state.depthStencilState, state);
    if (stencilRef)
        *stencilRef = m_state.stencilRef;
}

void ContextImpl::ClearRenderTargetView(ID3D11RenderTargetView* view, const FLOAT color[4])
{
    auto* target = Mine<TargetViewImpl>(m_device, view);
    if (!target || !color)
        return;
    // `target` is a bare pointer into the object that `held` keeps alive, so the caller may
    // release the view right after this call. The colour is copied for the same reason.
    m_device->Post([this, target, held = ComPtr<ID3D11RenderTargetView>(view),
                    color = std::array{color[0], color[1], color[2], color[3]}] {
        // The view is cleared through a framebuffer with its texture alone at attachment 0,
        // whatever targets are bound, so the bindings in m_state play no part.
        std::array<GLuint, 8> colors{};
        colors[0] = target->texture;
        const GLuint framebuffer = m_device->Framebuffer(colors, 0, false);
        // Clears ignore the blend state's write mask, as on Windows.
        glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // GL confines clears to the scissor rectangle while the test is on, and an earlier draw
        // may have left it on. The next draw sets it afresh in ApplyRasterizer.
        glDisable(GL_SCISSOR_TEST);
        glClearNamedFramebufferfv(framebuffer, GL_COLOR, 0, color.data());
    });
}

void ContextImpl::ClearDepthStencilView(ID3D11DepthStencilView* view, UINT clearFlags, FLOAT depth, UINT8 stencil)
{
    auto* target = Mine<DepthViewImpl>(m_device, view);
    if (!target)
        return;
    m_device->Post([this, target, held = ComPtr<ID3D11DepthStencilView>(view), clearFlags, depth, stencil] {
        const GLuint framebuffer = m_device->Framebuffer({}, target->texture, target->hasStencil);
        glDisable(GL_SCISSOR_TEST);
        // GL clears obey the depth and stencil write masks, and the last draw may have closed
        // them; without these two lines the clear could do nothing. ApplyDepthStencil sets the
        // masks again for draws that use them.
        glDepthMask(GL_TRUE);
        glStencilMask(0xff);
        // A request to clear stencil on a view without stencil is dropped, while the depth part of
        // the same call still goes ahead.
        const bool clearStencil = (clearFlags & D3D11_CLEAR_STENCIL) && target->hasStencil;
        // GL reads the stencil value through a GLint pointer, so the single byte has to be widened
        // first.
        const GLint stencilValue = stencil;
        // Depth and stencil together go in one call; the calls below serve when only one is
        // wanted. With neither flag nothing is cleared.
        if ((clearFlags & D3D11_CLEAR_DEPTH) && clearStencil)
            glClearNamedFramebufferfi(framebuffer, GL_DEPTH_STENCIL, 0, depth, stencilValue);
        else if (clearFlags & D3D11_CLEAR_DEPTH)
            glClearNamedFramebufferfv(framebuffer, GL_DEPTH, 0, &depth);
        else if (clearStencil)
            glClearNamedFramebufferiv(framebuffer, GL_STENCIL, 0, &stencilValue);
    });
}

// Binds what one shader stage reads: its uniform buffers, then its textures with their samplers.
// `uniformBase` shifts the stage's slots within GL's single table of uniform bindings, so slot 2
// of a stage lands at uniformBase + 2 and the vertex and pixel stages can be bound side by side.
// It runs on the device's thread.
void ContextImpl::ApplyStage(const PipelineState& state, const StageBindings& stage, const ShaderBytecode& code,
                             GLuint uniformBase)
{
    // All slots are bound, filled or not: GL keeps bindings between draws, and a skipped slot
    // would still show the buffer of an earlier one.
    for (GLuint slot = 0; slot < stage.constants.size(); ++slot) {
        const auto* buffer = Mine<BufferImpl>(m_device, stage.constants[slot].Get());
        glBindBufferBase(GL_UNIFORM_BUFFER, uniformBase + slot,
                         buffer && buffer->name ? buffer->name : m_device->ZeroBuffer());
    }
    // The shader's code lists its texture units, each pairing a texture register with a sampler
    // register, because GL joins the two in one unit while the interface binds them apart. One
    // view may thus appear in several units. The remainder keeps a register within the array: with
    // 16 slots, register 17 reads slot 1.
    for (const TextureUnit& unit : code.units) {
        const auto* view = Mine<ShaderViewImpl>(m_device, stage.views[unit.textureRegister % stage.views.size()].Get());
        // Unbound, or bound for writing at the same time: reads as transparent black.
        const bool readable = view && view->texture && !IsWritten(state, view->texture) &&
                              (view->target == GL_TEXTURE_3D) == (unit.shape == SamplerShape::Volume);
        glBindTextureUnit(unit.unit, readable ? view->texture : m_device->BlankTexture(unit.shape));
        // A negative sampler register means the unit has no sampler of its own. The default is
        // bound then, and also when the slot is empty, so the sampler of an earlier draw does not
        // linger on the unit.
        const auto* sampler =
            unit.samplerRegister < 0
                ? nullptr
                : Mine<SamplerImpl>(m_device, stage.samplers[unit.samplerRegister % stage.samplers.size()].Get());
        glBindSampler(unit.unit, sampler ? sampler->sampler : m_device->DefaultSampler());
    }
}

// Sets up everything one draw needs from a state copy and tells whether to draw at all; Draw and
// DrawIndexed skip the GL draw on false. Must run on the device's thread. Checks on shaders and
// targets come before the first change of GL state.
bool ContextImpl::ApplyDraw(const PipelineState& state)
{
    auto* vertex = Mine<VertexShaderImpl>(m_device, state.vertexShader.Get());
    auto* pixel = Mine<PixelShaderImpl>(m_device, state.pixelShader.Get());
    const GLenum topology = TopologyOf(state.topology);
    if (!vertex || topology == GL_NONE)
        return false;
    // The pixel shader may be null, as for a pass that only writes depth; the vertex shader may
    // not. A program of 0 means the pair could not be made into one, and the draw is dropped.
    const GLuint program = m_device->Program(vertex, pixel);
    if (!program)
        return false;

    // Empty slots stay 0, so attachment numbers match slot numbers even with gaps: targets in
    // slots 0 and 2 give textures at 0 and 2 and none at 1.
    std::array<GLuint, 8> colors{};
    for (std::size_t i = 0; i < colors.size(); ++i)
        if (const auto* view = Mine<TargetViewImpl>(m_device, state.targets[i].Get()))
            colors[i] = view->texture;
    const auto* depth = Mine<DepthViewImpl>(m_device, state.depthStencil.Get());
    // With neither a colour nor a depth target there is nothing to write to, so the draw is
    // dropped.
    if (std::all_of(colors.begin(), colors.end(), [](GLuint name) { return name == 0; }) && !depth)
        return false;
    const GLuint framebuffer = m_device->Framebuffer(colors, depth ? depth->texture : 0, depth && depth->hasStencil);
    if (!framebuffer)
        return false;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    glUseProgram(program);

    auto* layout = Mine<InputLayoutImpl>(m_device, state.inputLayout.Get());
    // GL wants a vertex array bound even when the shader takes no vertex inputs, hence the empty
    // one when no layout is set.
    const GLuint vertexArray = layout ? layout->vertexArray : m_device->EmptyVertexArray();
    glBindVertexArray(vertexArray);
    if (layout)
        for (const VertexAttribute& attribute : layout->attributes) {
            // The vertex array belongs to the layout and remembers its buffers, while the
            // interface binds buffers apart from layouts; they are attached anew on each draw.
            // Attributes sharing a slot repeat the same binding, which changes nothing.
            const auto* buffer = Mine<BufferImpl>(m_device, state.vertexBuffers[attribute.slot].Get());
            // For a missing buffer the stride is 0, so all vertices read the same bytes of the
            // device's substitute buffer.
            glVertexArrayVertexBuffer(vertexArray, attribute.slot, buffer ? buffer->name : m_device->ZeroBuffer(),
                                      buffer ? state.offsets[attribute.slot] : 0,
                                      buffer ? GLsizei(state.strides[attribute.slot]) : 0);
        }
    const auto* indices = Mine<BufferImpl>(m_device, state.indexBuffer.Get());
    // The index buffer is part of the vertex array in GL, so it must be set on the array this draw
    // uses. Passing 0 removes the one an earlier draw left there.
    glVertexArrayElementBuffer(vertexArray, indices ? indices->name : 0);

    ApplyStage(state, state.vertex, vertex->code, kVertexUniformBase);
    if (pixel)
        ApplyStage(state, state.pixel, pixel->code, kPixelUniformBase);

    for (GLuint i = 0; i < state.viewportCount; ++i) {
        // The rectangle goes to GL unchanged, y included, because the device counts rows from the
        // top.
        const D3D11_VIEWPORT& viewport = state.viewports[i];
        glViewportIndexedf(i, viewport.TopLeftX, viewport.TopLeftY, viewport.Width, viewport.Height);
        glDepthRangeIndexed(i, viewport.MinDepth, viewport.MaxDepth);
    }
    const auto* blend = Mine<BlendImpl>(m_device, state.blend.Get());
    // Here and below, an empty state slot stands for the interface's default description, not for
    // whatever GL state the last draw left.
    ApplyBlend(blend ? blend->desc : DefaultBlendDesc(), state.blendFactor);
    const auto* depthState = Mine<DepthStencilImpl>(m_device, state.depthStencilState.Get());
    ApplyDepthStencil(depthState ? depthState->desc : DefaultDepthStencilDesc(), state.stencilRef, depth != nullptr);
    const auto* rasterizer = Mine<RasterizerImpl>(m_device, state.rasterizer.Get());
    ApplyRasterizer(rasterizer ? rasterizer->desc : DefaultRasterizerDesc(), state);
    return state.viewportCount > 0;
}

void ContextImpl::Draw(UINT vertexCount, UINT startVertex)
{
    // The state is copied at the moment of the call, so later setter calls do not reach this draw,
    // and the copied ComPtrs keep its objects alive until it has run.
    m_device->Post([this, state = m_state, vertexCount, startVertex] {
        if (ApplyDraw(state))
            glDrawArrays(TopologyOf(state.topology), GLint(startVertex), GLsizei(vertexCount));
    });
}

void ContextImpl::DrawIndexed(UINT indexCount, UINT startIndex, INT baseVertex)
{
    const bool wide = m_state.indexFormat == DXGI_FORMAT_R32_UINT;
    // Checked on the caller's thread before the state is copied: without an index buffer, or with
    // a format other than R16_UINT or R32_UINT, the call does nothing.
    if (!m_state.indexBuffer || (!wide && m_state.indexFormat != DXGI_FORMAT_R16_UINT))
        return;
    m_device->Post([this, state = m_state, indexCount, startIndex, baseVertex, wide] {
        if (!ApplyDraw(state))
            return;
        // GL takes a byte offset into the bound index buffer in place of a pointer. With the
        // buffer bound at offset 100 and startIndex 6, 16-bit indices start at 100 + 6 * 2 = 112.
        // The index is widened before the multiplication so that it is done in pointer width.
        const std::uintptr_t offset = state.indexOffset + std::uintptr_t(startIndex) * (wide ? 4 : 2);
        glDrawElementsBaseVertex(TopologyOf(state.topology), GLsizei(indexCount),
                                 wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, reinterpret_cast<const void*>(offset),
                                 baseVertex);
    });
}

void ContextImpl::Dispatch(UINT groupsX, UINT groupsY, UINT groupsZ)
{
    auto* shader = Mine<ComputeShaderImpl>(m_device, m_state.computeShader.Get());
    if (!shader)
        return;
    // `shader` may be captured as a bare pointer because the copied state holds a reference to it.
    m_device->Post([this, state = m_state, shader, groupsX, groupsY, groupsZ] {
        const GLuint program = m_device->ComputeProgram(shader);
        if (!program)
            return;
        glUseProgram(program);
        // The compute stage can use the vertex stage's uniform bindings: a dispatch and a draw
        // each bind all their own slots before running, so neither depends on what the other left.
        ApplyStage(state, state.compute, shader->code, kVertexUniformBase);
        // ApplyStage has bound the texture views; views of buffers are bound here as storage
        // buffers under their slot number. Slots without a buffer get the device's substitute,
        // replacing what an earlier dispatch bound.
        for (GLuint slot = 0; slot < state.compute.views.size(); ++slot) {
            const auto* view = Mine<ShaderViewImpl>(m_device, state.compute.views[slot].Get());
            if (view && view->buffer)
                glBindBufferRange(GL_SHADER_STORAGE_BUFFER, slot, view->buffer, view->offset, view->size);
            else
                glBindBufferBase(GL_SHADER_STORAGE_BUFFER, slot, m_device->ZeroBuffer());
        }
        // GL has one table of storage bindings for reading and writing, so the writable views
        // start at kUavBindingBase to stay clear of the read-only ones above.
        for (GLuint slot = 0; slot < state.accessViews.size(); ++slot) {
            const auto* view = Mine<AccessViewImpl>(m_device, state.accessViews[slot].Get());
            if (view)
                glBindBufferRange(GL_SHADER_STORAGE_BUFFER, kUavBindingBase + slot, view->buffer, view->offset,
                                  view->size);
            else
                glBindBufferBase(GL_SHADER_STORAGE_BUFFER, kUavBindingBase + slot, m_device->ZeroBuffer());
        }
        glDispatchCompute(groupsX, groupsY, groupsZ);
        // What the shader wrote is seen by every later draw, copy and read.
        glMemoryBarrier(GL_ALL_BARRIER_BITS);
    });
}

// Hands out the resource's memory on the CPU side, not a GL mapping. Refused are a null resource
// or `mapped`, a subresource other than 0, a resource already mapped and one without such memory.
HRESULT ContextImpl::Map(ID3D11Resource* resource, UINT subresource, D3D11_MAP type, UINT,
                         D3D11_MAPPED_SUBRESOURCE* mapped)
{
    auto* base = dynamic_cast<ResourceBase*>(resource);
    if (!base || !mapped || subresource != 0 || base->mapped || base->memory.empty())
        return E_INVALIDARG;
    const bool staging = base->usage == D3D11_USAGE_STAGING;
    // Both write modes get the same treatment: the same block is handed out, and Unmap uploads all
    // of it. No wait is needed, since Unmap gives the thread a copy of the bytes and not the block
    // itself.
    const bool dynamic =
        base->usage == D3D11_USAGE_DYNAMIC && (type == D3D11_MAP_WRITE_DISCARD || type == D3D11_MAP_WRITE_NO_OVERWRITE);
    if (!staging && !dynamic)
        return E_INVALIDARG;
    // Copies into staging memory are done once what was handed to the thread before has run.
    if (staging)
        m_device->Gl([] {});
    base->mapped = true;
    mapped->pData = base->memory.data();
    if (auto* texture = dynamic_cast<TextureImpl*>(resource)) {
        mapped->RowPitch = texture->RowPitch();
        // For a texture the depth pitch is the size of the whole image with all planes. A second
        // plane lies within the same block, at its PlaneOffset, with the same row pitch.
        mapped->DepthPitch = UINT(texture->MemoryBytes());
    } else {
        mapped->RowPitch = mapped->DepthPitch = UINT(base->memory.size());
    }
    return S_OK;
}

void ContextImpl::Unmap(ID3D11Resource* resource, UINT)
{
    auto* base = dynamic_cast<ResourceBase*>(resource);
    if (!base || !base->mapped)
        return;
    base->mapped = false;
    // Staging memory is itself what copies read and write, so unmapping it sends nothing to GL.
    if (base->usage != D3D11_USAGE_DYNAMIC)
        return;
    // The bytes as they are now: the caller may map and write them again before the thread uploads them.
    m_device->Post([resource, held = ComPtr<ID3D11Resource>(resource), bytes = base->memory] {
        if (auto* buffer = dynamic_cast<BufferImpl*>(resource)) {
            glNamedBufferSubData(buffer->name, 0, buffer->desc.ByteWidth, bytes.data());
        } else if (auto* texture = dynamic_cast<TextureImpl*>(resource)) {
            // The whole image goes up, plane by plane, whatever part the caller wrote. A format
            // with one plane has a null second entry, which is skipped.
            for (int plane = 0; plane < 2; ++plane)
                if (const auto& format = texture->format.planes[plane]) {
                    glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(texture->RowPitch() / format->pixelBytes));
                    glTextureSubImage2D(texture->names[plane], 0, 0, 0, GLsizei(texture->PlaneWidth(plane)),
                                        GLsizei(texture->PlaneHeight(plane)), format->format, format->type,
                                        bytes.data() + texture->PlaneOffset(plane));
                    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
                }
        }
    });
}

// Writes the caller's bytes into a buffer, a volume or a 2D texture, by one of three branches.
// Bytes are copied before the call returns. Bad input (null data, another subresource, an empty
// region) is dropped without a word, as the interface has no result to give.
void ContextImpl::UpdateSubresource(ID3D11Resource* resource, UINT subresource, const D3D11_BOX* box, const void* data,
                                    UINT rowPitch, UINT depthPitch)
{
    if (!data || subresource != 0)
        return;
    if (auto* buffer = dynamic_cast<BufferImpl*>(resource)) {
        const UINT from = box ? box->left : 0;
        // Only the right end is cut to the buffer: in a buffer of 256 bytes, a box from 240 to 300
        // writes 16 bytes. A left at or past the end leaves an empty range and nothing is written.
        const UINT to = box ? std::min(box->right, buffer->desc.ByteWidth) : buffer->desc.ByteWidth;
        if (from >= to)
            return;
        // The CPU-side memory must follow, because a later Map hands it out and Unmap uploads it
        // whole; stale bytes there would overwrite this update.
        if (!buffer->memory.empty())
            std::memcpy(buffer->memory.data() + from, data, to - from);
        if (buffer->name)
            m_device->Post(
                [held = ComPtr<ID3D11Resource>(resource), name = buffer->name, from, bytes = Bytes(data, to - from)] {
                    glNamedBufferSubData(name, from, GLsizeiptr(bytes.size()), bytes.data());
                });
        return;
    }
    if (auto* volume = dynamic_cast<VolumeImpl*>(resource)) {
        const D3D11_BOX whole{0, 0, 0, volume->desc.Width, volume->desc.Height, volume->desc.Depth};
        const D3D11_BOX& region = box ? *box : whole;
        // Unlike a buffer range, a box that is empty or reaches outside the volume is refused
        // whole, not cut.
        if (region.right <= region.left || region.bottom <= region.top || region.back <= region.front ||
            region.right > whole.right || region.bottom > whole.bottom || region.back > whole.back)
            return;
        const GlFormat& format = volume->format;
        const std::size_t rowBytes = std::size_t(region.right - region.left) * format.pixelBytes;
        // A pitch of 0 means tightly packed rows, or slices.
        const std::size_t rowStep = rowPitch ? rowPitch : rowBytes;
        const std::size_t rows = region.bottom - region.top;
        const std::size_t sliceStep = depthPitch ? depthPitch : rowStep * rows;
        // The exact extent of the caller's data: the last slice ends with its last row, and that
        // row without padding. For 4 x 3 x 2 pixels of 4 bytes with pitches 32 and 128 this is 128
        // + 64 + 16 = 208 bytes, where 2 * 128 could read past the end.
        const std::size_t size = sliceStep * (region.back - region.front - 1) + rowStep * (rows - 1) + rowBytes;
        m_device->Post(
            [held = ComPtr<ID3D11Resource>(resource), volume, region, rowStep, sliceStep, bytes = Bytes(data, size)] {
                const GlFormat& format = volume->format;
                // GL wants these in pixels and rows, not bytes: pitches of 32 and 128 with 4-byte
                // pixels become a row length of 8 and an image height of 4.
                glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(rowStep) / format.pixelBytes);
                glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, GLint(sliceStep / rowStep));
                glTextureSubImage3D(volume->name, 0, GLint(region.left), GLint(region.top), GLint(region.front),
                                    GLsizei(region.right - region.left), GLsizei(region.bottom - region.top),
                                    GLsizei(region.back - region.front), format.format, format.type, bytes.data());
                glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
                glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, 0);
            });
        return;
    }
    auto* texture = dynamic_cast<TextureImpl*>(resource);
    if (!texture)
        return;
    const D3D11_BOX whole{0, 0, 0, texture->desc.Width, texture->desc.Height, 1};
    const D3D11_BOX& region = box ? *box : whole;
    if (region.right <= region.left || region.bottom <= region.top || region.right > whole.right ||
        region.bottom > whole.bottom)
        return;
    const UINT pitch = rowPitch ? rowPitch : (region.right - region.left) * texture->format.planes[0]->pixelBytes;
    // In the caller's data the second plane follows right after the rows of the first and has the
    // same pitch. It counts the region's rows, not the texture's.
    const std::size_t planeOneAt = std::size_t(pitch) * (region.bottom - region.top);
    // Textures with CPU-side memory are updated there at once, on the caller's thread. Offsets
    // into the texture use its own RowPitch, offsets into the data the caller's pitch; plane 1 is
    // halved with the rounding CopyPlane uses.
    if (!texture->memory.empty())
        for (int plane = 0; plane < 2; ++plane)
            if (const auto& format = texture->format.planes[plane]) {
                const UINT shift = plane ? 1 : 0;
                const std::size_t pixel = format->pixelBytes;
                CopyRows(texture->memory.data() + texture->PlaneOffset(plane) +
                             std::size_t(region.top >> shift) * texture->RowPitch() + (region.left >> shift) * pixel,
                         texture->RowPitch(), static_cast<const std::uint8_t*>(data) + (plane ? planeOneAt : 0), pitch,
                         ((region.right - region.left + shift) >> shift) * pixel,
                         (region.bottom - region.top + shift) >> shift);
            }
    // Without a GL texture the memory written above is all there is, and no job is needed.
    if (!texture->names[0])
        return;
    // The caller's bytes end with the last row of the last plane.
    const std::size_t size =
        texture->format.planes[1]
            ? planeOneAt + std::size_t(pitch) * (((region.bottom - region.top + 1) >> 1) - 1) +
                  ((region.right - region.left + 1) >> 1) * std::size_t(texture->format.planes[1]->pixelBytes)
            : planeOneAt - pitch + std::size_t(region.right - region.left) * texture->format.planes[0]->pixelBytes;
    m_device->Post([held = ComPtr<ID3D11Resource>(resource), texture, region, pitch, planeOneAt,
                    bytes = Bytes(data, size)] {
        for (int plane = 0; plane < 2; ++plane)
            if (const auto& format = texture->format.planes[plane]) {
                const UINT shift = plane ? 1 : 0;
                glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(pitch / format->pixelBytes));
                glTextureSubImage2D(texture->names[plane], 0, GLint(region.left >> shift), GLint(region.top >> shift),
                                    GLsizei((region.right - region.left + shift) >> shift),
                                    GLsizei((region.bottom - region.top + shift) >> shift), format->format,
                                    format->type, bytes.data() + (plane ? planeOneAt : 0));
                glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            }
    });
}

void ContextImpl::CopyResource(ID3D11Resource* destination, ID3D11Resource* source)
{
    if (auto* to = dynamic_cast<BufferImpl*>(destination)) {
        auto* from = dynamic_cast<BufferImpl*>(source);
        // Buffers of different sizes are not copied at all. Both resources are held by the job,
        // since it uses them after this call has returned.
        if (from && from->desc.ByteWidth == to->desc.ByteWidth)
            m_device->Post(
                [to, from, held = std::array{ComPtr<ID3D11Resource>(destination), ComPtr<ID3D11Resource>(source)}] {
                    CopyBufferRange(to, 0, from, 0, to->desc.ByteWidth);
                });
        return;
    }
    auto* to = dynamic_cast<TextureImpl*>(destination);
    auto* from = dynamic_cast<TextureImpl*>(source);
    // Only the sizes are compared here; the call below compares the formats and then copies the
    // whole image.
    if (!to || !from || to->desc.Width != from->desc.Width || to->desc.Height != from->desc.Height)
        return;
    CopySubresourceRegion(destination, 0, 0, 0, 0, source, 0, nullptr);
}

void ContextImpl::CopySubresourceRegion(ID3D11Resource* destination, UINT destinationSubresource, UINT x, UINT y,
                                        UINT z, ID3D11Resource* source, UINT sourceSubresource, const D3D11_BOX* box)
{
    // Resources have a single subresource in this layer, and only 2D regions and buffer ranges are
    // copied, so any other index or a z drops the call.
    if (destinationSubresource != 0 || sourceSubresource != 0 || z != 0)
        return;
    if (auto* to = dynamic_cast<BufferImpl*>(destination)) {
        auto* from = dynamic_cast<BufferImpl*>(source);
        if (!from)
            return;
        const UINT left = box ? box->left : 0;
        const UINT right = box ? box->right : from->desc.ByteWidth;
        // A range that does not fit is refused, not cut. The sum is made in 64 bits because it
        // could wrap in 32: x = 0xFFFFFFFF plus 16 bytes would come out as 15 and pass the test.
        if (right <= left || right > from->desc.ByteWidth || std::uint64_t(x) + (right - left) > to->desc.ByteWidth)
            return;
        m_device->Post([to, from, x, left, right,
                        held = std::array{ComPtr<ID3D11Resource>(destination), ComPtr<ID3D11Resource>(source)}] {
            CopyBufferRange(to, x, from, left, right - left);
        });
        return;
    }
    auto* to = dynamic_cast<TextureImpl*>(destination);
    auto* from = dynamic_cast<TextureImpl*>(source);
    // Pixels are moved without conversion, so the first planes must have the same internal format,
    // and either both textures have a second plane or neither has.
    if (!to || !from || to->format.planes[0]->internalFormat != from->format.planes[0]->internalFormat ||
        bool(to->format.planes[1]) != bool(from->format.planes[1]))
        return;
    // Taken by value, as the job runs when the caller's box may be gone. The source region and its
    // place in the destination must both fit entirely, with the sums again in 64 bits.
    const D3D11_BOX region = box ? *box : D3D11_BOX{0, 0, 0, from->desc.Width, from->desc.Height, 1};
    if (region.right <= region.left || region.bottom <= region.top || region.right > from->desc.Width ||
        region.bottom > from->desc.Height || std::uint64_t(x) + (region.right - region.left) > to->desc.Width ||
        std::uint64_t(y) + (region.bottom - region.top) > to->desc.Height)
        return;
    m_device->Post([to, from, x, y, region,
                    held = std::array{ComPtr<ID3D11Resource>(destination), ComPtr<ID3D11Resource>(source)}] {
        for (int plane = 0; plane < 2; ++plane)
            if (from->format.planes[plane])
                CopyPlane(to, plane, x, y, from, region);
    });
}

void ContextImpl::End(ID3D11Asynchronous* query)
{
    auto* event = Mine<QueryImpl>(m_device, static_cast<ID3D11Query*>(query));
    if (!event)
        return;
    m_device->Post([event, held = ComPtr<ID3D11Asynchronous>(query)] {
        // A query may be ended again and again; the fence of the last time is dropped first, or it
        // would leak. From then on GetData reports on the new one.
        if (event->fence)
            glDeleteSync(event->fence);
        event->fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        // The fence has to reach the GPU: GetData polls without asking for a flush, so an
        // unflushed fence might never be seen as done.
        glFlush();
    });
}

HRESULT ContextImpl::GetData(ID3D11Asynchronous* query, void* data, UINT size, UINT)
{
    auto* event = Mine<QueryImpl>(m_device, static_cast<ID3D11Query*>(query));
    // A null `data` is allowed and just asks for the status; otherwise there must be room for a
    // BOOL.
    if (!event || (data && size < sizeof(BOOL)))
        return E_INVALIDARG;
    GLenum status = GL_TIMEOUT_EXPIRED;
    // Gl waits until the thread has run this, and with it the End posted before, so `status` can
    // be captured by reference and the fence is in place. The wait on the GPU itself has a timeout
    // of 0 and only polls. A query that was never ended has no fence and counts as not done.
    m_device->Gl([&] { status = event->fence ? glClientWaitSync(event->fence, 0, 0) : GL_TIMEOUT_EXPIRED; });
    // The two values differ only in whether the fence was already done when asked; a failed wait
    // counts as not done. The fence is kept, so asking again after S_OK gives S_OK again.
    if (status != GL_ALREADY_SIGNALED && status != GL_CONDITION_SATISFIED)
        return S_FALSE;
    if (data)
        *static_cast<BOOL*>(data) = TRUE;
    return S_OK;
}

void ContextImpl::ClearState()
{
    // A fresh state drops the references held by the old one. Draws already posted carry their own
    // copy and are not affected.
    m_state = PipelineState();
}

void ContextImpl::Flush()
{
    // Only posted: the call returns without waiting for the thread or the GPU.
    m_device->Post([] { glFlush(); });
}

} // namespace d3d11_detail
