#include "compositor/ImagePainter.h"

#include "clips/VisualClip.h"
#include "compositor/ClipDecorations.h"
#include "compositor/ClipPicture.h"
#include "compositor/DrawParams.h"
#include "compositor/FrameContext.h"
#include "compositor/MaskPainter.h"
#include "plugins/U7ClipAnimPluginManager.h"
#include "text/U7TextClip.h"

using namespace u7_vout_detail;
using Slot = FrameContext::Slot;
using BlendMode = U7VideoPropertyInterface::BlendMode;

namespace {

struct ClipBlend {
    BlendMode mode = BlendMode::Normal;
    float opacity = 1;

    /// Anything else is what ordinary alpha blending does, in one pass instead of three.
    bool NeedsLayer() const { return mode != BlendMode::Normal || opacity < 1; }
};

ClipBlend ResolveClipBlendParams(const FrameContext& frame, const U7TrackClip& clip)
{
    const int clipFrame = frame.ClipFrame(clip);
    if (const auto* text = dynamic_cast<const U7TextClip*>(&clip); text && text->Style().GetBlendState())
        return {.opacity = static_cast<float>(text->GetTransparent(clipFrame)) / 100};

    const auto* visual = dynamic_cast<const VisualClip*>(&clip);
    if (!visual)
        return {};
    if (visual->Blend().enabled)
        return {visual->Blend().mode, static_cast<float>(visual->GetTransparent(clipFrame)) / 100};
    const U7TrackClip::EnterExitEval animation = clip.EvalEnterExit(clipFrame);
    if (!animation.animId.isEmpty() && U7ClipAnimPluginManager::GetInstance()->PluginNeedsBlend(animation.animId))
        return {.opacity = animation.value};
    return {};
}

/// The program of the running enter or exit animation; a fade in place of one that is broken.
U7GpuHandle TryClipAnimPluginProgram(const FrameContext& frame, const U7TrackClip& clip)
{
    const QString name = clip.EvalEnterExit(frame.ClipFrame(clip)).animId;
    if (name.isEmpty())
        return {};
    auto* plugins = U7ClipAnimPluginManager::GetInstance();
    if (const U7GpuHandle program = plugins->GetPluginProgram(&frame.catalog, name))
        return program;

    const auto plugin = plugins->GetPlugin(name);
    const bool isExit = plugin ? plugin->slot == ClipAnimSlot::Out : name == clip.GetExitAnimId();
    const QString fade = isExit ? "fade_out" : "fade_in";
    if (name == fade) {
        qWarning("U7VideoOutputBase: clip-anim plugin failed: %s", qPrintable(name));
        return {};
    }
    qWarning("U7VideoOutputBase: clip-anim plugin failed, fallback fade: %s", qPrintable(name));
    return plugins->GetPluginProgram(&frame.catalog, fade);
}

/// Animation programs sample a plain texture and know nothing of adjustments, so those are applied beforehand.
U7GpuHandle ResolveClipAnimRgbaSource(const FrameContext& frame, const U7TrackClip& clip, const ClipPicture& picture,
                                      const PictureLook& look)
{
    if (picture.IsPlain() && FeaturesOf(look.adjust) == U7VideoFeatures{})
        return picture.texture;
    const ImageParam placement = clip.GetImageParam(frame.timeMs);
    const double density = static_cast<double>(frame.resolution.height()) / frame.size.height();
    const QSize size = QSize(placement.width, placement.height) * density;
    const GpuTarget& source = frame.targets.Work(Slot::ClipAnimSource, size.expandedTo({8, 8}));
    DrawPicture(frame, source, picture, {.f = frame.targetFlip}, false, look);
    return source.Texture();
}

/// Where a clip is drawn: over the frame, or alone on the layer.
class Destination {
public:
    Destination(const FrameContext& frame, bool isLayer) : m_frame(frame), m_isLayer(isLayer) {}

    /// The layer keeps straight alpha, which blending onto transparent would darken.
    bool Blends() const { return !m_isLayer; }

