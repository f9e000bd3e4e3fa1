#pragma once

#include "compositor/text/DrawnPicture.h"
#include "compositor/text/GlyphLayerAtlas.h"
#include "compositor/text/TextComposition.h"

#include <cstdint>
#include <memory>
#include <optional>

/// The picture of a text clip. A change of its look paints the layers again; its animation only recomposes them.
/// Where the processor paints the layers (`RastersTextOnCpu`), a frame gathered asks for that painting as its work,
/// done without the scene's lock; the layers painted wait for the frame in a slot of the clip, keyed by what they
/// were painted from.
class TextPicture final : public DrawnPicture {
public:
    U7GpuHandle DrawCacheTexture(const FrameContext& frame, U7TrackClip& clip) override;
    /// Grows whenever the picture changes.
    std::uint64_t Version() const { return m_version; }
    /// From now on, the text clips and decorated letters of a frame gathered ask for their layers to be painted on the
    /// CPU as the frame's work: for an output whose device paints text there. Any thread.
    static void PaintLayersWhileFramesGather();
    /// What the layers painted ahead take now, those that a frame holds included; a clip that goes takes its own
    /// along. Any thread.
    static qsizetype BytesPaintedAhead();

    /// What the still layers of a text are painted from, at a time.
    struct RasterKey {
        std::int64_t syncCount;
        std::int64_t look;
        QSize size;

        static RasterKey Of(U7TextClip& clip, std::int64_t timeMs);
        bool operator==(const RasterKey&) const = default;
    };
    /// The whole picture of a decorated letter painted ahead from `key` by a frame's work, painted with the layers of
    /// texts and kept in the same slots; null when it is not.
    static std::shared_ptr<const QImage> LetterPaintedAhead(const U7TrackClip& clip, const RasterKey& key);

private:
    void PaintLayers(TextLayerPasses& passes, const U7TextClip& clip, const RasterKey& key);
    TextLayer Compose(TextLayerPasses& passes, const U7TextClip& clip, const RasterKey& key,
                      const U7TextClip::TextAnimFrame& animation);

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
