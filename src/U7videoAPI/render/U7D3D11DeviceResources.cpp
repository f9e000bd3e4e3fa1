// The device's textures, render targets, copies and read-back.
#include "render/U7D3D11ComposeDevice.h"
#include "render/U7D3D11Device.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr UINT kSampledTarget = D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET;
constexpr int kMaxTextureSize = 16384;

// Callers run this before casting a size to UINT, so zero and negative sizes stop here. Both
// limits are inclusive: 1 x 16384 passes, 0 x 16 and 16385 x 16 do not.
bool Fits(int width, int height)
{
    return width >= 1 && height >= 1 && width <= kMaxTextureSize && height <= kMaxTextureSize;
}

/// The format of a plane, or UNKNOWN for a layout that has none.
DXGI_FORMAT PlaneFormat(const U7PlaneDesc& desc)
{
    // Depth is one or two bytes per channel, and the channel count then picks the format. Two
    // channels of two bytes give R16G16_UNORM, while three channels end in UNKNOWN, which
    // UpdatePlaneTexture refuses.
    const bool deep = desc.bytesPerChannel == 2;
    if (desc.bytesPerChannel != 1 && !deep)
        return DXGI_FORMAT_UNKNOWN;
    switch (desc.channels) {
    case 1: return deep ? DXGI_FORMAT_R16_UNORM : DXGI_FORMAT_R8_UNORM;
    case 2: return deep ? DXGI_FORMAT_R16G16_UNORM : DXGI_FORMAT_R8G8_UNORM;
    case 4: return deep ? DXGI_FORMAT_R16G16B16A16_UNORM : DXGI_FORMAT_R8G8B8A8_UNORM;
    default: return DXGI_FORMAT_UNKNOWN;
    }
}

} // namespace

// Takes no lock, as with the Find helpers below; the callers here already hold the context mutex.
// Textures and framebuffers draw ids from the same counter, so an id handed out for one is not
// found in the map of the other.
U7GpuHandle U7D3D11Device::AllocTextureHandle(TextureRecord record)
{
    const std::uint64_t id = m_nextId++;
    m_textures.emplace(id, std::move(record));
    return {id, U7GpuHandle::Kind::Texture};
}

// Id 0 is the empty handle and is not looked up. A destroyed or unknown id gives null, so callers
// must test the result. The pointer refers to the map's own record and must not be used after that
// record is erased.
U7D3D11Device::TextureRecord* U7D3D11Device::FindTexture(U7GpuHandle handle)
{
    const auto found = handle.id ? m_textures.find(handle.id) : m_textures.end();
    return found == m_textures.end() ? nullptr : &found->second;
}

const U7D3D11Device::TextureRecord* U7D3D11Device::FindTexture(U7GpuHandle handle) const
{
    const auto found = handle.id ? m_textures.find(handle.id) : m_textures.end();
    return found == m_textures.end() ? nullptr : &found->second;
}

U7D3D11Device::FramebufferRecord* U7D3D11Device::FindFramebuffer(U7GpuHandle handle)
{
    const auto found = handle.id ? m_framebuffers.find(handle.id) : m_framebuffers.end();
    return found == m_framebuffers.end() ? nullptr : &found->second;
}

// Builds into a local record and moves it out at the end, so a failure at any step leaves the
// caller's record as it was. UpdatePlaneTexture and CopyColorTexture rely on this to swap the
// storage behind a live handle. The move replaces the whole record, flags included.
bool U7D3D11Device::MakeTexture(int width, int height, DXGI_FORMAT format, UINT bind, const void* pixels, int rowBytes,
                                TextureRecord& record)
{
    const D3D11_TEXTURE2D_DESC desc{UINT(width), UINT(height), 1, 1, format, {1, 0}, D3D11_USAGE_DEFAULT, bind, 0, 0};
    // The row pitch matters only when there are pixels; with null pixels the texture is created
    // with undefined contents.
    const D3D11_SUBRESOURCE_DATA data{pixels, UINT(rowBytes), 0};
    TextureRecord made;
    if (FAILED(m_device->CreateTexture2D(&desc, pixels ? &data : nullptr, &made.texture)) ||
        FAILED(m_device->CreateShaderResourceView(made.texture.Get(), nullptr, &made.shaderView)))
        return false;
    // Direct3D refuses a render target view on a texture created without the matching bind flag,
    // so a sampled-only texture keeps a null targetView.
    if ((bind & D3D11_BIND_RENDER_TARGET) &&
        FAILED(m_device->CreateRenderTargetView(made.texture.Get(), nullptr, &made.targetView)))
        return false;
    made.width = width;
    made.height = height;
    made.format = format;
    made.rowBytes = rowBytes;
    record = std::move(made);
    return true;
}

