/*
 * Recolours the composed frame by running one full-screen shader pass that samples the current
 * frame and writes to the scratch target, which is then adopted as the frame. The filter's class
 * selects the path: built-in filters go by their type, LUT filters by the tables loaded for their
 * file. On both paths a pass is begun first, which makes its program current, then the extra
 * uniforms are set, and Draw comes last. When a description or table is missing, no pass is begun
 * and the frame stays as it was.
 */
#include "compositor/FilterPainter.h"

#include "compositor/FrameContext.h"
#include "plugins/U7FilterLocal.h"
#include "plugins/U7FilterLut.h"
#include "plugins/U7LutFilterManager.h"

using Slot = FrameContext::Slot;

namespace {

/// One pass over the frame, whose result replaces it. The frame is on unit 0 and the tables follow it.
class FilterPass {
public:
    FilterPass(const FrameContext& frame, U7BuiltinProgram program, float intensity)
        : m_frame(frame),
          m_source(frame.targets.Frame().Texture()),
          m_ready(frame.BeginPass(frame.targets.Work(Slot::Scratch), program, frame.WholeTarget()))
    {
        if (m_ready)
            frame.device.SetFilterDrawParams({.f = frame.targetFlip, .intensity = intensity});
    }

    // Good for one call per pass, as m_source is read at construction and not refreshed after the
    // scratch target is adopted.
    void Draw(U7GpuHandle first = {}, U7GpuHandle second = {}, U7GpuHandle third = {}) const
    {
        if (!m_ready)
            return;
        // Four units are bound whatever the program needs; handles left out bind as empty on units
        // 1 to 3.
        m_frame.Draw({m_source, first, second, third});
        m_frame.targets.Adopt(Slot::Scratch);
    }

private:
    const FrameContext& m_frame;
    U7GpuHandle m_source;
    bool m_ready;
};

void DrawBuiltinFilter(const FrameContext& frame, const U7FilterLocal& filter)
{
    const auto pass = [&](U7BuiltinProgram program) { return FilterPass(frame, program, filter.GetIntensity()); };
    switch (filter.GetFilterType()) {
    case FilterType::BlackWhite: return pass(U7BuiltinProgram::BlackWhite).Draw();
    case FilterType::Nostalgia: return pass(U7BuiltinProgram::Nostalgia).Draw();
    case FilterType::YellowTone: return pass(U7BuiltinProgram::YellowTone).Draw();
    default: break;
    }
    // Types without a shader of their own share the Lut program and differ only in the table.
    if (const U7GpuHandle table = frame.textures.GetLutTextureHandle(filter.GetFilterType())) {
        const FilterPass lookUp = pass(U7BuiltinProgram::Lut);
        frame.device.SetUniform("textureLUT", 1);
        lookUp.Draw(table);
    }
}

void DrawLutFilter(const FrameContext& frame, const U7FilterLut& filter)
{
    IU7RenderDevice& device = frame.device;
    auto* filters = U7LutFilterManager::GetInstance();
    const auto desc = filters->GetDesc(filter.GetFilepath());
    if (!desc)
        return;
    // Only the tables of the filter's mode are set.
    const LutFilterTextures tables = filters->GetGpuTextures(&device, filter.GetFilepath());
    const float intensity = filter.GetIntensity() / 100;

    // The first complete set wins: strip, then background with skin, then 3D.
    if (tables.stripTexture) {
        const FilterPass pass(frame, U7BuiltinProgram::LutStrip2D, intensity);
        device.SetUniform("textureLUT", 1);
        device.SetUniform("skinOnly", desc->skinOnly);
        pass.Draw(tables.stripTexture);
    } else if (tables.bgTexture && tables.skinTexture) {
        const FilterPass pass(frame, U7BuiltinProgram::LutSkinBg, intensity);
        device.SetUniform("textureLUTBg", 1);
        device.SetUniform("textureLUTSkin", 2);
        device.SetUniform("textureMask", 3);
        // The mask is optional, so the shader is told whether unit 3 holds one.
        device.SetUniform("useMaskTex", desc->hasMask && tables.maskTexture);
        device.SetUniform("blurRadius", desc->blurRadius);
        // This is the canvas size, not the target's: a 1920x1080 canvas composed at 960x540 still
        // passes 1920 and 1080.
        device.SetUniform("resolutionX", frame.size.width());
        device.SetUniform("resolutionY", frame.size.height());
        pass.Draw(tables.bgTexture, tables.skinTexture, tables.maskTexture);
    } else if (tables.lut3dTexture) {
        const FilterPass pass(frame, U7BuiltinProgram::Lut3D, intensity);
        device.SetUniform("textureLUT3D", IU7RenderDevice::kCubeUnit);
        device.BindTexture3D(IU7RenderDevice::kCubeUnit, tables.lut3dTexture);
        pass.Draw();
        // Draw unbinds only the 2D textures it bound itself, so the 3D table is released here.
        device.BindTexture3D(IU7RenderDevice::kCubeUnit, {});
    }
}

} // namespace

void DrawFilter(const FrameContext& frame, const U7TrackClip& clip)
{
    if (const auto* builtin = dynamic_cast<const U7FilterLocal*>(&clip))
        DrawBuiltinFilter(frame, *builtin);
    else if (const auto* lut = dynamic_cast<const U7FilterLut*>(&clip))
        DrawLutFilter(frame, *lut);
}
