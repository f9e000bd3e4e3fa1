#pragma once

#include "render/U7GpuHandle.h"

#include <memory>

class U7TrackClip;
struct FrameContext;

/// The picture of a clip that has no pixels of its own: a text, a decorated letter or a text template.
/// It is drawn when first asked for and again only when it has changed. One serves one clip, on the thread that draws.
class DrawnPicture {
public:
    /// Null for a clip of any other kind.
    static std::unique_ptr<DrawnPicture> CreateFor(const U7TrackClip& clip);
    virtual ~DrawnPicture() = default;

    /// Straight alpha, top row first, of the clip's image size; empty when there is nothing to show.
    /// Good until the next call.
    virtual U7GpuHandle DrawCacheTexture(const FrameContext& frame, U7TrackClip& clip) = 0;
};
