/*
 * Draws glyphs from distance field textures and derives outlines, shadow and bloom from flat
 * silhouettes of the same glyphs. The constructor uploads the fields and the fill, and all drawing
 * of letters ends in one routine that either uses the text's own fill or a single colour. Effects
 * take a silhouette, premultiply it, flood or blur it, and then draw the result onto the caller's
 * canvas. The caller decides the stacking, as each method only adds to the canvas it is given.
 */
#include "compositor/text/GlyphPainter.h"

#include "compositor/FrameContext.h"

#include <QtMath>

namespace {

/// The values of the distance field at which a glyph ends, and over which its edge fades.
constexpr float kRegularEdge = 0.5f;
// A lower threshold takes in more of the field around the glyph, so the same field gives a fatter
// letter.
constexpr float kBoldEdge = 0.3f;
constexpr float kSmoothness = 0.05f;

constexpr int kFillTextureUnit = 1;
constexpr int kGradientFillMode = 2;

// The numbers are passed to the OutlineField program as its mode and must agree with it.
enum class FieldMode { Seed = 0, Jump = 1, Outline = 2 };

} // namespace

GlyphPainter::GlyphPainter(TextLayerPasses& passes, const DecoratedLetterParam& param)
    : m_passes(passes),
      m_device(passes.Frame().device),
      m_param(param),
      // The programs look the fill up by the pixel's place, which counts from the bottom.
      m_fillTexture(m_device, param.fontTexture.mirrored(), param.stretchFontTexture)
{
    // Has to come before the images of the glyphs are read in the loop.
    GlyphCache::Instance().Prepare(param.characterGlyph);
    for (const auto& [code, glyph] : param.characterGlyph) {
        const QImage field = glyph.Image();
        // A glyph without an image gets no entry, and drawing later skips its code. The line
        // length is passed along because QImage pads its lines to four bytes: at one byte a pixel,
        // a field 13 wide has lines of 16.
        if (!field.isNull())
            m_fields[code].Update(m_device,
                                  {field.width(), field.height(), 1, 1, static_cast<int>(field.bytesPerLine())},
                                  field.constBits());
    }
}

void GlyphPainter::DrawDecoratedLetter(const TextCanvas& canvas, const Lines& lines) const
{
    DrawLines(canvas, lines, std::nullopt, {});
}

// The canvas holds straight alpha; the effects premultiply it before they filter it.
TextCanvas GlyphPainter::Silhouette(const Lines& lines, const QColor& color, QPoint shift) const
{
    const TextCanvas canvas(m_passes);
    DrawLines(canvas, lines, color, shift);
    return canvas;
}

// Without a colour the letters get their own texture, gradient or plain colour; with one they
// become a flat shape. The underline follows the glyphs and so lies over them.
void GlyphPainter::DrawLines(const TextCanvas& canvas, const Lines& lines, const std::optional<QColor>& color,
                             QPoint shift) const
{
    if (!canvas.Begin(U7BuiltinProgram::Text))
        return;
    m_device.BindTexture2D(kFillTextureUnit, m_fillTexture.Handle());
    SetFillUniforms(canvas, color, shift);
    m_device.SetUniform("width", m_param.bold ? kBoldEdge : kRegularEdge);
    m_device.SetUniform("smoothness", kSmoothness);
    m_device.SetUniform("alpha", 1);
    for (const LineLayout& line : lines) {
        for (const Character& character : line.characters)
            DrawGlyph(canvas, line, character);
    }

    if (m_param.underLine && canvas.Begin(U7BuiltinProgram::UnderLine)) {
        // Uniforms belong to the program in use, so the change to the underline's program calls
        // for setting them again.
        SetFillUniforms(canvas, color, shift);
        const int thickness = std::max(m_param.underLineThick, 1);
        for (const LineLayout& line : lines) {
            // A horizontal line is underlined along its width, a vertical one along its height,
            // from the same origin.
            const QRect stroke(m_param.centerOffset + QPoint(line.x, line.y),
                               m_param.horizontal ? QSize(line.width, thickness) : QSize(thickness, line.height));
            canvas.DrawQuad(GetTextVertices(false, stroke), {}, U7BlendState::StraightAlpha);
        }
    }
    m_device.BindTexture2D(kFillTextureUnit, {});
}

