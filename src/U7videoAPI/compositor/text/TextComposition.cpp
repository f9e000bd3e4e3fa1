/*
 * Builds the picture of a text by stacking layers from the bottom up. The mask and the face of the
 * glyphs go through the same animation first, so the effects made from them follow the moving
 * letters. The effects are then laid over one another, the face goes on top, and BetweenPlates and
 * the overlay finish the picture.
 */
#include "compositor/text/TextComposition.h"

#include "compositor/text/TextFxOverlay.h"

bool GlyphTableOnGpu::Upload(IU7RenderDevice& device, GlyphTable newTable)
{
    // The table is replaced even if the upload then fails, so the result has to be checked.
    table = std::move(newTable);
    return EnsureFloatDataTexture(device, texture, table.values);
}

TextLayer ComposeTextLayersRhi(TextLayerPasses& passes, const TextStaticLayers& layers, const TextEffects& effects,
                               const U7TextClip::TextAnimFrame& animation, const GlyphTableOnGpu& glyphs)
{
    const TextFxOverlay fx(passes, animation);
    const bool hasGlyphs = glyphs.texture && glyphs.table.glyphCount > 0;
    // A null program means no animation pass: the layers are then only flipped, and blurred if the
    // overlay asks for it.
    const U7GpuHandle program = animation.active && hasGlyphs ? passes.PluginProgram(animation.id) : U7GpuHandle();
    const auto animated = [&](const TextLayer& layer) {
        // An animation reads through getFromColor, and so flips the layer as well.
        if (!program || !layer)
            return fx.Blurred(passes.Flipped(layer));
        return fx.Blurred(passes.RunTextLayerPass(program, {layer->Texture(), glyphs.texture.Handle()},
                                                  {animation.progress, glyphs.table.glyphCount}));
    };
    const TextLayer mask = animated(layers.glyphMask);
    const TextLayer face = animated(layers.glyphs);

    TextLayer stack;
    TextLayer field;
    if (effects.shadow)
        stack = BuildTextShadowLayer(passes, *effects.shadow, mask);
    if (effects.extrusion) {
        const TextLayer solid =
            BuildTextExtrudeLayer(passes, *effects.extrusion, effects.ExtrudeFromOutlined() ? face : mask);
        stack = passes.Over(stack, solid);
        // Flooded once, from the solid, as far as the widest outline needs; outlines of 2 and 6
        // pixels share one field with a reach of 6.
        if (effects.OutlineOutsideExtrude())
            field = BuildTextOutlineField(passes, solid, WidestOutline(effects.outlines));
    }
    if (effects.bloom)
        stack = passes.Over(stack, BuildTextGlowLayer(passes, *effects.bloom, mask));
    // Waits until the bloom is in the stack, so that the glow does not cover the rings.
    if (field) {
        for (const Outline& outline : effects.outlines)
            stack = passes.Over(stack, BuildTextOutlineRing(passes, field, outline));
    }
    return fx.CompositeTextFxOverlay(BetweenPlates(passes, layers, passes.Over(stack, face)), glyphs.table.contentUv);
}

TextLayer BetweenPlates(TextLayerPasses& passes, const TextStaticLayers& layers, const TextLayer& text)
{
    // The plates have not been through an animation pass, so they still need the flip that the
    // text has had.
    const TextLayer backed = passes.Over(passes.Flipped(layers.background), text);
    return passes.Over(backed, passes.Flipped(layers.foreground));
}
