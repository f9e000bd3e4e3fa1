#pragma once

#include "compositor/text/DrawnPicture.h"
#include "compositor/text/TextLayerPasses.h"

#include <cstdint>
#include <optional>

/// The picture of a decorated letter. From the bottom up: background plate, shadow, bloom, outlines, fill and
/// foreground plate. Only the last can move, and only it is drawn again when it does.
class DecoratedLetterPicture final : public DrawnPicture {
public:
    U7GpuHandle DrawCacheTexture(const FrameContext& frame, U7TrackClip& clip) override;

private:
    TextLayerScratch m_scratch;
    std::optional<std::int64_t> m_syncCount;
    /// All but the foreground plate, premultiplied.
    TextLayer m_letters;
    std::optional<int> m_foregroundFrame;
    TextLayer m_output;
};
