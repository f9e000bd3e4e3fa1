/*
 * Draws a clip's mask shape into a work target and returns that target's texture with the invert
 * flag, or an empty result when there is no shape to draw or the pass cannot begin.
 */
#include "compositor/MaskPainter.h"

#include "clipmodel/U7TrackClip.h"
#include "clips/U7MaskProperty.h"
#include "compositor/DrawParams.h"
#include "compositor/FrameContext.h"

ScreenMask DrawMask(const FrameContext& frame, const U7TrackClip& clip, QPointF shift)
{
    const auto* mask = dynamic_cast<const U7MaskProperty*>(&clip);
    const U7GpuHandle shape = mask ? frame.textures.GetMaskTextureHandle(mask->Mask().type) : U7GpuHandle();
    if (!shape)
        return {};

    U7ImageDrawParams params = u7_vout_detail::BuildMaskDrawParams(frame, clip, *mask);
    u7_vout_detail::MoveBy(params, shift, frame.size);
    const GpuTarget& target = frame.targets.Work(FrameContext::Slot::MaskScreen);
    if (!frame.BeginPass(target, U7BuiltinProgram::Mask, params))
        return {};
    // Successive masks share this target, so without the clear an earlier shape could show around
    // the new one.
    target.BindAndClear();
    frame.Draw({shape});
    return {target.Texture(), mask->Mask().invert};
}
