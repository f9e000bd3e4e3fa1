#include "compositor/text/TextPicture.h"

#include "compositor/FrameContext.h"
#include "compositor/text/CpuTextLayers.h"
#include "compositor/text/GlyphPainter.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

namespace {

using Part = GlyphLayerAtlas::Part;

/// The layout runs upward, so it starts with the last line, and a column with its last character. Animations bring
/// the glyphs in as they are listed, and must start where the reader does.
void PutInReadingOrder(std::vector<LineLayout>& lines, bool horizontal)
{
    std::ranges::reverse(lines);
    if (horizontal)
        return;
    for (LineLayout& column : lines)
        std::ranges::reverse(column.characters);
}

DecoratedLetterParam ParamOf(const U7TextClip& clip, const FrameContext& frame, QSize size)
{
    const int clipFrame = frame.ClipFrame(clip);
    const bool onPath = clip.IsPathTextEnabled();
    DecoratedLetterParam param{
        .size = size,
        .lines = clip.GetLineLayout(),
        .characterGlyph = clip.GetCharacterGlyph(),
        .centerOffset = onPath ? QPoint() : clip.GetCenterOffset(),
        .horizontal = clip.Style().GetTextDirection() == TextDirection::Horizontal,
        .bold = clip.Style().IsBold(),
        .italic = clip.Style().IsItalic(),
        .underLine = clip.Style().IsUnderline() && !onPath,
        .underLineThick = clip.GetUnderLineThick(),
        .color = clip.Style().GetFontColor(clipFrame),
        .fontTexture =
            clip.Style().GetFillMode() == TextFillMode::Texture ? clip.Style().GetFontTextureImage() : QImage(),
        .stretchFontTexture = clip.Style().GetFontTileType() == TextureTileType::Stretch,
    };
    GlyphCache::Instance().MeasureBoxes(param.characterGlyph);
    if (onPath)
        clip.WarpLineLayoutToPath(frame.timeMs, param.lines);
    PutInReadingOrder(param.lines, param.horizontal);
    if (clip.Style().GetFillMode() == TextFillMode::Gradient) {
        param.gradient = {static_cast<float>(clip.Style().GetGradientAngle(clipFrame)),
                          clip.Style().GetLinearGradient().stops};
        param.gradientContentRect =
            clip.GradientContentRect(param.lines, param.centerOffset.x(), param.centerOffset.y());
    }
    return param;
}

TextEffects EffectsOf(const TextStyle& style, int frame)
{
    TextEffects effects;
    if (style.IsEnableShadow() && style.GetShadowAlpha(frame) > 0)
        effects.shadow = {style.GetShadowColor(frame), style.GetShadowAlpha(frame), style.GetShadowDis(frame),
                          style.GetShadowRotation(frame), style.GetShadowBlur(frame)};
    if (style.IsEnableExtrude() && style.GetExtrudeThickness(frame) > 0)
        effects.extrusion = {style.GetExtrudeColor(frame), style.GetExtrudeThickness(frame),
                             style.GetExtrudeAngle(frame), style.IsOutlineOutsideExtrude()};
    if (style.IsEnableBloom() && style.GetBloomBlur(frame) > 0) {
        const int range = style.GetBloomRange(frame);
        effects.bloom = {.color = style.GetBloomColor(frame),
                         .blur = style.GetBloomBlur(frame),
                         .rays = style.GetBloomStyle() == TextStyle::kRayBloom,
                         .range = range < 0 ? style.GetBloomBlur(frame) : range,
                         .angleH = style.GetBloomAngleH(frame),
                         .angleV = style.GetBloomAngleV(frame),
                         .fontSize = style.GetFontSize(frame)};
    }
    for (int layer = 0; style.IsEnableOutLine() && layer < TextStyle::kOutlineLayerCount; ++layer) {
        if (const int width = style.GetOutLineWidth(layer, frame); width > 0)
            effects.outlines.push_back({style.GetOutLineColor(layer, frame), width});
    }
    return effects;
}

TextLayer PaintPart(TextLayerPasses& passes, const GlyphPainter& painter, const GlyphPainter::Lines& lines,
                    const Part& part)
{
    if (part.face == Part::Face::Silhouette)
        return painter.Silhouette(lines, Qt::white).Finish();
    const TextCanvas canvas(passes);
    painter.DrawDecoratedLetterOutline(canvas, lines, part.outlines);
    if (part.face == Part::Face::Fill)
        painter.DrawDecoratedLetter(canvas, lines);
    return canvas.Finish();
}

/// Paints parts of the glyphs: with OpenGL's text programs, or on the CPU where the backend has none.
class PartPainter {
public:
    PartPainter(TextLayerPasses& passes, const DecoratedLetterParam& param) : m_passes(passes), m_param(param)
    {
        if (!DrawsTextOnCpu(passes))
            m_painter.emplace(passes, param);
    }

