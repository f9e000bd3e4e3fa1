/*
 * Draws each style layer of a text into a tiled target once, then runs an animation's program over
 * those tiles for every frame. Building goes from the plan to cleared targets, tiles, the uploaded
 * glyph table and at last the stills, and only a build that gets through all of it marks the atlas
 * ready. Composing reads that state without changing it. A layer's index in the plan, in the
 * member list and in the program's parameters is the same number.
 */
#include "compositor/text/GlyphLayerAtlas.h"

#include "compositor/FrameContext.h"
#include "compositor/text/TextFxOverlay.h"
#include "text/anim/U7TextAnimPluginManager.h"

using Face = GlyphLayerAtlas::Part::Face;

// The plugin is looked up only for an active animation; it must both work on glyphs and bring a
// shader of its own.
bool GlyphLayerAtlas::IsGlyphLayerAnim(const U7TextClip::TextAnimFrame& animation)
{
    const auto plugin = animation.active ? U7TextAnimPluginManager::GetInstance()->GetPlugin(animation.id) : nullptr;
    return plugin && plugin->glyph && !plugin->shader.isEmpty();
}

// Must follow the order and conditions of `BuildTile`. With a mask needed and two plain outlines,
// the parts are the silhouette, one picture for each outline, and the fill.
std::vector<GlyphLayerAtlas::Part> GlyphLayerAtlas::TileParts(const GlyphAtlasPlan& plan, const TextEffects& effects)
{
    // As `BuildTile` asks for them; the other layers are made from these by the device.
    std::vector<Part> parts;
    if (effects.NeedsMask())
        parts.push_back({Face::Silhouette});
    for (const GlyphAtlasPlan::Layer& layer : plan.layers) {
        if (layer.kind == GlyphLayerKind::Extrusion && effects.ExtrudeFromOutlined())
            parts.push_back({Face::Fill, effects.outlines});
        else if (layer.kind == GlyphLayerKind::Outline)
            parts.push_back({Face::None, {&layer.outline, 1}});
        else if (layer.kind == GlyphLayerKind::Fill)
            parts.push_back({Face::Fill});
    }
    return parts;
}

void GlyphLayerAtlas::BuildGlyphLayerAtlas(TextLayerPasses& passes, const DecoratedLetterParam& param,
                                           const TextEffects& effects, GlyphTable table,
                                           const PartRenderer& renderGroupPart)
{
    // Cleared first, so that each early return below leaves an atlas that composing refuses.
    m_ready = false;
    const std::optional<GlyphAtlasPlan> plan = PlanGlyphLayerAtlas(param, effects);
    m_layers.resize(plan ? plan->layers.size() : 0);
    if (!plan)
        return;

    IU7RenderDevice& device = passes.Frame().device;
    for (std::size_t index = 0; index < m_layers.size(); ++index) {
        Layer& layer = m_layers[index];
        layer.kind = plan->layers[index].kind;
        // The pass that makes a still also takes this member as its input, so the picture of an
        // earlier look must be gone by then.
        layer.still.reset();
        if (!layer.tiles.Ensure(device, {param.size.width() * plan->columns, param.size.height() * plan->rows}))
            return;
        // A tile whose picture cannot be made is skipped later and has to stay blank.
        layer.tiles.BindAndClear();
    }
    for (int group = 0; group < plan->groupCount; ++group) {
        const std::vector<LineLayout> lines = GlyphGroupLayout(param, *plan, group);
        BuildTile(passes, *plan, effects, group,
                  [&](const Part& part) { return passes.Flipped(renderGroupPart(group, lines, part)); });
    }

    // The atlas part has to be in the table before the upload, and the upload done before the
    // stills, whose pass reads it.
    AppendAtlasToGlyphTable(table, *plan, param.size);
    if (!m_glyphs.Upload(device, std::move(table)))
        return;
    // The static program gets this flag in the place where an animation gets its progress: 0 for a
    // target that flips, 1 otherwise.
    const float turnOver = passes.Frame().targetFlip ? 0 : 1;
    for (std::size_t index = 0; index < m_layers.size(); ++index)
        m_layers[index].still = RunGlyphLayerPass(passes, passes.Program(TextProgram::GlyphStatic), index, turnOver);
    // Passes that failed along the way do not stop the build, so their failure is collected here.
    m_ready = !passes.TakeFailure();
}

