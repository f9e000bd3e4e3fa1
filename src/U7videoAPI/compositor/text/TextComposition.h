#pragma once

#include "compositor/text/GlyphTable.h"
#include "compositor/text/TextEffects.h"
#include "text/U7TextClip.h"

/// The still parts of a text, with straight alpha and in the row order of the glyph passes.
struct TextStaticLayers {
    TextLayer background;
    /// The white silhouette, where an effect needs it.
    TextLayer glyphMask;
    /// The fill, with its outlines unless they go around the extrusion.
    TextLayer glyphs;
    TextLayer foreground;
};

/// A glyph table and its texture.
struct GlyphTableOnGpu {
    GlyphTable table;
    GpuTexture texture;

    bool Upload(IU7RenderDevice& device, GlyphTable newTable);
};

/// The finished picture of a text that is animated as a whole, or not at all. From the bottom up: background plate,
/// shadow, extrusion, bloom, the outlines around the extrusion, glyphs, foreground plate. The plates stand still.
TextLayer ComposeTextLayersRhi(TextLayerPasses& passes, const TextStaticLayers& layers, const TextEffects& effects,
                               const U7TextClip::TextAnimFrame& animation, const GlyphTableOnGpu& glyphs);

/// Puts a text, top row first, between its plates.
TextLayer BetweenPlates(TextLayerPasses& passes, const TextStaticLayers& layers, const TextLayer& text);
