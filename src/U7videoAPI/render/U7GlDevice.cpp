// The device's state and drawing. Textures and targets are in U7GlDeviceResources.cpp.
#include "render/U7GlDevice.h"

#include "render/DrawParamUniforms.h"
#include "render/U7OpenglContext.h"

#include <GL/glew.h>
#include <algorithm>

namespace {

/// Errors stay pending until they are read, so looking once per frame misses none.
void CheckGLError()
{
    if (const GLenum error = glGetError(); error != GL_NO_ERROR)
        qDebug("OpenGL错误 %u", error);
}

void ApplyBlendState(U7BlendState blend)
{
    if (blend == U7BlendState::Replace) {
        glDisable(GL_BLEND);
        return;
    }
    glEnable(GL_BLEND);
    glBlendFuncSeparate(blend == U7BlendState::StraightAlpha ? GL_SRC_ALPHA : GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                        GL_ONE_MINUS_SRC_ALPHA);
}

bool Has(U7ClearMask mask, U7ClearMask bit)
{
    return (static_cast<std::uint32_t>(mask) & static_cast<std::uint32_t>(bit)) != 0;
}

} // namespace

U7GlDevice::~U7GlDevice()
{
    // The delete calls act on whichever context is current, so it must be the one these objects
    // were made in. Array and buffer are made together, so a non-zero array stands for both.
    for (const VertexArray& vertices : {m_quad, m_stream}) {
        if (vertices.array) {
            glDeleteVertexArrays(1, &vertices.array);
            glDeleteBuffers(1, &vertices.buffer);
        }
    }
    if (m_curveBuffer)
        glDeleteBuffers(1, &m_curveBuffer);
    if (m_copyFramebuffer)
        glDeleteFramebuffers(1, &m_copyFramebuffer);
}

bool U7GlDevice::MakeCurrent()
{
    return m_context.MakeCurrent();
}

void U7GlDevice::Present()
{
    CheckGLError();
    m_context.SwapBuffers();
}

void U7GlDevice::Finish()
{
    glFinish();
}

void U7GlDevice::Flush()
{
    glFlush();
}

IU7ShaderCatalog& U7GlDevice::GetShaderCatalog()
{
    return m_context;
}

void U7GlDevice::BindRenderTarget(U7GpuHandle target)
{
    // GL_FRAMEBUFFER sets the drawing and the reading binding together. Id 0 is the context's
    // default framebuffer.
    glBindFramebuffer(GL_FRAMEBUFFER, target.id);
}

void U7GlDevice::Clear(U7ClearMask mask, const U7ClearValue& value)
{
    // Only the colour comes from the value; depth and stencil are cleared to what the GL state
    // holds, 1 and 0 by default. Write masks still apply, so a colour clear needs colour writes
    // enabled.
    glClearColor(value.r, value.g, value.b, value.a);
    // The scissor box confines clears too, and a clear is never confined.
    glDisable(GL_SCISSOR_TEST);
    glClear((Has(mask, U7ClearMask::Color) ? GL_COLOR_BUFFER_BIT : 0) |
            (Has(mask, U7ClearMask::Depth) ? GL_DEPTH_BUFFER_BIT : 0) |
            (Has(mask, U7ClearMask::Stencil) ? GL_STENCIL_BUFFER_BIT : 0));
    // Brings back the scissor state of the last ConfineDraws, which the clear had switched off.
    ConfineDraws(m_confined);
}

// The scissor box counts rows as memory does, from row 0 up.
void U7GlDevice::ClearRects(std::span<const U7BlitRect> rects, const U7ClearValue& value)
{
    glClearColor(value.r, value.g, value.b, value.a);
    glEnable(GL_SCISSOR_TEST);
    for (const U7BlitRect& rect : rects) {
        // A negative size would make glScissor fail and keep the previous box, and the clear would
        // then hit that box again. The far edges are exclusive: x0 = 10 and x1 = 30 clear 20
        // columns.
        if (rect.x1 <= rect.x0 || rect.y1 <= rect.y0)
            continue;
        glScissor(rect.x0, rect.y0, rect.x1 - rect.x0, rect.y1 - rect.y0);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    ConfineDraws(m_confined);
}

bool U7GlDevice::ReadRenderTarget(U7GpuHandle target, int x, int y, int width, int height, void* out)
{
    if (!out || width < 1 || height < 1)
        return false;
    // Software GL waits for everything it was given before it reads a target that is bound for drawing, even one
    // that it has finished; bound for reading alone, a finished target is read while it goes on drawing the others.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target.id);
    // Four bytes a pixel are written, so out needs width * height * 4 bytes: 64 by 64 takes 16384.
    // Rows come bottom row first.
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out);
    // On return the target is bound for drawing as well, whatever was bound before, so a caller
    // that was drawing elsewhere has to bind its own target again.
    BindRenderTarget(target);
    CheckGLError();
    return true;
}