void GlyphPainter::SetFillUniforms(const TextCanvas& canvas, const std::optional<QColor>& color, QPoint shift) const
{
    m_device.SetUniform("slant", m_param.Slant());
    // Clip space is 2 units across, so a shift of 10 pixels in an image 400 wide becomes 0.05.
    m_device.SetUniform("offset", 2.0 * shift.x() / m_param.size.width(), 2.0 * shift.y() / m_param.size.height());
    m_device.SetUniform("decal", kFillTextureUnit);
    // A given colour rules out texture and gradient, which would otherwise show through in shadows
    // and outlines.
    m_device.SetUniform("useDecal", !color && m_fillTexture);
    m_device.SetUniform("isStretch", m_param.stretchFontTexture);
    // Set under both names so that this method can serve the glyph program and the underline
    // program alike.
    for (const char* uniform : {"textColor", "lineColor"})
        canvas.SetColor(uniform, color.value_or(m_param.color));

    // A gradient needs two stops to run between; with fewer the plain colour is used. The mode is
    // written in both cases, because a uniform keeps its value from the draw before.
    const bool gradientOn = !color && m_param.gradient && m_param.gradient->stops.size() >= 2;
    m_device.SetUniform("fillMode", gradientOn ? kGradientFillMode : 0);
    if (gradientOn)
        SetTextGradientUniforms(*m_param.gradient);
}

void GlyphPainter::SetTextGradientUniforms(const TextLinearGradient& gradient) const
{
    std::vector<float> colors;
    std::vector<float> positions;
    for (const auto& [position, color] : gradient.stops) {
        // Four floats for each stop, so the third stop's red is at index 8, while its position is
        // at index 2.
        colors.insert(colors.end(), {color.redF(), color.greenF(), color.blueF(), color.alphaF()});
        positions.push_back(position);
    }
    const QRectF& rect = m_param.gradientContentRect;
    m_device.SetUniform("stopCount", std::min<std::size_t>(positions.size(), TextGradientFill::kMaxStops));
    m_device.SetUniformValues("stopColor", colors);
    m_device.SetUniformValues("stopPos", positions);
    m_device.SetUniform("angleRad", qDegreesToRadians(gradient.angle));
    m_device.SetUniform("contentRect", rect.x(), rect.y(), rect.width(), rect.height());
}

void GlyphPainter::DrawGlyph(const TextCanvas& canvas, const LineLayout& line, const Character& character) const
{
    const auto field = m_fields.find(character.code);
    if (field == m_fields.end())
        return;
    // The fields were filled from the keys of this map, so a code that has a field is found here.
    const CharacterGlyph& glyph = m_param.characterGlyph.at(character.code);
    // The box is measured from the baseline with y upward. A top of 20 and 26 rows put its lower
    // edge at -6, below the baseline.
    const QRectF box(glyph.left, glyph.top - glyph.rows, glyph.width, glyph.rows);

    // On a path it is the middle of the glyph's baseline that is placed.
    const QPointF pivot(character.pathX, character.pathY);
    // An advance of 30 with the pivot at x 100 starts the glyph at 85. A glyph without an advance
    // is centred by its width.
    const QPointF pen = character.onPath ? pivot - QPointF(0.5 * (glyph.advanceX > 0 ? glyph.advanceX : glyph.width), 0)
                                         : m_param.centerOffset + QPoint(line.x + character.x, line.y + character.y);
    // Turning about the same pivot keeps the middle of the baseline on the path; off a path the
    // angle is 0 and the pivot has no effect.
    canvas.DrawQuad(GetTextVertices(false, box.translated(pen), pivot, character.onPath ? character.pathAngle : 0),
                    field->second.Handle(), U7BlendState::StraightAlpha);
}

void GlyphPainter::DrawDecoratedLetterOutline(const TextCanvas& canvas, const Lines& lines,
                                              std::span<const Outline> outlines, QPoint shift) const
{
    if (outlines.empty())
        return;
    // White, as only the shape matters here; each outline brings its own colour later.
    const TextLayer shape = Silhouette(lines, Qt::white, shift).Premultiplied();
    // Flooded once to the widest outline; the loop then draws each outline from that field by its
    // own radius, in the order given, later ones on top.
    const TextLayer field = Flood(shape, WidestOutline(outlines));
    for (const Outline& outline : outlines) {
        if (!field || !canvas.Begin(U7BuiltinProgram::OutlineField)) {
            // When the flood or its program is not available, this outline is grown step by step
            // instead.
            canvas.DrawTextSample(Dilate(shape, outline), 100);
            continue;
        }
        m_device.SetUniform("mode", FieldMode::Outline);
        m_device.SetUniform("radius", outline.width);
        m_device.SetUniform("alphaScale", 1);
        canvas.SetColor("outlineColor", outline.color);
        canvas.DrawWhole(field, U7BlendState::StraightAlpha);
    }
}