    /// `replacesAll` promises that the coming draw leaves nothing of what was there; `within`, that it touches only
    /// those pixels of the frame. The layer is cleared only within them: the blend reads no more of it (`Blend`).
    const GpuTarget& Prepare(bool replacesAll, const QuadPixels* within = nullptr) const
    {
        if (!m_isLayer && m_frame.confined) {
            const QRect& confined = *m_frame.confined;
            return within ? m_frame.targets.FrameToDrawWithin(within->reach & confined, within->replaced & confined)
                          : m_frame.targets.FrameToDrawWithin(confined);
        }
        if (!m_isLayer && replacesAll)
            return m_frame.targets.FrameToCover();
        if (!m_isLayer)
            return within ? m_frame.targets.FrameToDrawWithin(within->reach, within->replaced)
                          : m_frame.targets.Frame();
        const GpuTarget& layer = m_frame.targets.Work(Slot::Layer);
        m_reach = within ? std::optional(within->reach.intersected({{}, layer.Size()})) : std::nullopt;
        if (!layer || replacesAll)
            return layer;
        if (!m_reach) {
            layer.BindAndClear();
            return layer;
        }
        layer.Bind();
        const U7BlitRect reach = RectOf(*m_reach);
        m_frame.device.ClearRects({&reach, 1}, {});
        return layer;
    }

    /// Blends the layer over the frame. A layer whose reach is known is blended there alone, over a copy of what
    /// lies beneath; elsewhere the frame stays as it is, which is what the blend gives where the layer is bare.
    void Blend(const ClipBlend& blend) const
    {
        const GpuTarget& layer = m_frame.targets.Work(Slot::Layer);
        const GpuTarget& scratch = m_frame.targets.Work(Slot::Scratch);
        if (!layer || !scratch)
            return;
        if (m_reach && m_reach->isEmpty())
            return;
        if (m_reach && BlendWithin(blend, layer, scratch, *m_reach))
            return;
        // A device that cannot confine the pass reads the whole layer, which must be bare beyond the reach.
        if (m_reach)
            ClearBeyond(layer, *m_reach);
        const U7GpuHandle below = m_frame.targets.Frame().Texture();
        if (!m_frame.BeginPass(scratch, U7BuiltinProgram::Blend, m_frame.WholeTarget()))
            return;
        m_frame.device.SetBlendDrawParams({m_frame.targetFlip, static_cast<int>(blend.mode), blend.opacity});
        m_frame.Draw({layer.Texture(), below});
        // The pass cannot read the frame that it writes, so its result becomes the frame.
        m_frame.targets.Adopt(Slot::Scratch);
    }

private:
    static U7BlitRect RectOf(const QRect& rect)
    {
        return {rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1};
    }

    bool BlendWithin(const ClipBlend& blend, const GpuTarget& layer, const GpuTarget& scratch, const QRect& reach) const
    {
        const U7GpuHandle below = m_frame.targets.FrameToRead().Texture();
        if (!m_frame.BeginPass(scratch, U7BuiltinProgram::Blend, m_frame.WholeTarget()))
            return false;
        const U7BlitRect rect = RectOf(reach);
        if (!m_frame.device.ConfineDraws(rect))
            return false;
        m_frame.device.SetBlendDrawParams({m_frame.targetFlip, static_cast<int>(blend.mode), blend.opacity});
        m_frame.Draw({layer.Texture(), below});
        m_frame.device.ConfineDraws(std::nullopt);
        const GpuTarget& frame = m_frame.targets.FrameToDrawWithin(reach, reach);
        m_frame.device.Blit(scratch.Target(), frame.Target(), rect, rect);
        return true;
    }

    void ClearBeyond(const GpuTarget& layer, const QRect& reach) const
    {
        const QSize size = layer.Size();
        const U7BlitRect beyond[] = {{0, 0, size.width(), reach.top()},
                                     {0, reach.bottom() + 1, size.width(), size.height()},
                                     {0, reach.top(), reach.left(), reach.bottom() + 1},
                                     {reach.right() + 1, reach.top(), size.width(), reach.bottom() + 1}};
        layer.Bind();
        m_frame.device.ClearRects(beyond, {});
    }

