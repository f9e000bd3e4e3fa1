#pragma once

#include "compositor/text/DecoratedLetterParam.h"
#include "compositor/text/TextCanvas.h"
#include "compositor/text/TextEffects.h"
#include "text/TextPlate.h"

#include <QImage>
#include <QRect>

#include <optional>
#include <vector>

// Text drawn on the CPU, for the backends whose programs do not draw glyphs: laid-out text with its plates and
// effects, in one straight-alpha RGBA8888 image of the text's size, top row first. Layout coordinates have y upward
// from the lower-left pixel, as everywhere in text. Pure functions; any thread.

namespace u7_vout_detail {

/// The parts of a text picture, in the order they are painted.
enum TextRasterLayer : int {
    kRasterBackground = 1,
    kRasterShadow = 2,
    kRasterExtrusion = 128,
    /// The glyphs in white: the source of the effects that a device builds itself.
    kRasterSilhouette = 64,
    kRasterGlow = 4,
    kRasterOutlines = 8,
    /// The glyphs in their fill, and the underline.
    kRasterFill = 16,
    kRasterForeground = 32,
};
/// Everything but the silhouette.
constexpr int kRasterWholeText = 191;

/// A plate with its box in layout pixels.
struct RasterPlate {
    PlateLook look;
    QRect box;
};

/// What a text is drawn with besides its glyphs.
struct TextRasterInput {
    const DecoratedLetterParam& param;
    const TextEffects& effects;
    /// The one background plate, unless per-character or per-line plates are given.
    std::optional<RasterPlate> background;
    /// These take the background's look, and its colour or opaque black.
    std::vector<TextCharBackgroundPlate> plates;
    std::optional<RasterPlate> foreground;
};

/// A null image for an empty size.
QImage RasterizeDecoratedLetterCpu(const TextRasterInput& input, int layers);

} // namespace u7_vout_detail
