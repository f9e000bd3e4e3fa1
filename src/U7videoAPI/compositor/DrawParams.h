#pragma once

#include "render/U7GpuTypes.h"

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>

#include <optional>

class U7MaskProperty;
class U7TrackClip;
class U7VideoPropertyInterface;
struct FrameContext;
struct FrameRequest;
struct ImageParam;

/// From a clip's settings to the parameter records of the GPU programs.
namespace u7_vout_detail {

/// Turns counter-clockwise on a canvas of that aspect ratio, keeping right angles.
U7Matrix4 SwitchRotationMatrix(int angleDegrees, float aspect);

/// The picture's top left corner on the canvas, before it is scaled and turned.
QPoint TopLeftOf(const ImageParam& placement, QSize canvas);
/// Moves the quad by output pixels, y down.
void MoveBy(U7ImageDrawParams& params, QPointF pixels, QSize canvas);
/// Whether the quad leaves no pixel of its target untouched.
bool CoversTarget(const U7ImageDrawParams& params);
/// Whether the quad is the target itself, neither turned nor moved by as much as a part of a pixel.
bool FillsTargetExactly(const U7ImageDrawParams& params);
/// Whether the quad, not turned, is `pixels` in size on a target of `target` and its edges fall between pixels, so
/// that each pixel of the target it covers lies on the centre of one pixel of the picture.
bool LiesOnWholePixels(const U7ImageDrawParams& params, QSize pixels, QSize target);

/// The pixels of a target that the quad of the video vertex stage touches, in memory rows.
struct QuadPixels {
    /// Every pixel that it may write lies within.
    QRect reach;
    /// It writes every pixel within; empty unless the quad lies square to the target.
    QRect replaced;
};
/// The box around the quad of the video vertex stage, in pixels of the target: x to the right and rows as in memory.
/// None for a quad that projects or reaches no finite place. `rowZeroAtBottom`: device y = -1 is memory row 0, as on
/// OpenGL; on Direct3D 11 y = +1 is.
std::optional<QRectF> AreaOf(const U7ImageDrawParams& params, QSize target, bool rowZeroAtBottom);
/// `rowZeroAtBottom` as for `AreaOf`.
QuadPixels PixelsOf(const U7ImageDrawParams& params, QSize target, bool rowZeroAtBottom);

/// Places the clip's picture, upright, and carries the progress of its enter or exit animation.
U7ImageDrawParams BuildClipImageDrawParams(const FrameRequest& frame, const U7TrackClip& clip, bool mirror);
/// Places the mask shape over the clip, or over the canvas for an effect clip.
U7ImageDrawParams BuildMaskDrawParams(const FrameContext& frame, const U7TrackClip& clip, const U7MaskProperty& mask);
/// Centres a picture and enlarges it until it covers the canvas.
U7ImageDrawParams BuildCoverImageDrawParams(QSize picture, QSize canvas);

U7VideoAdjustDrawParams BuildVideoAdjustDrawParams(const U7VideoPropertyInterface& properties, int clipFrame,
                                                   bool withColorKey);
/// The stages of the video program that would change anything.
U7VideoFeatures FeaturesOf(const U7VideoAdjustDrawParams& adjust);

} // namespace u7_vout_detail
