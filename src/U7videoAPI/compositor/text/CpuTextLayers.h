#pragma once

#include "compositor/text/GlyphLayerAtlas.h"
#include "compositor/text/TextRaster.h"

// The still layers of a text painted on the CPU, for the backend whose programs draw no glyphs (Direct3D 11), and
// handed to the device as the layers OpenGL's glyph passes make: straight alpha, in their row order. The layer passes
// then compose them alike on both backends. On the thread that draws.

/// Whether the text pictures of this frame come from the CPU raster.
bool DrawsTextOnCpu(const TextLayerPasses& passes);

/// A picture of the CPU raster, top row first, as a layer.
TextLayer UploadRasterLayer(TextLayerPasses& passes, const QImage& picture);

/// A part of the glyphs of those lines: their silhouette, or their fill or nothing over the part's outlines.
TextLayer RasterTextPart(TextLayerPasses& passes, const DecoratedLetterParam& param,
                         const std::vector<LineLayout>& lines, const GlyphLayerAtlas::Part& part);

/// The plates of the input that `layers` names (kRasterBackground or kRasterForeground).
TextLayer RasterTextPlates(TextLayerPasses& passes, const u7_vout_detail::TextRasterInput& input, int layers);
