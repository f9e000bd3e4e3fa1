/*
 * Paints text on the processor and turns such pictures into device layers. RasterTextPart paints
 * and uploads in one go, while the painters that take a CpuTextStill only paint and leave the
 * upload to others. They all end in the same rasterizer and differ in the layer flags and effects
 * they pass to it. The painters of a CpuTextStill first serve one shared delay, which is set and
 * queried from here too.
 */
#include "compositor/text/CpuTextLayers.h"

#include "compositor/FrameContext.h"
#include "foundation/StandInDelay.h"

#include <algorithm>

using Part = GlyphLayerAtlas::Part;

namespace {

// C++ constructs the local static once even when several threads arrive together, so the painters,
// the setter and the query all see the same delay.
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
    // Lives only for this call: the caller gets the output of the flip pass, not this texture. A
    // failed upload gives an empty layer, just like a null picture.
    GpuTexture texture;
    if (!texture.UpdateRgba(passes.Frame().device, picture.size(), picture.constBits()))
        return {};
    // The glyph passes keep the bottom row first: the flip puts the picture in their order.
    return passes.RunTextLayerPass(passes.Program(TextProgram::Flip), {texture.Handle()}, {});
}

TextLayer RasterTextPart(TextLayerPasses& passes, const DecoratedLetterParam& param,
                         const std::vector<LineLayout>& lines, const Part& part)
{
    return UploadRasterLayer(passes, PaintTextPart(param, lines, part));
}

QImage PaintTextPart(const DecoratedLetterParam& param, const std::vector<LineLayout>& lines, const Part& part)
{
    // Copied so that the given lines, which may be those of a single glyph group, can replace the
    // text's own without touching the caller's parameter.
    DecoratedLetterParam some = param;
    some.lines = lines;
    TextEffects effects;
    effects.outlines.assign(part.outlines.begin(), part.outlines.end());
    // Outlines are the starting point. A fill is added to them, a silhouette takes their place,
    // and any other face leaves the outlines alone.
    int layers = u7_vout_detail::kRasterOutlines;
    if (part.face == Part::Face::Silhouette)
        layers = u7_vout_detail::kRasterSilhouette;
    else if (part.face == Part::Face::Fill)
        layers |= u7_vout_detail::kRasterFill;
    return u7_vout_detail::RasterizeDecoratedLetterCpu({.param = some, .effects = effects}, layers);
}

void SetTestCpuTextDelay(std::chrono::milliseconds delay)
{
    PaintDelay().Set(delay);
}

bool InTestCpuTextDelay()
{
    return PaintDelay().Serving();
}

CpuTextPictures PaintCpuTextStill(const CpuTextStill& still)
{
    using namespace u7_vout_detail;
    PaintDelay().Serve();
    // Chooses layers as PaintTextPart does, but keeps all lines of the still and so needs no copy
    // of its parameter.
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
    // The mask is the bare silhouette, without outlines, and stays null when no effect asks for
    // it.
    if (still.effects.NeedsMask())
        pictures.glyphMask = part({Part::Face::Silhouette});
    // Shadow, bloom and outlines have no part in the two plates, so both are painted with empty
    // effects.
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

const QImage* CpuGlyphParts::Find(int group, const Part& part) const
{
    const auto same = [&](const Picture& picture) {
        // Outlines must agree in number, order, colour and width; the same ones in another order
        // count as a different part.
        return picture.group == group && picture.face == part.face &&
               std::ranges::equal(picture.outlines, part.outlines, [](const Outline& one, const Outline& other) {
                   return one.color == other.color && one.width == other.width;
               });
    };
    const auto found = std::ranges::find_if(m_pictures, same);
    // The pointer leads into m_pictures, so it is good only while this object lives and its list
    // is unchanged.
    return found == m_pictures.end() ? nullptr : &found->picture;
}

qsizetype CpuGlyphParts::Bytes() const
{
    // Counts pixel data alone, without the outlines and the list itself.
    qsizetype bytes = 0;
    for (const Picture& picture : m_pictures)
        bytes += picture.picture.sizeInBytes();
    return bytes;
}

CpuGlyphParts PaintCpuGlyphParts(const CpuTextStill& still)
{
    PaintDelay().Serve();
    CpuGlyphParts parts;
    const std::optional<GlyphAtlasPlan> plan = PlanGlyphLayerAtlas(still.param, still.effects);
    // Without an atlas plan the result stays empty, and Find then returns null for whatever is
    // asked.
    if (!plan)
        return parts;
    const std::vector<Part> wanted = GlyphLayerAtlas::TileParts(*plan, still.effects);
    for (int group = 0; group < plan->groupCount; ++group) {
        // The lines depend on the group alone, so they are laid out once for all its parts. Three
        // groups with two parts each give six pictures.
        const std::vector<LineLayout> lines = GlyphGroupLayout(still.param, *plan, group);
        for (const Part& part : wanted) {
            // The outlines are copied in, so the result can outlive the plan and the still.
            parts.m_pictures.push_back({group,
                                        part.face,
                                        {part.outlines.begin(), part.outlines.end()},
                                        PaintTextPart(still.param, lines, part)});
        }
    }
    return parts;
}

QImage PaintCpuLetter(const CpuTextStill& still)
{
    PaintDelay().Serve();
    // Effects and both plates go into a single input, so the picture comes out complete and needs
    // no layer passes after it.
    const u7_vout_detail::TextRasterInput input{.param = still.param,
                                                .effects = still.effects,
                                                .background = still.background,
                                                .plates = still.plates,
                                                .foreground = still.foreground};
    return u7_vout_detail::RasterizeDecoratedLetterCpu(input, u7_vout_detail::kRasterWholeText);
}
