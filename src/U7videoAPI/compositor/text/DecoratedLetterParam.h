#pragma once

#include "text/GlyphCache.h"
#include "text/LineLayout.h"
#include "text/TextGradientFill.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRectF>

#include <optional>
#include <vector>

/// Laid-out text with its fill: all that a glyph pass needs, be it of a text clip or of a decorated letter.
/// Pixels have y upward from the lower-left corner of the clip's image.
struct DecoratedLetterParam {
    QSize size;
    std::vector<LineLayout> lines;
    GlyphMap characterGlyph;
    /// Added to the origin of every line.
    QPoint centerOffset;
    bool horizontal = true;

    bool bold = false;
    bool italic = false;
    bool underLine = false;
    int underLineThick = 0;

    /// The fill is the texture when there is one, else the gradient when there is one, else the colour.
    QColor color;
    QImage fontTexture;
    bool stretchFontTexture = true;
    std::optional<TextLinearGradient> gradient = {};
    QRectF gradientContentRect = {};

    /// How far to the right a row moves for each row above the bottom.
    float Slant() const { return italic ? 0.2f : 0; }
};