    TextLayer operator()(const GlyphPainter::Lines& lines, const Part& part) const
    {
        return m_painter ? PaintPart(m_passes, *m_painter, lines, part)
                         : RasterTextPart(m_passes, m_param, lines, part);
    }

private:
    TextLayerPasses& m_passes;
    const DecoratedLetterParam& m_param;
    std::optional<GlyphPainter> m_painter;
};

TextLayer PaintBackground(TextLayerPasses& passes, const U7TextClip& clip, const DecoratedLetterParam& param)
{
    const int frame = passes.Frame().ClipFrame(clip);
    const PlateLook look{clip.GetBackgroundImageAt(passes.Frame().timeMs),
                         clip.Style().GetBackgroundTextureTileType() == TextureTileType::Tile,
                         clip.Style().GetBackgroundColor(frame), clip.Style().GetBackgroundAlpha(frame),
                         clip.Style().GetBackgroundRadius(frame)};
    const QPoint corner(clip.GetBackgroundOffsetPixelX(frame), clip.GetBackgroundOffsetPixelY(frame));
    const QRect area(corner, clip.GetBackgroundSize());
    std::vector<TextCharBackgroundPlate> plates;
    const bool perPart = clip.Style().BackgroundTexturePerChar() || clip.Style().GetBackgroundPerLine();
    if (perPart) {
        const auto collect = clip.Style().BackgroundTexturePerChar() ? &U7TextClip::CollectPerCharBackgroundPlates
                                                                     : &U7TextClip::CollectPerLineBackgroundPlates;
        (clip.*collect)(param.lines, param.centerOffset.x(), param.centerOffset.y(), frame, plates);
    }
    if (DrawsTextOnCpu(passes)) {
        const TextEffects none;
        return RasterTextPlates(passes,
                                {.param = param, .effects = none, .background = {{look, area}}, .plates = plates},
                                u7_vout_detail::kRasterBackground);
    }
    const TextCanvas canvas(passes);
    if (perPart)
        canvas.DrawPerCharTextBackground(look, plates);
    else
        canvas.DrawDecoratedLetterBackground(look, area);
    return canvas.Finish();
}

TextLayer PaintForeground(TextLayerPasses& passes, const U7TextClip& clip, const DecoratedLetterParam& param)
{
    const int frame = passes.Frame().ClipFrame(clip);
    const QPoint corner(clip.GetFrontgroundOffsetPixelX(frame), clip.GetFrontgroundOffsetPixelY(frame));
    const PlateLook look{.image = clip.GetFrontgroundImageAt(passes.Frame().timeMs),
                         .tiled = clip.Style().GetFrontgroundTextureTileType() == TextureTileType::Tile,
                         .alpha = clip.Style().GetFrontgroundAlpha(frame),
                         .radius = clip.Style().GetFrontgroundRadius(frame)};
    const QRect area(corner, clip.GetFrontgroundSize());
    if (DrawsTextOnCpu(passes)) {
        const TextEffects none;
        return RasterTextPlates(passes, {.param = param, .effects = none, .foreground = {{look, area}}},
                                u7_vout_detail::kRasterForeground);
    }
    const TextCanvas canvas(passes);
    canvas.DrawDecoratedLetterDecals(look, area);
    return canvas.Finish();
}

} // namespace

U7GpuHandle TextPicture::DrawCacheTexture(const FrameContext& frame, U7TrackClip& trackClip)
{
    auto& clip = dynamic_cast<U7TextClip&>(trackClip);
    const auto [width, height] = clip.GetImageSize(0, 0);
    const RasterKey rasterKey{clip.GetSyncCount(), clip.GetTextRasterCacheKey(frame.timeMs), {width, height}};
    const std::int64_t animKey = clip.GetTextAnimSampleKey(frame.timeMs);
    if (rasterKey == m_rasterKey && animKey == m_animKey) {
        // It stands still, and may do so for long.
        m_scratch.Trim();
        return TextureOf(m_output);
    }

    m_output.reset();
    ++m_version;
    TextLayerPasses passes(frame, m_scratch, rasterKey.size);
    if (rasterKey != m_rasterKey)
        PaintLayers(passes, clip);
    m_output = Compose(passes, clip.EvalTextAnimFrame(frame.ClipFrame(clip)));
    m_rasterKey = rasterKey;
    m_animKey = animKey;
    return TextureOf(m_output);
}

void TextPicture::PaintLayers(TextLayerPasses& passes, const U7TextClip& clip)
{
    const FrameContext& frame = passes.Frame();
    m_param = ParamOf(clip, frame, passes.Size());
    m_effects = EffectsOf(clip.Style(), frame.ClipFrame(clip));
    m_atlasIsCurrent = false;
    m_layers = {};

    const bool aroundSolid = m_effects.OutlineOutsideExtrude();
    const int maxOutLineWidth = WidestOutline(m_effects.outlines) + (aroundSolid ? m_effects.extrusion->thickness : 0);
    m_glyphs.Upload(frame.device, PackTextAnimGlyphBytes(m_param, maxOutLineWidth));

    const PartPainter paint(passes, m_param);
    m_layers.glyphs =
        paint(m_param.lines, aroundSolid ? Part{Part::Face::Fill} : Part{Part::Face::Fill, m_effects.outlines});
    if (m_effects.NeedsMask())
        m_layers.glyphMask = paint(m_param.lines, {Part::Face::Silhouette});
    if (clip.Style().IsEnableBackground())
        m_layers.background = PaintBackground(passes, clip, m_param);
    if (clip.Style().IsEnableFrontground() && clip.Style().HasFrontgroundMedia())
        m_layers.foreground = PaintForeground(passes, clip, m_param);
}

TextLayer TextPicture::Compose(TextLayerPasses& passes, const U7TextClip::TextAnimFrame& animation)
{
    if (GlyphLayerAtlas::IsGlyphLayerAnim(animation)) {
        if (!std::exchange(m_atlasIsCurrent, true)) {
            const PartPainter paint(passes, m_param);
            m_atlas.BuildGlyphLayerAtlas(passes, m_param, m_effects, m_glyphs.table, std::cref(paint));
        }
        const TextLayer picture = m_atlas.ComposeGlyphAnimLayersRhi(passes, m_layers, animation);
        if (!passes.TakeFailure() && picture)
            return picture;
    }
    const TextLayer picture = ComposeTextLayersRhi(passes, m_layers, m_effects, animation, m_glyphs);
    // The bare words are better than none.
    return passes.TakeFailure() ? passes.Flipped(m_layers.glyphs) : picture;
}
