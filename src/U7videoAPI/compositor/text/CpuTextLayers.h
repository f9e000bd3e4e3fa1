#pragma once

#include "compositor/text/GlyphLayerAtlas.h"
#include "compositor/text/TextRaster.h"

#include <chrono>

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
/// That part painted, with straight alpha and the top row first. Any thread.
QImage PaintTextPart(const DecoratedLetterParam& param, const std::vector<LineLayout>& lines,
                     const GlyphLayerAtlas::Part& part);

/// What the still layers of a text are painted from on the CPU: copies of its clip's settings, so that any thread may
/// paint them while the clip is edited or deleted.
struct CpuTextStill {
    DecoratedLetterParam param;
    TextEffects effects;
    std::optional<u7_vout_detail::RasterPlate> background;
    /// Per character or per line, in the background's look.
    std::vector<TextCharBackgroundPlate> plates;
    std::optional<u7_vout_detail::RasterPlate> foreground;
};

/// The still layers of a text, with straight alpha and the top row first; null for a layer that the text has not.
struct CpuTextPictures {
    QImage background;
    QImage glyphMask;
    QImage glyphs;
    QImage foreground;
};

/// Paints the layers that `TextStaticLayers` holds, as the CPU raster paints them. Any thread.
CpuTextPictures PaintCpuTextStill(const CpuTextStill& still);

/// The parts of a text's glyphs, tile by tile, that the atlas of a glyph-by-glyph animation is built from: what its
/// part renderer is asked for, painted ahead.
class CpuGlyphParts {
public:
    /// Null when that part of that tile was not painted.
    const QImage* Find(int group, const GlyphLayerAtlas::Part& part) const;
    qsizetype Bytes() const;

private:
    friend CpuGlyphParts PaintCpuGlyphParts(const CpuTextStill& still);

    struct Picture {
        int group;
        GlyphLayerAtlas::Part::Face face;
        std::vector<Outline> outlines;
        QImage picture;
    };
    std::vector<Picture> m_pictures;
};

/// Paints every part that `GlyphLayerAtlas::TileParts` lists for the text's atlas. Any thread.
CpuGlyphParts PaintCpuGlyphParts(const CpuTextStill& still);
/// The whole picture of a decorated letter painted from those copies, with straight alpha and its top row first. Any
/// thread.
QImage PaintCpuLetter(const CpuTextStill& still);
/// For tests, which need a text that takes long to paint: from now on each `PaintCpuTextStill`, each
/// `PaintCpuGlyphParts` and each `PaintCpuLetter` lasts at least this much longer. Zero, the default, ends any such
/// wait at once.
void SetTestCpuTextDelay(std::chrono::milliseconds delay);
/// Whether a paint spends that delay now.
bool InTestCpuTextDelay();
