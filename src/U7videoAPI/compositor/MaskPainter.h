#pragma once

#include "render/U7GpuHandle.h"

#include <QPointF>

class U7TrackClip;
struct FrameContext;

/// A clip's mask shape, drawn at the size of the frame. Good until the next mask is drawn.
struct ScreenMask {
    /// Empty for a clip without a mask.
    U7GpuHandle texture;
    bool invert = false;

    explicit operator bool() const { return static_cast<bool>(texture); }
};

/// Draws the clip's mask, moved by `shift` output pixels.
ScreenMask DrawMask(const FrameContext& frame, const U7TrackClip& clip, QPointF shift = {});
