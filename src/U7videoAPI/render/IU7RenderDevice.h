#pragma once

#include "render/IU7ShaderCatalog.h"
#include "render/U7GpuTypes.h"

#include <optional>
#include <span>
#include <string_view>

class U7OpenglContext;

/// The GPU as the compositor sees it: thin, stateful and the same for every backend. A draw binds a target, sets a
/// viewport, chooses a program, hands it its parameters, binds textures and draws.
///
/// Owned by a video output and used by one thread at a time. Whatever it made is destroyed through it before it
/// goes. Nothing throws: a failure is an empty handle or false, and operations on empty handles do nothing.
/// Textures are filled and read in memory order, row 0 first, and v = 0 addresses row 0.
class IU7RenderDevice {
public:
    virtual ~IU7RenderDevice() = default;

    virtual U7RenderBackend GetBackend() const = 0;

    // Where devices differ, the compositor asks these, never which backend it draws on.

    /// Whether memory row 0 of a target is the bottom of the picture, at device y = -1; otherwise it is its top.
    virtual bool RowZeroAtBottom() const = 0;
    /// Whether text is rasterised on the processor, its layers uploaded and composed here, rather than drawn with the
    /// text programs of the catalog.
    virtual bool RastersTextOnCpu() const = 0;
    /// The smallest step, in texels, that the blurs of the built-in effects take between their taps.
    virtual float SmallestBlurStep() const = 0;
    /// Makes the device usable on the calling thread and fits the back buffer to the window.
    virtual bool MakeCurrent() = 0;
    /// Shows the window's back buffer.
    virtual void Present() = 0;
    /// Returns once everything drawn so far has been carried out.
    virtual void Finish() = 0;
    /// Has what was drawn so far carried out without waiting for it.
    virtual void Flush() = 0;
    virtual IU7ShaderCatalog& GetShaderCatalog() = 0;
    virtual U7OpenglContext* AsOpenglContext() { return nullptr; }

    // Textures, all with linear filtering. RGBA pixels are tightly packed.

    /// Null pixels leave the contents undefined.
    virtual U7GpuHandle CreateTexture2D(const U7TextureDesc& desc, const void* rgba) = 0;
    virtual U7GpuHandle CreateTexture3D(const U7TextureDesc& desc, const void* rgba) = 0;
    /// A texture without contents, for UpdateTexture2D or UpdatePlaneTexture to fill.
    virtual U7GpuHandle CreateTextureName() = 0;
    /// Replaces size and contents; the texture clamps from then on.
    virtual bool UpdateTexture2D(U7GpuHandle texture, int width, int height, const void* rgba) = 0;
    /// The same for video planes and glyph bitmaps.
    virtual bool UpdatePlaneTexture(U7GpuHandle texture, const U7PlaneDesc& desc, const void* pixels) = 0;
    /// Copies the whole of one RGBA texture into another.
    virtual bool CopyColorTexture(U7GpuHandle source, U7GpuHandle destination) = 0;
    virtual void DestroyTexture(U7GpuHandle& texture) = 0;

    // Render targets. The empty handle is the window's back buffer.

    /// On failure both handles are empty and nothing stays allocated.
    virtual bool CreateColorRenderTarget(const U7TextureDesc& desc, bool withDepthStencil, U7GpuHandle& target,
                                         U7GpuHandle& colorTexture) = 0;
    virtual void DestroyColorRenderTarget(U7GpuHandle& target, U7GpuHandle& colorTexture) = 0;
    virtual void BindRenderTarget(U7GpuHandle target) = 0;
    /// Clears the whole bound target, whatever the viewport.
    virtual void Clear(U7ClearMask mask, const U7ClearValue& value) = 0;
    /// Clears the colour of those rectangles of the bound target, in memory rows, whatever the viewport; the pixels
    /// outside them keep what they hold. Rectangles may overlap, and empty ones are skipped.
    virtual void ClearRects(std::span<const U7BlitRect> rects, const U7ClearValue& value) = 0;
    /// Copies colour between rectangles of equal size.
    virtual void Blit(U7GpuHandle sourceTarget, U7GpuHandle destinationTarget, const U7BlitRect& source,
                      const U7BlitRect& destination) = 0;
    /// Reads a rectangle as RGBA rows, memory row `y` first. Leaves the target bound.
    virtual bool ReadRenderTarget(U7GpuHandle target, int x, int y, int width, int height, void* out) = 0;

