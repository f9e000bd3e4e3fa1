#pragma once

#include "compositor/text/DecoratedLetterParam.h"

#include <vector>

/// Where the glyphs lie, as text animations read it; TextAnimPrelude.glsl gives the layout.
struct GlyphTable {
    static constexpr int kMaxGlyphs = 48;

    std::vector<float> values;
    int glyphCount = 0;
    /// Around the glyphs' rectangles, in texture coordinates.
    QRectF contentUv{0, 0, 1, 1};

    void Append(const QRectF& uv);
};

/// Describes the first kMaxGlyphs characters at their places in their lines, each with room for its outline.
GlyphTable PackTextAnimGlyphBytes(const DecoratedLetterParam& param, int maxOutLineWidth);

/// A character's bitmap in pixels, y upward. On a path: a box that holds it turned either way.
QRectF GlyphBoxPx(const DecoratedLetterParam& param, const LineLayout& line, const Character& character);

/// From pixels with y upward to texture coordinates with y downward.
QRectF BoxToUv(const QRectF& box, QSize size);
QRectF InflateBox(const QRectF& box, double margin);