U7GpuHandle U7D3D11Device::CreateTexture2D(const U7TextureDesc& desc, const void* rgba)
{
    // The public methods call one another while holding this mutex, as CreateTextureName does with
    // this one, so it has to be a mutex that its owning thread can lock again.
    const std::lock_guard lock(U7D3D11ComposeContextMutex());
    TextureRecord record;
    if (!m_device || !Fits(desc.width, desc.height) ||
        !MakeTexture(desc.width, desc.height, DXGI_FORMAT_R8G8B8A8_UNORM, kSampledTarget, rgba, desc.width * 4, record))
        return {};
    return AllocTextureHandle(std::move(record));
}

U7GpuHandle U7D3D11Device::CreateTexture3D(const U7TextureDesc& desc, const void* rgba)
{
    const std::lock_guard lock(U7D3D11ComposeContextMutex());
    // Fits checks the 2D limit. Direct3D 11 has a lower limit for volumes, so a size between the
    // two fails in the create call below and also returns an empty handle.
    if (!m_device || !Fits(desc.width, desc.height) || desc.depth < 1)
        return {};
    const D3D11_TEXTURE3D_DESC volumeDesc{UINT(desc.width),
                                          UINT(desc.height),
                                          UINT(desc.depth),
                                          1,
                                          DXGI_FORMAT_R8G8B8A8_UNORM,
                                          D3D11_USAGE_DEFAULT,
                                          D3D11_BIND_SHADER_RESOURCE,
                                          0,
                                          0};
    // Texels are tightly packed RGBA8, row after row and slice after slice. A 32 x 32 x 32 volume
    // has a row pitch of 128 bytes and a slice pitch of 4096.
    const D3D11_SUBRESOURCE_DATA data{rgba, UINT(desc.width * 4), UINT(desc.width * desc.height * 4)};
    TextureRecord record;
    D3D11_SHADER_RESOURCE_VIEW_DESC view{};
    view.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    view.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE3D;
    view.Texture3D = {0, 1};
    // The resource goes into volume and not texture, so GetTexture2D returns null for this handle
    // and CopyColorTexture rejects it.
    if (FAILED(m_device->CreateTexture3D(&volumeDesc, rgba ? &data : nullptr, &record.volume)) ||
        FAILED(m_device->CreateShaderResourceView(record.volume.Get(), &view, &record.shaderView)))
        return {};
    record.width = desc.width;
    record.height = desc.height;
    record.depth = desc.depth;
    record.is3D = true;
    return AllocTextureHandle(std::move(record));
}

// Gives out a handle before its size or contents are known. A 1 x 1 placeholder stands behind it,
// and the empty mark makes CopyColorTexture refuse it as a source until something is written. The
// first upload of another size or format replaces the placeholder and keeps the handle.
U7GpuHandle U7D3D11Device::CreateTextureName()
{
    const std::lock_guard lock(U7D3D11ComposeContextMutex());
    const U7GpuHandle name = CreateTexture2D({1, 1}, nullptr);
    if (TextureRecord* record = FindTexture(name))
        record->empty = true;
    return name;
}