    // State of the following draws.

    virtual void SetViewport(const U7Viewport& viewport) = 0;
    virtual void UseProgram(U7GpuHandle program) = 0;
    virtual void BindTexture2D(int unit, U7GpuHandle texture) = 0;
    virtual void BindTexture3D(int unit, U7GpuHandle texture) = 0;
    virtual void SetStencilMode(U7StencilMode mode, std::uint8_t reference) = 0;
    virtual void SetColorWriteEnabled(bool enabled) = 0;

    // Parameters of the program in use. What the program does not declare is skipped.

    /// Also puts "texture1" on unit 0, "glyphTex" on 1, and "glyphLayerTex" and "maskScreen" on 2.
    virtual void SetImageDrawParams(const U7ImageDrawParams& params) = 0;
    /// The layer is on unit 0, what lies below it on unit 1.
    virtual void SetBlendDrawParams(const U7BlendDrawParams& params) = 0;
    virtual void SetFilterDrawParams(const U7FilterDrawParams& params) = 0;
    /// The outgoing picture is on unit 0, the incoming one on 1 and a mask on 2.
    virtual void SetTransitionDrawParams(const U7TransitionDrawParams& params) = 0;
    /// The Y plane and the chroma texture (U and V as its first two channels) are on the units kYuvPlaneUnits.
    virtual void SetYuvDrawParams(const U7YuvDrawParams& params) = 0;
    virtual void SetVideoAdjustDrawParams(const U7VideoAdjustDrawParams& params) = 0;
    /// Whether a texture effect is limited by the mask on unit 3.
    virtual void SetEffectTextureMask(bool useMask, bool invert) = 0;

    /// Sets a uniform by name. The values are converted to the type that the program declares, so this also serves
    /// integers, booleans, sampler units and arrays; values beyond the declared size are ignored.
    virtual void SetUniformValues(std::string_view name, std::span<const float> values) = 0;
    template <typename... Numbers>
    void SetUniform(std::string_view name, Numbers... numbers)
    {
        const float values[] = {static_cast<float>(numbers)...};
        SetUniformValues(name, values);
    }

    // Drawing.

    /// Draws the quad -1..1 with a program of the video or crop vertex stage.
    virtual void DrawFullscreenQuad(bool alphaBlend) = 0;
    /// Draws triangles with a program of the text or blur vertex stage.
    virtual void DrawTriangles(std::span<const U7OverlayVertex> vertices, U7BlendState blend) = 0;
    /// Blends lines or triangles in one colour, times the texture when one is given, with a program of the device's
    /// own. `roundPoint` keeps only the disc inscribed in the texture coordinates 0..1.
    virtual void DrawOverlay(U7OverlayTopology topology, std::span<const U7OverlayVertex> vertices,
                             const std::array<float, 4>& color, U7GpuHandle texture = {}, bool roundPoint = false,
                             float lineWidth = 1) = 0;
    /// Confines the draws that follow to a rectangle of the bound target, in memory rows, until it is called with none,
    /// so that a pass over part of a target costs that part; clears and copies are not confined. False, and nothing
    /// confined, where the device cannot: its draws then reach wherever their quads do.
    virtual bool ConfineDraws(const std::optional<U7BlitRect>& /*rect*/) { return false; }

    static constexpr int kScreenMaskUnit = 2;
    static constexpr int kEffectMaskUnit = 3;
    /// The unit of a 3-D colour table.
    static constexpr int kCubeUnit = 4;
    static constexpr std::array<int, 2> kYuvPlaneUnits = {0, 1};
};
