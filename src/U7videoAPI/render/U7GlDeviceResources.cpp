// The device's textures and render targets.
#include "render/U7GlDevice.h"

#include <GL/glew.h>

#include <QScopeGuard>

namespace {

/// No program samples this unit, so creating or filling a texture disturbs nothing that a draw has bound.
constexpr int kWorkUnit = 7;

// Acts on the texture bound to `target` on the active unit. The R axis has no effect on sampling a
// 2D texture, so one loop serves 2D and 3D.
void SetWrap(GLenum target, bool clampToEdge)
{
    for (const GLenum axis : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R})
        glTexParameteri(target, axis, clampToEdge ? GL_CLAMP_TO_EDGE : GL_REPEAT);
}

// Describes tightly packed 8-bit RGBA: a width of 1920 gives rows of 7680 bytes.
U7PlaneDesc RgbaPlane(int width, int height)
{
    return {width, height, 4, 1, width * 4};
}

/// Fills the bound texture, which has the storage `current`.
void Upload(U7PlaneDesc& current, const U7PlaneDesc& desc, const void* pixels)
{
    const bool deep = desc.bytesPerChannel == 2;
    const GLenum format = desc.channels == 4 ? GL_RGBA : desc.channels == 2 ? GL_RG : GL_RED;
    const GLenum type = deep ? GL_UNSIGNED_SHORT : GL_UNSIGNED_BYTE;
    // Rows may start at any byte. With GL's default alignment of 4, a one-channel row of 5 bytes
    // would be taken to occupy 8, and the picture would shear.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // GL wants the row distance in pixels, not bytes: rowBytes 4096 with 2 channels of 2 bytes is
    // 4096 / 4 = 1024. The distance therefore has to be a whole number of pixels.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, desc.rowBytes / (desc.channels * desc.bytesPerChannel));
    // The comparison covers rowBytes too, so a new row distance alone also allocates again. Null
    // pixels are allowed only when the shapes differ: glTexImage2D then just allocates, whereas
    // glTexSubImage2D would read from the null address.
    if (current == desc) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, desc.width, desc.height, format, type, pixels);
    } else {
        const GLint storage = format == GL_RGBA ? (deep ? GL_RGBA16 : GL_RGBA8)
                              : format == GL_RG ? (deep ? GL_RG16 : GL_RG8)
                                                : (deep ? GL_R16 : GL_R8);
        glTexImage2D(GL_TEXTURE_2D, 0, storage, desc.width, desc.height, 0, format, type, pixels);
        current = desc;
    }
    // The row length is global state; left set, it would skew later uploads that expect tightly
    // packed rows, such as the one in CreateTexture3D.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

// The result must be kept in a variable, as the guard rebinds when it is destroyed. Only the draw
// binding is remembered, and GL_FRAMEBUFFER sets both, so reading and drawing end up on the same
// framebuffer.
[[nodiscard]] auto KeepBoundFramebuffer()
{
    GLint bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    return qScopeGuard([bound] { glBindFramebuffer(GL_FRAMEBUFFER, bound); });
}

} // namespace

bool U7GlDevice::FitsTexture(int width, int height)
{
    // Asked on first use because the query needs a current context.
    if (m_maxTextureSize == 0)
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m_maxTextureSize);
    return width >= 1 && height >= 1 && width <= m_maxTextureSize && height <= m_maxTextureSize;
}

