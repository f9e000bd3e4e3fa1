#pragma once

#include "compositor/BuiltinTextures.h"
#include "compositor/U7ContainerRenderResource.h"
#include "render/IU7RenderDevice.h"

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <optional>

class SceneBaseContainer;
class U7TrackClip;

/// A template whose scene is being drawn in a frame that may pause: its clip, known by its address and id in the scene
/// that holds it, and the template that holds that scene in turn, if any. After a pause inside, each is found again
/// from the outermost in, as each holds the scene of the next, before anything of its scene is touched.
struct EnclosingTemplate {
    SceneBaseContainer* scene;
    const U7TrackClip* clip;
    QString id;
    const EnclosingTemplate* outer;
};

/// Which frame is wanted, and what for.
struct FrameRequest {
    /// The canvas, in whose pixels clips are placed and measured.
    QSize size;
    /// The pixels of the frame, over which the canvas is stretched.
    QSize resolution;
    std::int64_t timeMs = 0;
    /// For the preview window rather than for a file or a thumbnail.
    bool isPreview = false;
    /// The frame starts as a checkerboard instead of black.
    bool transparentGrid = false;
    /// The frame starts transparent instead of black.
    bool transparent = false;
    /// Where not empty, the lowest picture is drawn only within this rectangle of the frame, top row first.
    QRect lowestWithin;
    /// Pictures that are on the GPU already are drawn as they are.
    bool reusePictures = false;
    /// Colour keys are off, so that the colour they would remove can be picked.
    bool pickingColor = false;
    /// The scene whose clips are drawn, under its lock: a frame that pauses for a thread waiting for the lock (see
    /// `FrameGivesWay`) finds the clips it has still to draw again there. A frame without one never pauses.
    SceneBaseContainer* scene = nullptr;
    /// Where `scene` is a template's, the template: a frame that pauses finds it again before its clips.
    const EnclosingTemplate* enclosing = nullptr;

    float AspectRatio() const { return static_cast<float>(size.width()) / static_cast<float>(size.height()); }
    /// The frame within the clip, at which its keyframed values are read.
    int ClipFrame(const U7TrackClip& clip) const;
};

/// What every painter gets while one scene's frame is being composed, with the draws that they all share.
/// Lives on the play thread for that one frame.
///
/// Frames and work targets hold their picture upright in device coordinates, so `targetFlip` is the `f` that draws
/// them back as they are. A clip's picture has its top row first in memory: `f` = 1 draws it upright, and drawing it
/// with `f` = `targetFlip` gives a target that has its top row first again.
struct FrameContext : FrameRequest {
    using Slot = U7ContainerRenderResource::Slot;

    IU7RenderDevice& device;
    IU7ShaderCatalog& catalog;
    U7ContainerRenderResource& targets;
    BuiltinTextures& textures;
    /// The output's OutputBlitFlipY.
    int targetFlip;
    /// Where the clip being drawn is confined to, in the frame's pixels and memory rows; the device confines its draws
    /// there too.
    std::optional<QRect> confined;

    /// Copies one target's picture over another as it is.
    U7ImageDrawParams WholeTarget() const { return {.f = targetFlip}; }

    /// Binds the whole target and readies the program for further parameters and Draw.
    /// False, and nothing is to be drawn, when either is missing.
    bool BeginPass(const GpuTarget& target, U7GpuHandle program, const U7ImageDrawParams& params) const;
    bool BeginPass(const GpuTarget& target, U7BuiltinProgram program, const U7ImageDrawParams& params) const;
    /// Draws the quad with the textures on the units from 0 up, and unbinds them.
    void Draw(std::initializer_list<U7GpuHandle> unitTextures, bool alphaBlend = false) const;

    /// One pass of the plain program.
    void DrawTexturedQuadRhi(const GpuTarget& target, U7GpuHandle texture, const U7ImageDrawParams& params,
                             bool alphaBlend = false) const;
    /// One direction of a Gaussian blur, whose taps lie `texelStep` texels apart (1 when that is not above 0).
    /// Replaces the whole target and keeps the order of the rows.
    void DrawSeparableBlurPass(bool horizontal, U7GpuHandle source, const GpuTarget& target, float gain,
                               float texelStep) const;
    /// Blurs `picture` in place by pairs of those passes, with `spare` of the same size in between.
    void Blur(const GpuTarget& picture, const GpuTarget& spare, int passPairs, float texelStep = 1) const;
};
