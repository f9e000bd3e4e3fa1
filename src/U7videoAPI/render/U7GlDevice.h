/*
 * Implements IU7RenderDevice on a borrowed OpenGL context, keeping a small record beside the
 * textures and framebuffers it creates. A create call enters the GL name in m_textures or
 * m_targets and returns it as a handle; updates, copies and destruction look the name up there
 * first, so a texture handle without a record is refused or merely emptied. A render target is a
 * framebuffer in m_targets plus a colour texture with its own entry in m_textures, and
 * DestroyColorRenderTarget releases the two together. The size limit and the framebuffer for
 * copies start at 0 and are obtained on first use, since the constructor makes no GL call.
 */
#pragma once

#include "render/GlUniformTable.h"
#include "render/IU7RenderDevice.h"

#include <QtGlobal>

#include <unordered_map>

/// The render device on OpenGL 3.3: handles are GL names, render targets are framebuffers and parameter records
/// become uniforms. Used only on the thread where its context, which must outlive it, is current.
class U7GlDevice final : public IU7RenderDevice {
public:
    explicit U7GlDevice(U7OpenglContext& context) : m_context(context) {}
    ~U7GlDevice() override;
    // A copy would hold the same GL names in its own records, so a texture destroyed through one
    // device would still count as alive in the other.
    Q_DISABLE_COPY_MOVE(U7GlDevice)

    U7RenderBackend GetBackend() const override { return U7RenderBackend::OpenGL; }
    // GL counts the rows of a framebuffer from the bottom, so row 0 in memory is the lowest line
    // of the picture.
    bool RowZeroAtBottom() const override { return true; }
    bool RastersTextOnCpu() const override { return false; }
    /// Blurs of less widen to half a texel, as they always have here.
    float SmallestBlurStep() const override { return 0.5f; }
    bool MakeCurrent() override;
    void Present() override;
    void Finish() override;
    void Flush() override;
    IU7ShaderCatalog& GetShaderCatalog() override;
    U7OpenglContext* AsOpenglContext() override { return &m_context; }

    U7GpuHandle CreateTexture2D(const U7TextureDesc& desc, const void* rgba) override;
    U7GpuHandle CreateTexture3D(const U7TextureDesc& desc, const void* rgba) override;
    U7GpuHandle CreateTextureName() override;
    bool UpdateTexture2D(U7GpuHandle texture, int width, int height, const void* rgba) override;
    bool UpdatePlaneTexture(U7GpuHandle texture, const U7PlaneDesc& desc, const void* pixels) override;
    bool CopyColorTexture(U7GpuHandle source, U7GpuHandle destination) override;
    // Takes the handle by reference to empty it, so that destroying it a second time does nothing.
    void DestroyTexture(U7GpuHandle& texture) override;

    // On failure both handles come back empty and nothing created on the way is kept.
    bool CreateColorRenderTarget(const U7TextureDesc& desc, bool withDepthStencil, U7GpuHandle& target,
                                 U7GpuHandle& colorTexture) override;
    void DestroyColorRenderTarget(U7GpuHandle& target, U7GpuHandle& colorTexture) override;
    void BindRenderTarget(U7GpuHandle target) override;
    void Clear(U7ClearMask mask, const U7ClearValue& value) override;
    void ClearRects(std::span<const U7BlitRect> rects, const U7ClearValue& value) override;
    void Blit(U7GpuHandle sourceTarget, U7GpuHandle destinationTarget, const U7BlitRect& source,
              const U7BlitRect& destination) override;
    bool ReadRenderTarget(U7GpuHandle target, int x, int y, int width, int height, void* out) override;

    void SetViewport(const U7Viewport& viewport) override;
    bool ConfineDraws(const std::optional<U7BlitRect>& rect) override;
    void UseProgram(U7GpuHandle program) override;
    void BindTexture2D(int unit, U7GpuHandle texture) override;
    void BindTexture3D(int unit, U7GpuHandle texture) override;
    void SetStencilMode(U7StencilMode mode, std::uint8_t reference) override;
    void SetColorWriteEnabled(bool enabled) override;

    void SetImageDrawParams(const U7ImageDrawParams& params) override;
    void SetBlendDrawParams(const U7BlendDrawParams& params) override;
    void SetFilterDrawParams(const U7FilterDrawParams& params) override;
    void SetTransitionDrawParams(const U7TransitionDrawParams& params) override;
    void SetYuvDrawParams(const U7YuvDrawParams& params) override;
    void SetVideoAdjustDrawParams(const U7VideoAdjustDrawParams& params) override;
    void SetEffectTextureMask(bool useMask, bool invert) override;
    void SetUniformValues(std::string_view name, std::span<const float> values) override;

    void DrawFullscreenQuad(bool alphaBlend) override;
    void DrawTriangles(std::span<const U7OverlayVertex> vertices, U7BlendState blend) override;
    void DrawOverlay(U7OverlayTopology topology, std::span<const U7OverlayVertex> vertices,
                     const std::array<float, 4>& color, U7GpuHandle texture, bool roundPoint, float lineWidth) override;

    /// Textures alive on this device, those of render targets included.
    std::size_t TextureCount() const { return m_textures.size(); }

private:
    // Zeros mean that nothing has been created, since GL never generates the name 0.
    struct VertexArray {
        unsigned array = 0;
        unsigned buffer = 0;
    };

    U7GpuHandle NewTexture(unsigned glTarget, bool clampToEdge);
    // Not const, because the first call stores the driver's limit in m_maxTextureSize.
    bool FitsTexture(int width, int height);
    void FillAdjustCurveUbo(const U7VideoAdjustDrawParams& params);
    void EnsureFullscreenQuad();
    void DrawVertices(unsigned primitive, std::span<const U7OverlayVertex> vertices, U7BlendState blend);

    U7OpenglContext& m_context;
    /// The storage that each texture has now, so that an update of the same shape does not allocate again.
    std::unordered_map<std::uint64_t, U7PlaneDesc> m_textures;
    /// The depth-stencil buffer of each framebuffer, or 0.
    std::unordered_map<std::uint64_t, unsigned> m_targets;
    // An unordered_map keeps its elements in place when it grows, so a pointer to a table here
    // stays valid until that table is erased.
    std::unordered_map<std::uint64_t, GlUniformTable> m_uniformTables;
    const GlUniformTable* m_currentUniforms = nullptr;
    /// Where ConfineDraws holds the draws.
    std::optional<U7BlitRect> m_confined;
    VertexArray m_quad;
    VertexArray m_stream;
    unsigned m_curveBuffer = 0;
    // Made by the first CopyColorTexture and reused after that; between copies it has no texture
    // attached.
    unsigned m_copyFramebuffer = 0;
    // 0 until FitsTexture has asked the driver.
    int m_maxTextureSize = 0;
};