void U7GlDevice::SetViewport(const U7Viewport& viewport)
{
    glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
}

// Software GL bins only the tiles within the scissor box, so a confined pass costs the pixels it may write.
bool U7GlDevice::ConfineDraws(const std::optional<U7BlitRect>& rect)
{
    // Clear and ClearRects pass m_confined itself to restore the scissor box, so this may be an
    // assignment to itself.
    m_confined = rect;
    if (!rect) {
        glDisable(GL_SCISSOR_TEST);
        return true;
    }
    glEnable(GL_SCISSOR_TEST);
    // A rectangle turned inside out is cut to size 0 and lets no pixel through, whereas no
    // rectangle at all lifts the limit.
    glScissor(rect->x0, rect->y0, std::max(rect->x1 - rect->x0, 0), std::max(rect->y1 - rect->y0, 0));
    return true;
}

void U7GlDevice::UseProgram(U7GpuHandle program)
{
    glUseProgram(program.id);
    // The uniform table is made when a program is first used and kept under its id. An empty
    // handle leaves no table, and then uniform values are dropped and draws do nothing.
    m_currentUniforms = program ? &m_uniformTables.try_emplace(program.id, program.id).first->second : nullptr;
}

void U7GlDevice::BindTexture2D(int unit, U7GpuHandle texture)
{
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture.id);
}

void U7GlDevice::BindTexture3D(int unit, U7GpuHandle texture)
{
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_3D, texture.id);
}

void U7GlDevice::SetStencilMode(U7StencilMode mode, std::uint8_t reference)
{
    if (mode == U7StencilMode::Off) {
        glDisable(GL_STENCIL_TEST);
        return;
    }
    const bool write = mode == U7StencilMode::Write;
    glEnable(GL_STENCIL_TEST);
    // Write passes everywhere and stores the reference where the depth test does not reject the
    // pixel; the other mode keeps just the pixels whose stencil equals the reference and changes
    // nothing. A shape written with 1 is thus matched by testing with 1.
    glStencilFunc(write ? GL_ALWAYS : GL_EQUAL, reference, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, write ? GL_REPLACE : GL_KEEP);
}

void U7GlDevice::SetColorWriteEnabled(bool enabled)
{
    // The four channels switch together. With them off, a draw in stencil write mode marks its
    // shape without changing the colour.
    glColorMask(enabled, enabled, enabled, enabled);
}

void U7GlDevice::SetUniformValues(std::string_view name, std::span<const float> values)
{
    // Values go to the program in use, so UseProgram has to come first.
    if (m_currentUniforms)
        m_currentUniforms->Set(name, values);
}

void U7GlDevice::SetImageDrawParams(const U7ImageDrawParams& params)
{
    SetDrawParamUniforms(*this, params);
}

void U7GlDevice::SetBlendDrawParams(const U7BlendDrawParams& params)
{
    SetDrawParamUniforms(*this, params);
}

void U7GlDevice::SetFilterDrawParams(const U7FilterDrawParams& params)
{
    SetDrawParamUniforms(*this, params);
}

void U7GlDevice::SetTransitionDrawParams(const U7TransitionDrawParams& params)
{
    SetDrawParamUniforms(*this, params);
}

void U7GlDevice::SetYuvDrawParams(const U7YuvDrawParams& params)
{
    SetDrawParamUniforms(*this, params);
}

void U7GlDevice::SetVideoAdjustDrawParams(const U7VideoAdjustDrawParams& params)
{
    SetDrawParamUniforms(*this, params);
    // The curves go into a buffer on a binding point, which is context state and not part of the
    // program, so they stay in place until the next call fills them again.
    FillAdjustCurveUbo(params);
}

// The video program's one uniform block, on binding point 0. In the std140 layout each array entry takes 16 bytes.
void U7GlDevice::FillAdjustCurveUbo(const U7VideoAdjustDrawParams& params)
{
    // The alignment makes sizeof(Entry) 16, so sample i lies at byte 16 * i; a bare float array
    // would put it at 4 * i and not fit the std140 layout.
    struct alignas(16) Entry {
        float value;
    };
    struct Block {
        std::array<Entry, 4 * U7VideoAdjustDrawParams::kCurveSamples> samples;
        std::int32_t enabled;
    } block{};

    // The iterator runs on from one curve to the next: with kCurveSamples values each, luma starts
    // at entry 0, red at kCurveSamples, green at twice and blue at three times that. Nothing
    // checks the end, so the curves together must not exceed the array.
    auto entry = block.samples.begin();
    for (const auto* curve : {&params.curveLuma, &params.curveR, &params.curveG, &params.curveB}) {
        for (const float sample : *curve)
            (entry++)->value = sample;
    }
    block.enabled = params.curveEnabled;

    if (!m_curveBuffer)
        glGenBuffers(1, &m_curveBuffer);
    // This binds the general GL_UNIFORM_BUFFER target along with point 0, and the upload below
    // relies on that. glBufferData gives the buffer new storage, so draws already issued keep the
    // curves they were given.
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, m_curveBuffer);
    glBufferData(GL_UNIFORM_BUFFER, sizeof block, &block, GL_STREAM_DRAW);
}