// A jump flood: one pass seeds the field from the shape, and each further pass reads the result of
// the one before. A failed step gives null, which makes all later steps null too, and the caller
// falls back on that.
TextLayer GlyphPainter::Flood(TextLayer shape, int reach) const
{
    const auto step = [&](FieldMode mode, int jump) {
        const TextCanvas next(m_passes);
        if (!shape || !next.Begin(U7BuiltinProgram::OutlineField))
            return TextLayer();
        m_device.SetUniform("mode", mode);
        m_device.SetUniform("jump", jump);
        m_device.SetUniform("texSize", m_param.size.width(), m_param.size.height());
        // The passes hand on field data, not colours, so the new values must replace the old ones
        // rather than blend with them.
        next.DrawWhole(shape, U7BlendState::Replace);
        return next.Premultiplied();
    };
    shape = step(FieldMode::Seed, 0);
    for (const int jump : FloodJumps(reach, m_param.size))
        shape = step(FieldMode::Jump, jump);
    return shape;
}

// Costs one pass for each unit of width, so an outline of 12 takes twelve, where the flood is
// shared by all outlines.
TextLayer GlyphPainter::Dilate(TextLayer shape, const Outline& outline) const
{
    for (int step = 0; step < outline.width; ++step) {
        const TextCanvas next(m_passes);
        if (!next.Begin(U7BuiltinProgram::Outline))
            return {};
        next.SetColor("outlineColor", outline.color);
        next.DrawWhole(shape, U7BlendState::StraightAlpha);
        shape = next.Premultiplied();
    }
    return shape;
}

void GlyphPainter::DrawDecoratedLetterBlur(const TextCanvas& canvas, const TextShadow& shadow) const
{
    // Without blur the shadow is a plain silhouette, already shifted when it is drawn.
    if (shadow.blur <= 0)
        return canvas.DrawTextSample(Silhouette(m_param.lines, shadow.color, shadow.Shift()).Premultiplied(),
                                     shadow.alpha);
    // The shape is first outlined by the blur's width and then blurred. The shift goes in with the
    // outline, and the alpha comes last, once, over the finished shadow.
    const TextCanvas grown(m_passes);
    DrawDecoratedLetterOutline(grown, m_param.lines, std::array{Outline{shadow.color, shadow.blur}}, shadow.Shift());
    canvas.DrawTextSample(m_passes.BlurTextLayerPingPong(grown.Premultiplied(), 3, shadow.BlurSpread()), shadow.alpha);
}

void GlyphPainter::DrawDecoratedLetterBloom(const TextCanvas& canvas, const TextBloom& bloom) const
{
    // One blurred silhouette is the source of both the rays and the rim.
    const TextLayer light = m_passes.BlurTextLayerPingPong(Silhouette(m_param.lines, bloom.color).Premultiplied(),
                                                           TextBloom::kBlurIterations, bloom.BlurSpread());
    // The rays take their colour from straight pixels, while the rim keeps them premultiplied.
    const TextLayer raySource = bloom.rays && bloom.RayLength() >= 1 ? m_passes.Straightened(light) : nullptr;
    // Rays shorter than a pixel are left out, and a ray pass that cannot start does not keep the
    // rim from being drawn.
    if (raySource && canvas.Begin(U7BuiltinProgram::RayGlow)) {
        const QPointF centre = bloom.RayCentre(m_param.size);
        m_device.SetUniform("centerPx", centre.x(), centre.y());
        m_device.SetUniform("rayLength", bloom.RayLength());
        m_device.SetUniform("strength", bloom.RayGain());
        canvas.DrawWhole(raySource, U7BlendState::StraightAlpha);
    }
    if (!canvas.Begin(U7BuiltinProgram::GlowComposite))
        return;
    m_device.SetUniform("strength", bloom.RimStrength());
    m_device.SetUniform("linearGain", bloom.rays ? 0 : bloom.ContourGain());
    canvas.SetColor("glowColor", bloom.color);
    // Gain and blending follow the setting for rays, not whether any were drawn: with rays set but
    // too short, the rim still has no linear gain and is blended as premultiplied.
    canvas.DrawWhole(light, bloom.rays ? U7BlendState::PremultipliedAlpha : U7BlendState::StraightAlpha);
}
