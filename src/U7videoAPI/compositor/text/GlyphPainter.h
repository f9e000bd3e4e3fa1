#pragma once

#include "compositor/text/DecoratedLetterParam.h"
#include "compositor/text/TextCanvas.h"
#include "compositor/text/TextEffects.h"

#include <cstdint>
#include <map>

/// Paints the glyphs of one text from their distance fields, with OpenGL's own text programs. It holds their textures,
/// and lives only while that text is being drawn. The lines it is given are the text's own, or some of their
/// characters.
class GlyphPainter {
public:
    using Lines = std::vector<LineLayout>;

    GlyphPainter(TextLayerPasses& passes, const DecoratedLetterParam& param);

    /// The glyphs and their underline in the text's fill.
    void DrawDecoratedLetter(const TextCanvas& canvas, const Lines& lines) const;
    /// The same in one colour, moved by `shift`, on a canvas of its own.
    TextCanvas Silhouette(const Lines& lines, const QColor& color, QPoint shift = {}) const;
    /// The silhouette grown by each of the outlines in turn.
    void DrawDecoratedLetterOutline(const TextCanvas& canvas, const Lines& lines, std::span<const Outline> outlines,
                                    QPoint shift = {}) const;
    /// The effects of a decorated letter. Those of a text clip are built after its animation: see TextComposition.h.
    void DrawDecoratedLetterBlur(const TextCanvas& canvas, const TextShadow& shadow) const;
    void DrawDecoratedLetterBloom(const TextCanvas& canvas, const TextBloom& bloom) const;

private:
    /// Without a colour, in the text's fill.
    void DrawLines(const TextCanvas& canvas, const Lines& lines, const std::optional<QColor>& color,
                   QPoint shift) const;
    void SetFillUniforms(const TextCanvas& canvas, const std::optional<QColor>& color, QPoint shift) const;
    void SetTextGradientUniforms(const TextLinearGradient& gradient) const;
    void DrawGlyph(const TextCanvas& canvas, const LineLayout& line, const Character& character) const;
    /// For every pixel within `reach`, the nearest pixel of the shape.
    TextLayer Flood(TextLayer shape, int reach) const;
    /// Grows a shape a pixel at a time: what is left to do where the flood's program is missing.
    TextLayer Dilate(TextLayer shape, const Outline& outline) const;

    TextLayerPasses& m_passes;
    IU7RenderDevice& m_device;
    const DecoratedLetterParam& m_param;
    std::map<std::uint32_t, GpuTexture> m_fields;
    GpuTexture m_fillTexture;
};
