/*
 * Draws a clip's background fill and its drop shadow onto the frame. The fill is one colour, a
 * pattern or the clip's own picture, enlarged to cover the frame and blurred on request. The
 * shadow starts as a silhouette of the clip in one colour, which is moved, masked and perhaps
 * blurred in work targets before it is blended in. Both reuse the blur slots, so nothing kept
 * there survives a call.
 */
#include "compositor/ClipDecorations.h"

#include "clips/VisualClip.h"
#include "compositor/ClipPicture.h"
#include "compositor/DrawParams.h"
#include "compositor/FrameContext.h"
#include "compositor/MaskPainter.h"

#include <QtMath>

using namespace u7_vout_detail;
using Slot = FrameContext::Slot;

namespace {

/// Fills and shadows are blurred at half the size of the frame.
const GpuTarget& BlurTarget(const FrameContext& frame, Slot slot)
{
    return frame.targets.Work(slot, QSize(frame.size.width() / 2, frame.size.height() / 2).expandedTo({1, 1}));
}

void DrawBlurredFill(const FrameContext& frame, const VisualClip& clip, const ClipPicture& picture)
{
    const ImageParam placement = clip.GetImageParam(frame.timeMs);
    // The placement supplies just the picture's width and height; the clip's position, scale and
    // rotation do not move the fill.
    const U7ImageDrawParams cover = BuildCoverImageDrawParams({placement.width, placement.height}, frame.size);
    const int passPairs = U7BackgroundFillBlurPassCount(clip.BackgroundFill().blurLevel);
    // Without a blur the picture goes straight to the frame, which avoids the loss of detail at
    // half size.
    if (passPairs == 0) {
        DrawPicture(frame, frame.targets.FrameToCover(), picture, cover);
        return;
    }
    const GpuTarget& blurred = BlurTarget(frame, Slot::BlurA);
    DrawPicture(frame, blurred, picture, cover);
    frame.Blur(blurred, BlurTarget(frame, Slot::BlurB), passPairs);
    frame.DrawTexturedQuadRhi(frame.targets.FrameToCover(), blurred.Texture(), frame.WholeTarget());
}

/// In output pixels, y down.
QPointF ShadowShift(const FrameContext& frame, const VisualClip& clip)
{
    const int clipFrame = frame.ClipFrame(clip);
    const ImageParam placement = clip.GetImageParam(frame.timeMs);
    // The distance is a percentage of the shorter shown side; abs() keeps it positive for negative
    // scales. A 400x200 clip at scale 0.5 has a side of 100, so distance 10 at 90 degrees shifts
    // the shadow by 10 pixels straight up.
    const float side =
        std::min(std::abs(placement.width * placement.scaleX), std::abs(placement.height * placement.scaleY));
    const double angle = qDegreesToRadians(static_cast<double>(clip.GetDropShadowAngle(clipFrame)));
    return QPointF(std::cos(angle), -std::sin(angle)) * std::max(side, 1.0f) * clip.GetDropShadowDistance(clipFrame) /
           100;
}

/// Draws the clip's shape alone, in one colour, on a cleared target.
void DrawSilhouette(const FrameContext& frame, const GpuTarget& target, const VisualClip& clip,
                    const ClipPicture& picture, const std::array<float, 4>& color, const U7ClearValue& ground,
                    QPointF shift = {}, const ScreenMask& mask = {})
{
    constexpr int kAlphaOfTexture = 2;
    U7ImageDrawParams params = BuildClipImageDrawParams(frame, clip, clip.IsMirror());
    MoveBy(params, shift, frame.size);
    params.aux = color;
    // A missing or opaque picture is drawn as its full rectangle; otherwise the texture's alpha
    // gives the shape.
    params.useTexture = picture && !picture.opaque ? kAlphaOfTexture : 0;
    params.useMask = static_cast<bool>(mask);
    params.invert = mask.invert;
    if (!frame.BeginPass(target, U7BuiltinProgram::MaterialLostOverlay, Oriented(params, picture)))
        return;
    // The work target may still hold an earlier drawing, so it is cleared before the silhouette
    // goes in.
    target.BindAndClear(ground);
    // The empty entry keeps the mask in third place.
    frame.Draw({picture.texture, {}, mask.texture});
}

/// The texture of the moved and blurred silhouette.
U7GpuHandle DrawShadowShape(const FrameContext& frame, const VisualClip& clip, const ClipPicture& picture)
{
    const int clipFrame = frame.ClipFrame(clip);
    const QColor color = clip.GetDropShadowColor(clipFrame);
    const float opacity = static_cast<float>(clip.GetDropShadowOpacity(clipFrame)) / 100;
    const QPointF shift = ShadowShift(frame, clip);
    const GpuTarget& sharp = frame.targets.Work(Slot::Scratch);
    // Transparent in the shadow's own colour, so that the blur does not darken its edge.
    const U7ClearValue ground{color.redF(), color.greenF(), color.blueF(), 0};
    // The mask gets the same shift as the shape, so that its cut moves with the shadow. As an
    // argument it is drawn before the silhouette's own pass begins.
    DrawSilhouette(frame, sharp, clip, picture, {ground.r, ground.g, ground.b, opacity}, ground, shift,
                   DrawMask(frame, clip, shift));

    const int passPairs = U7BackgroundFillBlurPassCount(clip.GetDropShadowBlur(clipFrame));
    if (passPairs == 0)
        return sharp.Texture();
    const GpuTarget& blurred = BlurTarget(frame, Slot::BlurA);
    frame.DrawTexturedQuadRhi(blurred, sharp.Texture(), frame.WholeTarget());
    frame.Blur(blurred, BlurTarget(frame, Slot::BlurB), passPairs);
    return blurred.Texture();
}

} // namespace