    const FrameContext& m_frame;
    bool m_isLayer;
    /// Where the clip was drawn onto the layer; none where that is not known.
    mutable std::optional<QRect> m_reach;
};

void DrawMaterialLostOverlay(const FrameContext& frame, const U7TrackClip& clip, const Destination& destination)
{
    const GpuTarget& target = destination.Prepare(false);
    U7ImageDrawParams params = BuildClipImageDrawParams(frame, clip, false);
    params.aux = {110 / 255.0f, 26 / 255.0f, 26 / 255.0f, 1};
    if (frame.BeginPass(target, U7BuiltinProgram::MaterialLostOverlay, params))
        frame.Draw({});

    const ImageParam placement = clip.GetImageParam(frame.timeMs);
    const int pixelSize = std::clamp(std::min(placement.width, placement.height) / 8, 12, 48);
    // The words keep the size they were drawn at, in the middle of the clip, and shrink only where the clip is
    // smaller than they are: stretched over the whole clip they came out blurred and out of shape.
    const QSize words = BuiltinTextures::MaterialLostTextSize(pixelSize);
    if (placement.width > 0 && placement.height > 0) {
        const float width = static_cast<float>(placement.width);
        const float height = static_cast<float>(placement.height);
        const float fit = std::min({1.0f, width / words.width(), height / words.height()});
        params.scale[0] *= fit * words.width() / width;
        params.scale[1] *= fit * words.height() / height;
    }
    frame.DrawTexturedQuadRhi(target, frame.textures.GetMaterialLostTextTexture(pixelSize), params, true);
}

void DrawClip(const FrameContext& frame, const U7TrackClip& clip, const ClipPicture& picture,
              const Destination& destination)
{
    const auto* image = dynamic_cast<const U7ImageInterface*>(&clip);
    const ScreenMask mask = DrawMask(frame, clip);
    U7ImageDrawParams params = BuildClipImageDrawParams(frame, clip, image && image->IsMirror());
    params.useMask = static_cast<bool>(mask);
    params.invert = mask.invert;

    PictureLook look{{}, mask.texture};
    if (const auto* properties = dynamic_cast<const U7VideoPropertyInterface*>(&clip))
        look.adjust = BuildVideoAdjustDrawParams(*properties, frame.ClipFrame(clip), !frame.pickingColor);

    if (const U7GpuHandle animation = TryClipAnimPluginProgram(frame, clip)) {
        const U7GpuHandle source = ResolveClipAnimRgbaSource(frame, clip, picture, look);
        if (frame.BeginPass(destination.Prepare(false), animation, params) && source)
            frame.Draw({source, {}, mask.texture}, destination.Blends());
        return;
    }

    const bool isOpaque = picture.opaque && !mask && !FeaturesOf(look.adjust).colorKey;
    const bool blends = destination.Blends() && !isOpaque;
    QuadPixels within = PixelsOf(Oriented(params, picture), frame.targets.Size(), frame.device.RowZeroAtBottom());
    // Blending, the pixels keep part of what was below them.
    if (blends)
        within.replaced = {};
    DrawPicture(frame, destination.Prepare(!blends && CoversTarget(params), &within), picture, params, blends, look);
}

void BlendImage(const FrameContext& frame, const U7TrackClip& clip, const ClipPicture& picture, bool isLost)
{
    const ClipBlend blend = ResolveClipBlendParams(frame, clip);
    const Destination destination(frame, blend.NeedsLayer());
    if (isLost)
        DrawMaterialLostOverlay(frame, clip, destination);
    else
        DrawClip(frame, clip, picture, destination);
    if (blend.NeedsLayer())
        destination.Blend(blend);
}

} // namespace

void DrawImage(const FrameContext& frame, const U7TrackClip& clip, const ClipPicture& picture)
{
    const auto* visual = dynamic_cast<const VisualClip*>(&clip);
    const bool isLost = visual && visual->IsMaterialLost();
    if (visual) {
        DrawClipBackgroundFill(frame, *visual, picture);
        DrawClipDropShadow(frame, *visual, picture, false);
    }
    if (picture || isLost)
        BlendImage(frame, clip, picture, isLost);
    if (visual)
        DrawClipDropShadow(frame, *visual, picture, true);
}

u7video::av::PictureBlend BlendModeOf(const FrameContext& frame, const U7TrackClip& clip)
{
    return ResolveClipBlendParams(frame, clip).mode;
}
