#include "compositor/FrameContext.h"

#include "clipmodel/U7TrackClip.h"

int FrameRequest::ClipFrame(const U7TrackClip& clip) const
{
    return clip.GetOffsetFrame(U7Time(timeMs, true));
}

bool FrameContext::BeginPass(const GpuTarget& target, U7GpuHandle program, const U7ImageDrawParams& params) const
{
    if (!target || !program)
        return false;
    target.Bind();
    device.UseProgram(program);
    device.SetImageDrawParams(params);
    return true;
}

bool FrameContext::BeginPass(const GpuTarget& target, U7BuiltinProgram program, const U7ImageDrawParams& params) const
{
    return BeginPass(target, catalog.GetProgram(program), params);
}

void FrameContext::Draw(std::initializer_list<U7GpuHandle> unitTextures, bool alphaBlend) const
{
    int unit = 0;
    for (const U7GpuHandle texture : unitTextures)
        device.BindTexture2D(unit++, texture);
    device.DrawFullscreenQuad(alphaBlend);
    // The next pass may well draw into one of them.
    while (unit > 0)
        device.BindTexture2D(--unit, {});
}

void FrameContext::DrawTexturedQuadRhi(const GpuTarget& target, U7GpuHandle texture, const U7ImageDrawParams& params,
                                       bool alphaBlend) const
{
    if (texture && BeginPass(target, catalog.GetVideoProgramVariant({}), params))
        Draw({texture}, alphaBlend);
}

void FrameContext::DrawSeparableBlurPass(bool horizontal, U7GpuHandle source, const GpuTarget& target, float gain,
                                         float texelStep) const
{
    if (!BeginPass(target, U7BuiltinProgram::Blur, {}))
        return;
    device.SetUniform("horizontal", horizontal);
    device.SetUniform("gain", gain);
    // Exactly as asked on both backends. Rounding a small step up to a whole texel would blur a text that is nearly
    // sharp more than one that is less so, at the end of a text's blur animation.
    device.SetUniform("texelStep", texelStep > 0 ? texelStep : 1.0f);

    const float bottom = targetFlip ? 1 : 0;
    const float top = 1 - bottom;
    const U7OverlayVertex quad[] = {{-1, -1, 0, bottom}, {1, -1, 1, bottom}, {-1, 1, 0, top},
                                    {-1, 1, 0, top},     {1, -1, 1, bottom}, {1, 1, 1, top}};
    device.BindTexture2D(0, source);
    device.DrawTriangles(quad, U7BlendState::Replace);
    device.BindTexture2D(0, {});
}

void FrameContext::Blur(const GpuTarget& picture, const GpuTarget& spare, int passPairs, float texelStep) const
{
    for (int pair = 0; pair < passPairs && spare; ++pair) {
        DrawSeparableBlurPass(true, picture.Texture(), spare, 1, texelStep);
        DrawSeparableBlurPass(false, spare.Texture(), picture, 1, texelStep);
    }
}
