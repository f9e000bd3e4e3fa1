#include "compositor/text/CpuTextLayers.h"

#include "compositor/FrameContext.h"
#include "foundation/StandInDelay.h"

#include <condition_variable>
#include <mutex>

using Part = GlyphLayerAtlas::Part;

namespace {

StandInDelay& PaintDelay()
{
    static StandInDelay delay;
    return delay;
}

} // namespace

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

void SetTestCpuTextDelay(std::chrono::milliseconds delay)
{
    PaintDelay().Set(delay);
}

CpuTextPictures PaintCpuTextStill(const CpuTextStill& still)
{
    using namespace u7_vout_detail;
    PaintDelay().Serve();
    const auto part = [&](const Part& part) {
        TextEffects effects;
        effects.outlines.assign(part.outlines.begin(), part.outlines.end());
        int layers = kRasterOutlines;
        if (part.face == Part::Face::Silhouette)
            layers = kRasterSilhouette;
        else if (part.face == Part::Face::Fill)
            layers |= kRasterFill;
        return RasterizeDecoratedLetterCpu({.param = still.param, .effects = effects}, layers);
    };
    CpuTextPictures pictures;
    // Outlines that go around the extrusion are drawn with it, not with the glyphs.
    pictures.glyphs = still.effects.OutlineOutsideExtrude() ? part({Part::Face::Fill})
                                                            : part({Part::Face::Fill, still.effects.outlines});
    if (still.effects.NeedsMask())
        pictures.glyphMask = part({Part::Face::Silhouette});
    const TextEffects none;
    if (still.background) {
        pictures.background = RasterizeDecoratedLetterCpu(
            {.param = still.param, .effects = none, .background = still.background, .plates = still.plates},
            kRasterBackground);
    }
    if (still.foreground) {
        pictures.foreground = RasterizeDecoratedLetterCpu(
            {.param = still.param, .effects = none, .foreground = still.foreground}, kRasterForeground);
    }
    return pictures;
}
