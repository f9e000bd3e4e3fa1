#include "compositor/text/CpuTextLayers.h"

#include "compositor/FrameContext.h"

#include <condition_variable>
#include <mutex>

using Part = GlyphLayerAtlas::Part;

namespace {

struct TestDelay {
    std::mutex mutex;
    std::condition_variable changed;
    std::chrono::milliseconds delay{};
};

TestDelay& PaintDelay()
{
    static TestDelay delay;
    return delay;
}

void ServeTestPaintDelay()
{
    TestDelay& delay = PaintDelay();
    std::unique_lock lock(delay.mutex);
    const auto until = std::chrono::steady_clock::now() + delay.delay;
    delay.changed.wait_until(lock, until, [&] { return delay.delay == std::chrono::milliseconds::zero(); });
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
    {
        const std::scoped_lock lock(PaintDelay().mutex);
        PaintDelay().delay = delay;
    }
    PaintDelay().changed.notify_all();
}

CpuTextPictures PaintCpuTextStill(const CpuTextStill& still)
{
    using namespace u7_vout_detail;
    ServeTestPaintDelay();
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