/// Leaves the new texture bound.
U7GpuHandle U7GlDevice::NewTexture(unsigned glTarget, bool clampToEdge)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    glActiveTexture(GL_TEXTURE0 + kWorkUnit);
    glBindTexture(glTarget, name);
    // GL's default minifying filter reads mipmaps. These textures have level 0 alone, so with that
    // default they would be incomplete and could not be sampled.
    glTexParameteri(glTarget, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(glTarget, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    SetWrap(glTarget, clampToEdge);
    // The empty record has width 0 and so equals no valid shape, which makes the first Upload
    // allocate storage.
    m_textures[name] = {};
    return {name, U7GpuHandle::Kind::Texture};
}

U7GpuHandle U7GlDevice::CreateTexture2D(const U7TextureDesc& desc, const void* rgba)
{
    if (!FitsTexture(desc.width, desc.height))
        return {};
    const U7GpuHandle texture = NewTexture(GL_TEXTURE_2D, desc.clampToEdge);
    Upload(m_textures[texture.id], RgbaPlane(desc.width, desc.height), rgba);
    return texture;
}

U7GpuHandle U7GlDevice::CreateTexture3D(const U7TextureDesc& desc, const void* rgba)
{
    if (!FitsTexture(desc.width, desc.height) || desc.depth < 1)
        return {};
    const U7GpuHandle texture = NewTexture(GL_TEXTURE_3D, desc.clampToEdge);
    // The record in m_textures stays empty, so CopyColorTexture refuses a 3D texture as its
    // source.
    glTexImage3D(GL_TEXTURE_3D, 0, GL_RGBA8, desc.width, desc.height, desc.depth, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return texture;
}

U7GpuHandle U7GlDevice::CreateTextureName()
{
    // The texture has no storage until its first update, which also replaces the repeat wrapping
    // with clamping.
    return NewTexture(GL_TEXTURE_2D, false);
}

bool U7GlDevice::UpdateTexture2D(U7GpuHandle texture, int width, int height, const void* rgba)
{
    return UpdatePlaneTexture(texture, RgbaPlane(width, height), rgba);
}

bool U7GlDevice::UpdatePlaneTexture(U7GpuHandle texture, const U7PlaneDesc& desc, const void* pixels)
{
    // Everything is checked before anything is bound, so a refused update leaves the texture as it
    // was. A row must hold at least its pixels: 1920 pixels of 2 one-byte channels need rowBytes
    // of 3840 or more.
    const auto storage = m_textures.find(texture.id);
    if (storage == m_textures.end() || !pixels || !FitsTexture(desc.width, desc.height) ||
        desc.rowBytes < desc.width * desc.channels * desc.bytesPerChannel)
        return false;
    BindTexture2D(kWorkUnit, texture);
    SetWrap(GL_TEXTURE_2D, true);
    Upload(storage->second, desc, pixels);
    return true;
}

bool U7GlDevice::CopyColorTexture(U7GpuHandle source, U7GpuHandle destination)
{
    const auto from = m_textures.find(source.id);
    const auto to = m_textures.find(destination.id);
    // A source that was never filled has width 0 and nothing to copy.
    if (from == m_textures.end() || to == m_textures.end() || from->second.width < 1)
        return false;

    // The destination becomes 8-bit RGBA whatever layout the source has; only the size is taken
    // over.
    const U7PlaneDesc desc = RgbaPlane(from->second.width, from->second.height);
    BindTexture2D(kWorkUnit, destination);
    if (to->second != desc)
        Upload(to->second, desc, nullptr);

    const auto restore = KeepBoundFramebuffer();
    if (!m_copyFramebuffer)
        glGenFramebuffers(1, &m_copyFramebuffer);
    // glCopyTexSubImage2D reads from the read framebuffer and writes to the bound texture, so the
    // source is attached here while the destination stays bound on the work unit.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_copyFramebuffer);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, source.id, 0);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, desc.width, desc.height);
    // An attached texture would outlive its deletion.
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    return true;
}

void U7GlDevice::DestroyTexture(U7GpuHandle& texture)
{
    // An empty or unknown handle erases nothing, so GL is not called, but the handle is still
    // emptied.
    if (m_textures.erase(texture.id)) {
        const GLuint name = texture.id;
        glDeleteTextures(1, &name);
    }
    texture = {};
}

bool U7GlDevice::CreateColorRenderTarget(const U7TextureDesc& desc, bool withDepthStencil, U7GpuHandle& target,
                                         U7GpuHandle& colorTexture)
{
    target = {};
    colorTexture = CreateTexture2D(desc, nullptr);
    if (!colorTexture)
        return false;

    const auto restore = KeepBoundFramebuffer();
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture.id, 0);
    target = {framebuffer, U7GpuHandle::Kind::RenderTarget};

    // The entry is made even without a depth-stencil buffer, because DestroyColorRenderTarget
    // deletes only framebuffers it finds here. The reference lets glGenRenderbuffers write the
    // name straight into the map, so the failure path below releases it too.
    GLuint& depthStencil = m_targets[framebuffer];
    if (withDepthStencil) {
        glGenRenderbuffers(1, &depthStencil);
        glBindRenderbuffer(GL_RENDERBUFFER, depthStencil);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, desc.width, desc.height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
    }

    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
        return true;
    // This deletes the framebuffer while it is bound, which makes GL fall back to framebuffer 0;
    // the guard then binds the earlier one again.
    DestroyColorRenderTarget(target, colorTexture);
    return false;
}

void U7GlDevice::DestroyColorRenderTarget(U7GpuHandle& target, U7GpuHandle& colorTexture)
{
    if (const auto record = m_targets.extract(target.id)) {
        const GLuint framebuffer = target.id;
        glDeleteFramebuffers(1, &framebuffer);
        // GL ignores the name 0, so a target without a depth-stencil buffer needs no special case.
        glDeleteRenderbuffers(1, &record.mapped());
    }
    target = {};
    DestroyTexture(colorTexture);
}

void U7GlDevice::Blit(U7GpuHandle sourceTarget, U7GpuHandle destinationTarget, const U7BlitRect& source,
                      const U7BlitRect& destination)
{
    const auto restore = KeepBoundFramebuffer();
    // An empty handle has id 0, which is GL's default framebuffer.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, sourceTarget.id);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, destinationTarget.id);
    // The scissor box confines copies too, and a copy is never confined.
    glDisable(GL_SCISSOR_TEST);
    // GL takes corners rather than sizes, and scales by the nearest pixel if the rectangles differ
    // in size. Swapping y0 and y1 in one of them flips the picture.
    glBlitFramebuffer(source.x0, source.y0, source.x1, source.y1, destination.x0, destination.y0, destination.x1,
                      destination.y1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    ConfineDraws(m_confined);
}
