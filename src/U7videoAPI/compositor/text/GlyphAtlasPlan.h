#pragma once

#include "compositor/text/GlyphTable.h"
#include "compositor/text/TextEffects.h"

#include <optional>
#include <vector>

/// The values are those that textLayerKind() gives an animation.
enum class GlyphLayerKind { Shadow = 0, Extrusion = 1, Glow = 2, OutlineOutsideExtrude = 3, Outline = 4, Fill = 5 };

/// How the glyphs of a text are spread over the tiles of an atlas, each tile as large as the text's image, so that no
/// two in a tile touch, effects included. An animation can then move a glyph without taking any of its neighbour along.
struct GlyphAtlasPlan {
    struct Layer {
        GlyphLayerKind kind;
        /// For the two kinds of outline.
        Outline outline = {};
    };
    struct Glyph {
        int tile;
        /// With its effects, in pixels with y upward.
        QRectF box;
    };

    /// In drawing order.
    std::vector<Layer> layers;
    /// In the order of the text.
    std::vector<Glyph> glyphs;
    int groupCount = 0;
    int columns = 1;
    int rows = 1;
};

/// Nothing for a text without glyphs, or with more glyphs, tiles or pixels than an atlas holds.
std::optional<GlyphAtlasPlan> PlanGlyphLayerAtlas(const DecoratedLetterParam& param, const TextEffects& effects);

/// The characters of one tile, each as a line of its own that spans its share of the line it came from, so that it
/// takes its piece of the underline along.
std::vector<LineLayout> GlyphGroupLayout(const DecoratedLetterParam& param, const GlyphAtlasPlan& plan, int group);

/// Adds what an animation needs to find a glyph in the atlas.
void AppendAtlasToGlyphTable(GlyphTable& table, const GlyphAtlasPlan& plan, QSize size);