void U7GlDevice::SetEffectTextureMask(bool useMask, bool invert)
{
    // This sets the sampler's unit and the two switches; the mask texture itself is not bound
    // here.
    SetUniform("effectMask", kEffectMaskUnit);
    SetUniform("useEffectMask", useMask);
    SetUniform("effectMaskInvert", invert);
}

void U7GlDevice::EnsureFullscreenQuad()
{
    if (m_quad.array)
        return;
    // The strip runs lower left, lower right, upper left, upper right. Each texture coordinate is
    // (position + 1) / 2, so -1 gives 0 and 1 gives 1, with v = 0 at the bottom.
    static constexpr U7OverlayVertex kStrip[] = {{-1, -1, 0, 0}, {1, -1, 1, 0}, {-1, 1, 0, 1}, {1, 1, 1, 1}};
    glGenVertexArrays(1, &m_quad.array);
    glGenBuffers(1, &m_quad.buffer);
    glBindVertexArray(m_quad.array);
    glBindBuffer(GL_ARRAY_BUFFER, m_quad.buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof kStrip, kStrip, GL_STATIC_DRAW);
    // The vertex array remembers these pointers and the buffer behind them, so later draws need to
    // bind only the array. Position goes to attribute 0 and texture coordinate to attribute 1.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(U7OverlayVertex), nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(U7OverlayVertex),
                          reinterpret_cast<const void*>(offsetof(U7OverlayVertex, u)));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
}

void U7GlDevice::DrawFullscreenQuad(bool alphaBlend)
{
    if (!m_currentUniforms)
        return;
    EnsureFullscreenQuad();
    ApplyBlendState(alphaBlend ? U7BlendState::StraightAlpha : U7BlendState::Replace);
    // Needed on every draw: EnsureFullscreenQuad binds the array only when it creates it, and
    // DrawVertices binds another.
    glBindVertexArray(m_quad.array);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void U7GlDevice::DrawTriangles(std::span<const U7OverlayVertex> vertices, U7BlendState blend)
{
    DrawVertices(GL_TRIANGLES, vertices, blend);
}

void U7GlDevice::DrawOverlay(U7OverlayTopology topology, std::span<const U7OverlayVertex> vertices,
                             const std::array<float, 4>& color, U7GpuHandle texture, bool roundPoint, float lineWidth)
{
    // This replaces the caller's program, which must be set again before other draws. It precedes
    // the uniforms because they go to the program in use.
    UseProgram(m_context.GetProgram(U7BuiltinProgram::Overlay));
    SetUniformValues("uColor", color);
    SetUniform("uUseTexture", static_cast<bool>(texture));
    SetUniform("uRoundPoint", roundPoint);
    BindTexture2D(0, texture);
    glLineWidth(lineWidth);
    // Smoothed lines fade their edges through alpha, so they depend on the blending chosen in the
    // draw below; triangles are not affected.
    glEnable(GL_LINE_SMOOTH);
    DrawVertices(topology == U7OverlayTopology::Lines ? GL_LINES : GL_TRIANGLES, vertices, U7BlendState::StraightAlpha);
}

void U7GlDevice::DrawVertices(unsigned primitive, std::span<const U7OverlayVertex> vertices, U7BlendState blend)
{
    if (!m_currentUniforms || vertices.empty())
        return;
    if (!m_stream.array) {
        glGenVertexArrays(1, &m_stream.array);
        glGenBuffers(1, &m_stream.buffer);
    }
    glBindVertexArray(m_stream.array);
    glBindBuffer(GL_ARRAY_BUFFER, m_stream.buffer);
    // The whole buffer is replaced on each draw, so vertices of earlier draws need not be kept by
    // the caller or waited for.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size_bytes()), vertices.data(), GL_STREAM_DRAW);
    // Unlike the quad, all four floats of a vertex go to attribute 0 together, position first and
    // texture coordinate after it, and attribute 1 stays off. A program drawn this way has to read
    // its input in that form.
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(U7OverlayVertex), nullptr);
    glEnableVertexAttribArray(0);
    ApplyBlendState(blend);
    glDrawArrays(primitive, 0, static_cast<GLsizei>(vertices.size()));
}