// Wraps a texture made elsewhere. If reuse still names a record, that record is overwritten and
// its handle stays valid; otherwise a new handle is allocated, so the caller must keep the
// returned one.
U7GpuHandle U7D3D11Device::RegisterTexture2D(ID3D11Texture2D* texture, ID3D11ShaderResourceView* view, int width,
                                             int height, U7GpuHandle reuse)
{
    const std::lock_guard lock(U7D3D11ComposeContextMutex());
    if (!m_device || !texture || width < 1 || height < 1)
        return {};
    TextureRecord made;
    made.texture = texture;
    made.shaderView = view;
    // A view is made here only when the caller brought none.
    if (!view && FAILED(m_device->CreateShaderResourceView(texture, nullptr, &made.shaderView)))
        return {};
    D3D11_TEXTURE2D_DESC desc{};
    texture->GetDesc(&desc);
    // The target view is optional: if it can't be made, registration still succeeds and
    // TargetViewOf gives null for a framebuffer using this texture.
    if (desc.BindFlags & D3D11_BIND_RENDER_TARGET)
        m_device->CreateRenderTargetView(texture, nullptr, &made.targetView);
    // The size is the caller's and is not compared with the texture's own description, whereas the
    // format is read from that description.
    made.width = width;
    made.height = height;
    made.format = desc.Format;
    if (TextureRecord* existing = FindTexture(reuse)) {
        *existing = std::move(made);
        return reuse;
    }
    return AllocTextureHandle(std::move(made));
}

// Both plane views must come from the caller, since none is created here. The isNv12 mark keeps
// the texture out of in-place uploads, CopyColorTexture and ColorTextureOf. Rotation and the two
// colour flags are only stored.
U7GpuHandle U7D3D11Device::RegisterNv12Texture2D(ID3D11Texture2D* texture, ID3D11ShaderResourceView* luma,
                                                 ID3D11ShaderResourceView* chroma, int width, int height, int rotation,
                                                 bool bt709, bool fullRange, U7GpuHandle reuse)
{
    const std::lock_guard lock(U7D3D11ComposeContextMutex());
    if (!m_device || !texture || !luma || !chroma || width < 1 || height < 1)
        return {};
    TextureRecord made;
    made.texture = texture;
    made.shaderView = luma;
    made.chromaView = chroma;
    made.width = width;
    made.height = height;
    made.format = DXGI_FORMAT_NV12;
    made.isNv12 = true;
    made.rotation = rotation;
    made.bt709 = bt709;
    made.fullRange = fullRange;
    if (TextureRecord* existing = FindTexture(reuse)) {
        *existing = std::move(made);
        return reuse;
    }
    return AllocTextureHandle(std::move(made));
}

bool U7D3D11Device::IsNv12Texture(U7GpuHandle texture) const
{
    const std::lock_guard lock(U7D3D11ComposeContextMutex());
    const TextureRecord* record = FindTexture(texture);
    return record && record->isNv12;
}

// Hands out a plain pointer from the record. The lock ends on return, so the caller must make sure
// the record is not replaced or destroyed while it uses the pointer.
ID3D11Texture2D* U7D3D11Device::GetTexture2D(U7GpuHandle texture) const
{
    const std::lock_guard lock(U7D3D11ComposeContextMutex());
    const TextureRecord* record = FindTexture(texture);
    return record ? record->texture.Get() : nullptr;
}

bool U7D3D11Device::UpdateTexture2D(U7GpuHandle texture, int width, int height, const void* rgba)
{
    // Four channels of one byte, rows without padding: a width of 640 gives 2560 bytes per row.
    // The lock and the checks are in UpdatePlaneTexture.
    return UpdatePlaneTexture(texture, {width, height, 4, 1, width * 4}, rgba);
}

