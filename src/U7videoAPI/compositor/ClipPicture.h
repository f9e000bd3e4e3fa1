#pragma once

#include "render/U7GpuTypes.h"

#include <QSize>

#include <optional>

class GpuTarget;
struct FrameContext;

/// A clip's current picture on the GPU, in whatever form it came. It owns nothing and is good for one frame.
struct ClipPicture {
    /// Straight-alpha RGBA, or the Y plane.
    U7GpuHandle texture;
    /// Set for a picture in planes.
    std::optional<U7YuvDrawParams> yuv = {};
    /// U in the first channel and V in the second.
    U7GpuHandle chroma = {};
    /// Of the Y plane.
    QSize lumaSize = {};
    /// Of the chroma planes.
    QSize chromaSize = {};
    /// Degrees clockwise that show it upright: 0, 90, 180 or 270.
    int rotation = 0;
    bool bottomRowFirst = false;
    /// Known to have no transparent pixel.
    bool opaque = false;

    explicit operator bool() const { return static_cast<bool>(texture); }
    /// Upright RGBA with the top row first, which any program can sample.
    bool IsPlain() const { return !yuv && rotation == 0 && !bottomRowFirst; }
};

/// What the video program does to a picture on its way.
struct PictureLook {
    U7VideoAdjustDrawParams adjust;
    /// Applies when the placement has `useMask`.
    U7GpuHandle screenMask;
};

/// Parameters that are meant for a plain picture, turned and flipped to suit this one's textures.
U7ImageDrawParams Oriented(U7ImageDrawParams params, const ClipPicture& picture);

/// Draws a picture in one pass, as `params` would place a plain one, with the cheapest program that can.
void DrawPicture(const FrameContext& frame, const GpuTarget& target, const ClipPicture& picture,
                 const U7ImageDrawParams& params, bool alphaBlend = false, const PictureLook& look = {});