// The fill covers the whole frame, so it has to be drawn before the clip's picture.
void DrawClipBackgroundFill(const FrameContext& frame, const VisualClip& clip, const ClipPicture& picture)
{
    using enum VisualClip::BackgroundFillType;
    const VisualClip::BackgroundFillParam& fill = clip.BackgroundFill();
    if (!fill.enabled)
        return;

    if (fill.type == Color) {
        frame.targets.ClearFrame({fill.color.redF(), fill.color.greenF(), fill.color.blueF(), 1});
    } else if (fill.type == Pattern) {
        // The patterns are square.
        if (const U7GpuHandle pattern = frame.textures.GetBackgroundFillPatternTexture(fill.patternId))
            frame.DrawTexturedQuadRhi(frame.targets.FrameToCover(), pattern,
                                      BuildCoverImageDrawParams({1, 1}, frame.size));
    } else if (picture) {
        // A clip without a picture has nothing to blur and leaves the frame as it is.
        DrawBlurredFill(frame, clip, picture);
    }
}

// `innerPass` selects the kind to draw, and a shadow of the other kind is skipped. A caller can
// therefore ask for both passes, one on each side of drawing the clip, and get one shadow.
void DrawClipDropShadow(const FrameContext& frame, const VisualClip& clip, const ClipPicture& picture, bool innerPass)
{
    if (!clip.DropShadow().enabled)
        return;
    const int clipFrame = frame.ClipFrame(clip);
    const bool isInner = clip.GetDropShadowKind(clipFrame) == VisualClip::DropShadowKind::Inner;
    // A video is a rectangle even without a picture; a sticker has no shape then.
    const bool hasShape = picture || clip.GetType() == ResourceType::Video;
    if (isInner != innerPass || !hasShape || clip.GetDropShadowOpacity(clipFrame) <= 0)
        return;

    const ClipPicture shadow{DrawShadowShape(frame, clip, picture)};
    // The silhouette was already placed in frame coordinates, so its texture is laid over the
    // whole frame without the clip's transform.
    U7ImageDrawParams params = frame.WholeTarget();
    PictureLook look;
    if (innerPass) {
        const GpuTarget& inside = frame.targets.Work(Slot::MaskScreen);
        // This second silhouette is white and not moved, so it marks where the clip itself lies.
        // Used as the screen mask, it confines the inner shadow to the clip's shape.
        DrawSilhouette(frame, inside, clip, picture, {1, 1, 1, 1}, {});
        params.useMask = 1;
        look.screenMask = inside.Texture();
    }
    DrawPicture(frame, frame.targets.Frame(), shadow, params, true, look);
}