bool U7D3D11Device::UpdatePlaneTexture(U7GpuHandle texture, const U7PlaneDesc& desc, const void* pixels)
{
    const std::lock_guard lock(U7D3D11ComposeContextMutex());
    TextureRecord* record = FindTexture(texture);
    const DXGI_FORMAT format = PlaneFormat(desc);
    // Rows may be padded but not short. A 960 wide plane with two channels of two bytes needs at
    // least 3840 bytes per row.
    if (!record || !m_context || !pixels || !Fits(desc.width, desc.height) || format == DXGI_FORMAT_UNKNOWN ||
        desc.rowBytes < desc.width * desc.channels * desc.bytesPerChannel)
        return false;
    // Storage is reused only when it is a plain 2D texture of the same size and format. An NV12 or
    // volume record falls through and gets new storage.
    if (record->texture && !record->isNv12 && !record->is3D && record->width == desc.width &&
        record->height == desc.height && record->format == format) {
        // The null box means the whole texture, and rowBytes lets the copy step over padding at
        // the end of each source row.
        m_context->UpdateSubresource(record->texture.Get(), 0, nullptr, pixels, UINT(desc.rowBytes), 0);
        record->rowBytes = desc.rowBytes;
        record->empty = false;
        return true;
    }
    // Another size or format takes a new texture behind the same handle.
    TextureRecord made;
    // RGBA8 keeps the render target flag because the handle may be the colour texture of a
    // framebuffer, which finds its view through the record. Other plane formats are only sampled.
    const UINT bind = format == DXGI_FORMAT_R8G8B8A8_UNORM ? kSampledTarget : D3D11_BIND_SHADER_RESOURCE;
    if (!MakeTexture(desc.width, desc.height, format, bind, pixels, desc.rowBytes, made))
        return false;
    *record = std::move(made);
    return true;
}

bool U7D3D11Device::CopyColorTexture(U7GpuHandle source, U7GpuHandle destination)
{
    const std::lock_guard lock(U7D3D11ComposeContextMutex());
    TextureRecord* from = FindTexture(source);
    TextureRecord* to = FindTexture(destination);
    // The source must be RGBA8 with contents. The destination may differ in size or format, as it
    // is rebuilt below to match.
    if (!m_context || !from || !to || !from->texture || !to->texture || from->empty || from->isNv12 || to->isNv12 ||
        from->format != DXGI_FORMAT_R8G8B8A8_UNORM)
        return false;
    // Saved first, because UnbindTargetsAndTextures clears m_currentTarget.
    const U7GpuHandle bound = m_currentTarget;
    UnbindTargetsAndTextures();
    // CopyResource needs equal dimensions and compatible formats, so a destination that differs
    // gets new storage behind its handle.
    if ((to->width != from->width || to->height != from->height || to->format != from->format) &&
        !MakeTexture(from->width, from->height, from->format, kSampledTarget, nullptr, from->width * 4, *to))
        return false;
    m_context->CopyResource(to->texture.Get(), from->texture.Get());
    to->empty = false;
    BindRenderTarget(bound);
    return true;
}

void U7D3D11Device::DestroyTexture(U7GpuHandle& texture)
{
    const std::lock_guard lock(U7D3D11ComposeContextMutex());
    // Erasing the record drops its references. The smoke texture handle is cleared with it so that
    // it does not keep naming an erased id, and the caller's handle is emptied in either case.
    if (texture.id) {
        m_textures.erase(texture.id);
        if (texture == m_smokeTexture)
            m_smokeTexture = {};
    }
    texture = {};
}

bool U7D3D11Device::CreateColorRenderTarget(const U7TextureDesc& desc, bool withDepthStencil, U7GpuHandle& target,
                                            U7GpuHandle& colorTexture)
{
    const std::lock_guard lock(U7D3D11ComposeContextMutex());
    // Both outputs are empty after a failure: target is cleared here, and colorTexture comes back
    // empty or is destroyed when the depth buffer can't be made.
    target = {};
    colorTexture = CreateTexture2D(desc, nullptr);
    if (!colorTexture)
        return false;
    FramebufferRecord record;
    // The framebuffer stores the handle, not the view, so it follows the texture when its storage
    // is replaced.
    record.colorTexture = colorTexture;
    if (withDepthStencil) {
        // Depth and colour must have the same size to be bound together. The device is known to
        // exist here, since the colour texture was just created with it.
        const D3D11_TEXTURE2D_DESC depthDesc{
            UINT(desc.width),    UINT(desc.height),        1, 1, DXGI_FORMAT_D24_UNORM_S8_UINT, {1, 0},
            D3D11_USAGE_DEFAULT, D3D11_BIND_DEPTH_STENCIL, 0, 0};
        if (FAILED(m_device->CreateTexture2D(&depthDesc, nullptr, &record.depthTexture)) ||
            FAILED(m_device->CreateDepthStencilView(record.depthTexture.Get(), nullptr, &record.depthStencilView))) {
            DestroyTexture(colorTexture);
            return false;
        }
    }
    const std::uint64_t id = m_nextId++;
    m_framebuffers.emplace(id, std::move(record));
    target = {id, U7GpuHandle::Kind::RenderTarget};
    return true;
}