void GlyphLayerAtlas::BuildTile(TextLayerPasses& passes, const GlyphAtlasPlan& plan, const TextEffects& effects,
                                int group, const std::function<TextLayer(const Part&)>& part)
{
    // Drawn once for the tile and shared by shadow, glow and an extrusion that does not start from
    // the outlined letters.
    const TextLayer mask = effects.NeedsMask() ? part({Face::Silhouette}) : nullptr;
    // Set while the extrusion is built and read by the rings after it, which relies on the plan's
    // layer order.
    TextLayer field;
    const auto build = [&](const GlyphAtlasPlan::Layer& layer) {
        switch (layer.kind) {
        case GlyphLayerKind::Shadow: return BuildTextShadowLayer(passes, *effects.shadow, mask);
        case GlyphLayerKind::Extrusion: {
            TextLayer solid =
                BuildTextExtrudeLayer(passes, *effects.extrusion,
                                      effects.ExtrudeFromOutlined() ? part({Face::Fill, effects.outlines}) : mask);
            // One field that reaches as far as the widest outline serves the rings of all widths.
            if (effects.OutlineOutsideExtrude())
                field = BuildTextOutlineField(passes, solid, WidestOutline(effects.outlines));
            return solid;
        }
        case GlyphLayerKind::Glow: return BuildTextGlowLayer(passes, *effects.bloom, mask);
        case GlyphLayerKind::OutlineOutsideExtrude: return BuildTextOutlineRing(passes, field, layer.outline);
        case GlyphLayerKind::Outline: return part({Face::None, {&layer.outline, 1}});
        case GlyphLayerKind::Fill: break;
        }
        return part({Face::Fill});
    };

    const FrameContext& frame = passes.Frame();
    const int width = passes.Size().width();
    const int height = passes.Size().height();
    for (std::size_t index = 0; index < m_layers.size(); ++index) {
        const TextLayer picture = build(plan.layers[index]);
        if (!picture || !frame.BeginPass(m_layers[index].tiles, passes.Program(TextProgram::Copy), {}))
            continue;
        // Limits the copy to the group's own tile. With 4 columns and an image of 1920 by 1080,
        // group 5 lands in column 1 of row 1, at 1920, 1080.
        frame.device.SetViewport({group % plan.columns * width, group / plan.columns * height, width, height});
        frame.Draw({picture->Texture()});
    }
}

// Serves both the stills and the animation frames, so the order of textures and parameters is one
// contract for the static program and the plugins' programs.
TextLayer GlyphLayerAtlas::RunGlyphLayerPass(TextLayerPasses& passes, U7GpuHandle program, std::size_t layer,
                                             float progress) const
{
    return passes.RunTextLayerPass(
        program, {TextureOf(m_layers[layer].still), m_glyphs.texture.Handle(), m_layers[layer].tiles.Texture()},
        {progress, m_glyphs.table.glyphCount, static_cast<int>(layer)});
}

TextLayer GlyphLayerAtlas::ComposeGlyphAnimLayersRhi(TextLayerPasses& passes, const TextStaticLayers& plates,
                                                     const U7TextClip::TextAnimFrame& animation) const
{
    const U7GpuHandle program = m_ready ? passes.PluginProgram(animation.id) : U7GpuHandle();
    if (!program)
        return {};

    TextLayer stack;
    // Kept from the extrusion's turn for the rings above it. It is the animated solid, so the cut
    // follows the glyphs as they move.
    TextLayer solid;
    for (std::size_t index = 0; index < m_layers.size(); ++index) {
        TextLayer layer = RunGlyphLayerPass(passes, program, index, animation.progress);
        // A glyph's ring must not cross the solid of its neighbour.
        if (m_layers[index].kind == GlyphLayerKind::Extrusion)
            solid = layer;
        else if (m_layers[index].kind == GlyphLayerKind::OutlineOutsideExtrude)
            layer = passes.Run(TextProgram::Cut, layer, solid);
        stack = passes.Over(stack, layer);
    }
    const TextFxOverlay fx(passes, animation);
    // Only the letters are blurred, since the plates are added afterwards; the overlay then goes
    // over letters and plates together.
    return fx.CompositeTextFxOverlay(BetweenPlates(passes, plates, fx.Blurred(stack)), m_glyphs.table.contentUv);
}
