#pragma once

#include "foundation/U7Time.h"

#include <QImage>

#include <memory>

class AnimatedImage;
class U7TrackClip;
class U7VideoContext;

/// Reads the frames of a video's or a sticker's file with a decoder of its own, which leaves the clip to the play
/// thread. GUI thread.
class MaterialFrames {
public:
    MaterialFrames();
    ~MaterialFrames();

    /// False for a file that cannot be read, and for any other kind of clip.
    bool Open(const U7TrackClip& clip);
    /// The frame at a time of the material, with pixels of its own; null when there is none.
    QImage At(const U7Time& time);
    /// 0 unless a video is open.
    std::int64_t VideoDurationMs() const;

private:
    std::unique_ptr<U7VideoContext> m_video;
    std::unique_ptr<AnimatedImage> m_sticker;
};
