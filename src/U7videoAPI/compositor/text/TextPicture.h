#pragma once

#include "compositor/text/DrawnPicture.h"
#include "compositor/text/GlyphLayerAtlas.h"
#include "compositor/text/TextComposition.h"

#include <cstdint>
#include <optional>

/// The picture of a text clip. A change of its look paints the layers again; its animation only recomposes them.
class TextPicture final : public DrawnPicture {
public:
    U7GpuHandle DrawCacheTexture(const FrameContext& frame, U7TrackClip& clip) override;
    /// Grows whenever the picture changes.
    std::uint64_t Version() const { return m_version; }

private:
    struct RasterKey {
        std::int64_t syncCount;
        std::int64_t look;
        QSize size;

        bool operator==(const RasterKey&) const = default;
    };

    void PaintLayers(TextLayerPasses& passes, const U7TextClip& clip);
    TextLayer Compose(TextLayerPasses& passes, const U7TextClip::TextAnimFrame& animation);

    TextLayerScratch m_scratch;

    /// What the members below were made for.
    std::optional<RasterKey> m_rasterKey;
    DecoratedLetterParam m_param;
    TextEffects m_effects;
    TextStaticLayers m_layers;
    GlyphTableOnGpu m_glyphs;
    /// Built when an animation first needs it.
    GlyphLayerAtlas m_atlas;
    bool m_atlasIsCurrent = false;

    std::int64_t m_animKey = 0;
    TextLayer m_output;
    std::uint64_t m_version = 0;
};