void U7D3D11Device::DestroyColorRenderTarget(U7GpuHandle& target, U7GpuHandle& colorTexture)
{
    const std::lock_guard lock(U7D3D11ComposeContextMutex());
    if (target.id) {
        // Compared before target is cleared. Otherwise a later copy would save this id and try to
        // bind a framebuffer that is gone.
        if (target == m_currentTarget)
            m_currentTarget = {};
        m_framebuffers.erase(target.id);
    }
    target = {};
    DestroyTexture(colorTexture);
}

// The empty handle stands for the back buffer. A framebuffer whose colour texture was destroyed
// gives null.
ID3D11RenderTargetView* U7D3D11Device::TargetViewOf(U7GpuHandle target)
{
    if (!target)
        return m_backBufferView.Get();
    const FramebufferRecord* framebuffer = FindFramebuffer(target);
    const TextureRecord* color = framebuffer ? FindTexture(framebuffer->colorTexture) : nullptr;
    return color ? color->targetView.Get() : nullptr;
}

ID3D11Texture2D* U7D3D11Device::ColorTextureOf(U7GpuHandle target)
{
    if (!target)
        return m_backBuffer.Get();
    const FramebufferRecord* framebuffer = FindFramebuffer(target);
    const TextureRecord* color = framebuffer ? FindTexture(framebuffer->colorTexture) : nullptr;
    return color && !color->isNv12 ? color->texture.Get() : nullptr;
}

// Direct3D 11 does not allow a resource to be read and written through bound views at once, so
// copies call this first. Texture units stay unbound afterwards; the callers here bind only the
// render target again. The context must not be null.
void U7D3D11Device::UnbindTargetsAndTextures()
{
    m_context->OMSetRenderTargets(0, nullptr, nullptr);
    m_currentTarget = {};
    for (std::size_t unit = 0; unit < m_unitViews.size(); ++unit) {
        if (m_unitViews[unit])
            SetUnitView(UINT(unit), nullptr);
    }
}

void U7D3D11Device::Blit(U7GpuHandle sourceTarget, U7GpuHandle destinationTarget, const U7BlitRect& source,
                         const U7BlitRect& destination)
{
    const std::lock_guard lock(U7D3D11ComposeContextMutex());
    // ColorTextureOf would turn an empty handle into the back buffer, so empty handles are kept
    // out and Blit works between framebuffers only.
    ID3D11Texture2D* from = sourceTarget ? ColorTextureOf(sourceTarget) : nullptr;
    ID3D11Texture2D* to = destinationTarget ? ColorTextureOf(destinationTarget) : nullptr;
    const int width = source.x1 - source.x0;
    const int height = source.y1 - source.y0;
    // There is no scaling or flipping: both rectangles must have the same positive size.
    if (!m_context || !from || !to || width <= 0 || height <= 0 || destination.x1 - destination.x0 != width ||
        destination.y1 - destination.y0 != height)
        return;
    D3D11_TEXTURE2D_DESC fromDesc{};
    D3D11_TEXTURE2D_DESC toDesc{};
    from->GetDesc(&fromDesc);
    to->GetDesc(&toDesc);
    // The source rectangle is clipped to its texture and the destination moves by the same amount.
    // Source x from -10 to 90 with destination x from 0 to 100 copies columns 0 to 89 to x = 10
    // onwards. The destination is not clipped: if the rest does not fit, nothing is copied.
    const int x0 = std::max(source.x0, 0);
    const int y0 = std::max(source.y0, 0);
    const int x1 = std::min(source.x1, int(fromDesc.Width));
    const int y1 = std::min(source.y1, int(fromDesc.Height));
    const int dx = destination.x0 + (x0 - source.x0);
    const int dy = destination.y0 + (y0 - source.y0);
    if (x1 <= x0 || y1 <= y0 || dx < 0 || dy < 0 || dx + (x1 - x0) > int(toDesc.Width) ||
        dy + (y1 - y0) > int(toDesc.Height))
        return;
    // A copy may not meet a bound view; the caller binds again.
    const U7GpuHandle bound = m_currentTarget;
    UnbindTargetsAndTextures();
    // The right, bottom and back edges are exclusive, so a 2D copy needs a depth range of 0 to 1.
    const D3D11_BOX box{UINT(x0), UINT(y0), 0, UINT(x1), UINT(y1), 1};
    m_context->CopySubresourceRegion(to, 0, UINT(dx), UINT(dy), 0, from, 0, &box);
    BindRenderTarget(bound);
}

