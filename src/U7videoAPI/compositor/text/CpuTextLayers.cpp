#include "compositor/text/CpuTextLayers.h"

#include "compositor/FrameContext.h"

using Part = GlyphLayerAtlas::Part;

bool DrawsTextOnCpu(const TextLayerPasses& passes)
{
    return passes.Frame().device.RastersTextOnCpu();
}

TextLayer UploadRasterLayer(TextLayerPasses& passes, const QImage& picture)
{
    if (picture.isNull())
        return {};
    GpuTexture texture;
    if (!texture.UpdateRgba(passes.Frame().device, picture.size(), picture.constBits()))
        return {};
    // The glyph passes keep the bottom row first: the flip puts the picture in their order.
    return passes.RunTextLayerPass(passes.Program(TextProgram::Flip), {texture.Handle()}, {});
}

TextLayer RasterTextPart(TextLayerPasses& passes, const DecoratedLetterParam& param,
                         const std::vector<LineLayout>& lines, const Part& part)
{
    DecoratedLetterParam some = param;
    some.lines = lines;
    TextEffects effects;
    effects.outlines.assign(part.outlines.begin(), part.outlines.end());
    int layers = u7_vout_detail::kRasterOutlines;
    if (part.face == Part::Face::Silhouette)
        layers = u7_vout_detail::kRasterSilhouette;
    else if (part.face == Part::Face::Fill)
        layers |= u7_vout_detail::kRasterFill;
    return UploadRasterLayer(passes,
                             u7_vout_detail::RasterizeDecoratedLetterCpu({.param = some, .effects = effects}, layers));
}

TextLayer RasterTextPlates(TextLayerPasses& passes, const u7_vout_detail::TextRasterInput& input, int layers)
{
    return UploadRasterLayer(passes, u7_vout_detail::RasterizeDecoratedLetterCpu(input, layers));
}
