#pragma once

#include "compositor/text/CpuTextLayers.h"
#include "compositor/text/DrawnPicture.h"
#include "compositor/text/TextLayerPasses.h"
#include "compositor/text/TextPicture.h"

#include <QImage>

#include <cstdint>
#include <optional>

class U7DecoratedLetterClip;

/// The picture of a decorated letter. From the bottom up: background plate, shadow, bloom, outlines, fill and
/// foreground plate. Only the last can move, and only it is drawn again when it does.
///
/// OpenGL draws it with its text programs; Direct3D 11, whose programs draw no glyphs, takes it from the CPU raster,
/// which a frame gathered paints as its work, without the scene's lock.
class DecoratedLetterPicture final : public DrawnPicture {
public:
    U7GpuHandle DrawCacheTexture(const FrameContext& frame, U7TrackClip& clip) override;

    /// The whole picture on the CPU, with straight alpha and its top row first, at a time of the clip's own.
    static QImage RasterizeCpu(U7DecoratedLetterClip& clip, std::int64_t clipMs);
    /// Copies of all that picture is painted from, read under the scene's lock, so that any thread may paint it.
    static CpuTextStill StillOf(U7DecoratedLetterClip& clip, std::int64_t clipMs);
    /// What that picture is painted from at that time: a new layout, a size, a frame of the foreground plate.
    static TextPicture::RasterKey KeyOf(U7DecoratedLetterClip& clip, std::int64_t clipMs);

private:
    U7GpuHandle DrawOnCpu(const FrameContext& frame, U7DecoratedLetterClip& clip,
                          const std::optional<int>& foregroundFrame, std::int64_t clipMs);

    /// The CPU road's picture.
    GpuTexture m_rastered;
    TextLayerScratch m_scratch;
    std::optional<std::int64_t> m_syncCount;
    /// All but the foreground plate, premultiplied.
    TextLayer m_letters;
    std::optional<int> m_foregroundFrame;
    TextLayer m_output;
};