// Copies the region into a CPU-readable staging texture, maps it and writes tightly packed rows of
// four bytes per pixel. The out buffer must hold width * height * 4 bytes. An empty target reads
// the back buffer.
bool U7D3D11Device::ReadRenderTarget(U7GpuHandle target, int x, int y, int width, int height, void* out)
{
    const std::lock_guard lock(U7D3D11ComposeContextMutex());
    ID3D11Texture2D* source = m_context ? ColorTextureOf(target) : nullptr;
    if (!source || !out || width < 1 || height < 1 || x < 0 || y < 0)
        return false;
    D3D11_TEXTURE2D_DESC sourceDesc{};
    source->GetDesc(&sourceDesc);
    if (x + width > int(sourceDesc.Width) || y + height > int(sourceDesc.Height))
        return false;
    // The back buffer is BGRA; a staging copy keeps the format of what it copies.
    if (!m_readbackTexture || m_readbackWidth != width || m_readbackHeight != height ||
        m_readbackFormat != sourceDesc.Format) {
        // Dropped before the new one is made, so after a failure the next call finds no texture
        // and tries again instead of trusting the old size.
        m_readbackTexture = nullptr;
        const D3D11_TEXTURE2D_DESC desc{
            UINT(width), UINT(height),          1, 1, sourceDesc.Format, {1, 0}, D3D11_USAGE_STAGING,
            0,           D3D11_CPU_ACCESS_READ, 0};
        if (FAILED(m_device->CreateTexture2D(&desc, nullptr, &m_readbackTexture)))
            return false;
        m_readbackWidth = width;
        m_readbackHeight = height;
        m_readbackFormat = sourceDesc.Format;
    }
    const D3D11_BOX box{UINT(x), UINT(y), 0, UINT(x + width), UINT(y + height), 1};
    m_context->CopySubresourceRegion(m_readbackTexture.Get(), 0, 0, 0, 0, source, 0, &box);
    D3D11_MAPPED_SUBRESOURCE mapped{};
    // Without the do-not-wait flag, Map blocks until the GPU has finished the copy, so a read-back
    // can stall the caller.
    if (FAILED(m_context->Map(m_readbackTexture.Get(), 0, D3D11_MAP_READ, 0, &mapped)))
        return false;
    auto* rows = static_cast<std::uint8_t*>(out);
    const std::size_t rowBytes = std::size_t(width) * 4;
    for (int row = 0; row < height; ++row) {
        std::uint8_t* to = rows + rowBytes * row;
        // RowPitch is the driver's choice and may exceed rowBytes, so rows are copied one by one:
        // at width 3, 12 bytes are taken from each row whatever the pitch.
        std::memcpy(to, static_cast<const std::uint8_t*>(mapped.pData) + std::size_t(mapped.RowPitch) * row, rowBytes);
        // Swapping bytes 0 and 2 turns BGRA into RGBA, so callers get the same order from the back
        // buffer as from an RGBA8 target: 10 20 30 FF becomes 30 20 10 FF.
        if (m_readbackFormat == DXGI_FORMAT_B8G8R8A8_UNORM) {
            for (std::size_t pixel = 0; pixel < rowBytes; pixel += 4)
                std::swap(to[pixel], to[pixel + 2]);
        }
    }
    // The staging texture is kept for the next read of the same size and format, and it must be
    // unmapped before the GPU can copy into it again.
    m_context->Unmap(m_readbackTexture.Get(), 0);
    return true;
}
