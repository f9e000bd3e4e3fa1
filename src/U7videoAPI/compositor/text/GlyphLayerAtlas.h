#pragma once

#include "compositor/text/GlyphAtlasPlan.h"
#include "compositor/text/TextComposition.h"

#include <functional>

/// Every style layer of a text with its glyphs kept apart, for animations that move glyphs and layers one by one.
/// Built once for a look; a frame then costs one pass of the animation per layer.
class GlyphLayerAtlas {
public:
    /// Which picture of some glyphs is wanted.
    struct Part {
        enum class Face { None, Silhouette, Fill };

        Face face;
        /// Beneath the face.
        std::span<const Outline> outlines = {};
    };
    /// Draws a part of those lines, the glyphs of one tile (`group`), with straight alpha, in the row order of the
    /// glyph passes.
    using PartRenderer = std::function<TextLayer(int group, const std::vector<LineLayout>& lines, const Part& part)>;

    static bool IsGlyphLayerAnim(const U7TextClip::TextAnimFrame& animation);
    /// The parts that building a tile asks of its renderer, so that they can be painted ahead; they point into `plan`
    /// and `effects`.
    static std::vector<Part> TileParts(const GlyphAtlasPlan& plan, const TextEffects& effects);

    /// `table` is the text's plain glyph table. The atlas is not ready afterwards when the text does not fit one.
    void BuildGlyphLayerAtlas(TextLayerPasses& passes, const DecoratedLetterParam& param, const TextEffects& effects,
                              GlyphTable table, const PartRenderer& renderGroupPart);
    /// The finished picture; null when the atlas is not ready or the animation has no program.
    TextLayer ComposeGlyphAnimLayersRhi(TextLayerPasses& passes, const TextStaticLayers& plates,
                                        const U7TextClip::TextAnimFrame& animation) const;

private:
    struct Layer {
        GlyphLayerKind kind = GlyphLayerKind::Fill;
        GpuTarget tiles;
        /// All glyphs at rest, as getFromColor expects them.
        TextLayer still;
    };

    void BuildTile(TextLayerPasses& passes, const GlyphAtlasPlan& plan, const TextEffects& effects, int group,
                   const std::function<TextLayer(const Part&)>& part);
    TextLayer RunGlyphLayerPass(TextLayerPasses& passes, U7GpuHandle program, std::size_t layer, float progress) const;

    std::vector<Layer> m_layers;
    GlyphTableOnGpu m_glyphs;
    bool m_ready = false;
};
