#include "compositor/FrameShortcuts.h"

#include "clipmodel/U7Track.h"
#include "clips/U7DecalClip.h"
#include "clips/U7VideoClip.h"
#include "compositor/DrawParams.h"
#include "compositor/FrameContext.h"
#include "compositor/TransitionPainter.h"
#include "plugins/U7Transition.h"
#include "text/U7TextClip.h"

#include <algorithm>
#include <cmath>
#include <optional>

using namespace u7_vout_detail;

namespace {

/// Whether the clip leaves a mark on the frame at all.
bool Draws(const U7TrackClip* clip)
{
    if (!clip || (clip->GetTrack() && !clip->GetTrack()->GetEnableVideo()))
        return false;
    return clip->HasImage() || clip->GetType() == ResourceType::Filter || clip->GetType() == ResourceType::Effect;
}

bool FillsCanvasAsItIs(const U7VideoClip& clip, const UntouchedFrame& frame)
{
    const ImageParam placement = clip.GetImageParam(frame.timeMs);
    return placement == ImageParam{.width = frame.canvas.width(), .height = frame.canvas.height()} &&
           !clip.IsMirror() && !clip.GetCrop().enabled;
}

/// Whether the clip, drawn alone, shows its decoded picture's pixels, whatever its blending and its transitions.
bool OwnPixelsAsDecoded(const U7VideoClip& clip, int clipFrame)
{
    return FeaturesOf(BuildVideoAdjustDrawParams(clip, clipFrame, true)) == U7VideoFeatures{} &&
           clip.Mask().type == MaskType::None && clip.EvalEnterExit(clipFrame).animId.isEmpty() &&
           !clip.BackgroundFill().enabled && !clip.DropShadow().enabled;
}

/// Whether the clip's own pixels are its decoded picture's, whatever its blending. Outside the half of a transition
/// that it draws, a clip is drawn alone.
bool PixelsAsDecoded(const U7VideoClip& clip, const UntouchedFrame& frame, int clipFrame)
{
    return OwnPixelsAsDecoded(clip, clipFrame) && !CanDrawTransition(frame.timeMs, clip);
}

bool LooksAsDecoded(const U7VideoClip& clip, const UntouchedFrame& frame)
{
    const int clipFrame = clip.GetOffsetFrame(U7Time(frame.timeMs, true));
    return PixelsAsDecoded(clip, frame, clipFrame) && !clip.Blend().enabled && clip.GetTransparent(clipFrame) == 100;
}

/// How the compositor mixes a clip's decoded picture into what lies below it, where it does nothing more.
struct DecodedMix {
    double opacity = 1;
    u7video::av::PictureBlend blend = u7video::av::PictureBlend::Normal;
};

/// The share by which the compositor mixes the clip's decoded picture into what lies below it, and the mode it blends
/// the two in, where it does nothing more: 1 and the normal mode for a clip that is drawn the plain way, its opacity
/// and its mode where blending is on; none where its pixels are any other.
std::optional<DecodedMix> MixedAsDecoded(const U7VideoClip& clip, const UntouchedFrame& frame)
{
    const int clipFrame = clip.GetOffsetFrame(U7Time(frame.timeMs, true));
    if (!PixelsAsDecoded(clip, frame, clipFrame))
        return std::nullopt;
    // Blending off, the compositor draws the picture whole whatever the opacity says; that is left to it.
    if (!clip.Blend().enabled)
        return clip.GetTransparent(clipFrame) == 100 ? std::optional(DecodedMix{}) : std::nullopt;
    // A stored mode that is none of them the blend pass draws as the normal one, mixed in by the opacity.
    const auto mode = static_cast<int>(clip.Blend().mode);
    const bool known = mode >= 0 && mode <= static_cast<int>(u7video::av::PictureBlend::Multiply);
    return DecodedMix{static_cast<double>(clip.GetTransparent(clipFrame)) / 100,
                      known ? clip.Blend().mode : u7video::av::PictureBlend::Normal};
}

bool AtItsOwnSizeAndRate(const U7VideoClip& clip, const VideoFramePlanes& picture, const UntouchedFrame& frame)
{
    // A hundredth of a frame a second tells 29.97 from 30.
    constexpr double kRateSlack = 0.005;
    return picture.layout == VideoFramePlanes::Layout::Yuv && picture.rotation == 0 &&
           QSize(picture.width, picture.height) == frame.output && !clip.HasTimeScale() &&
           std::abs(clip.GetMediaFrameRate() - frame.rate) < kRateSlack;
}

/// Whether the clip, which draws, puts its picture over what lies below by plain alpha blending alone, so that it can
/// as well be drawn over transparent black and laid over that afterwards.
bool GoesOverByAlphaAlone(const U7TrackClip& clip, std::int64_t timeMs)
{
    const int clipFrame = clip.GetOffsetFrame(U7Time(timeMs, true));
    if (clip.GetTransition(timeMs) || !clip.EvalEnterExit(clipFrame).animId.isEmpty())
        return false;
    if (const auto* text = dynamic_cast<const U7TextClip*>(&clip))
        return !text->Style().GetBlendState();
    const auto* visual = dynamic_cast<const VisualClip*>(&clip);
    const bool plainKind = dynamic_cast<const U7VideoClip*>(&clip) || dynamic_cast<const U7DecalClip*>(&clip);
    return plainKind && !visual->IsMaterialLost() && !visual->Blend().enabled && !visual->BackgroundFill().enabled;
}

/// Where a video or sticker that blends with what lies below it reaches on the frame, top row first, with a margin of
/// whole chroma blocks beyond what the compositor rounds out to; none for a clip that reaches further than its picture.
std::optional<QRect> ReachOfBlended(const U7TrackClip& clip, const UntouchedFrame& frame)
{
    const int clipFrame = clip.GetOffsetFrame(U7Time(frame.timeMs, true));
    const auto* visual = dynamic_cast<const VisualClip*>(&clip);
    const bool plainKind = dynamic_cast<const U7VideoClip*>(&clip) || dynamic_cast<const U7DecalClip*>(&clip);
    if (!plainKind || visual->IsMaterialLost() || !visual->Blend().enabled || visual->BackgroundFill().enabled ||
        clip.GetTransition(frame.timeMs) || !clip.EvalEnterExit(clipFrame).animId.isEmpty())
        return std::nullopt;
    const FrameRequest request{.size = frame.canvas, .resolution = frame.output, .timeMs = frame.timeMs};
    const std::optional<QRectF> area =
        AreaOf(BuildClipImageDrawParams(request, clip, visual->IsMirror()), frame.output, false);
    if (!area || area->isEmpty())
        return std::nullopt;
    constexpr int kMargin = 2;
    const QRect reach = area->toAlignedRect().adjusted(-kMargin, -kMargin, kMargin, kMargin);
    // Whole blocks of 2 x 2, so that no chroma sample mixes a drawn pixel with a laid one.
    const QRect blocks(QPoint(reach.left() & ~1, reach.top() & ~1), QPoint(reach.right() | 1, reach.bottom() | 1));
    return blocks.intersected({{}, frame.output});
}

/// The decoded picture of a video that the compositor would only copy onto a frame of this size and rate.
VideoFramePlanes PictureAsDecoded(const U7TrackClip* clip, const UntouchedFrame& frame)
{
    const auto* video = dynamic_cast<const U7VideoClip*>(clip);
    if (!video || video->IsMaterialLost() || !FillsCanvasAsItIs(*video, frame) || !LooksAsDecoded(*video, frame))
        return {};
    VideoFramePlanes picture = video->GetFramePlanes();
    return AtItsOwnSizeAndRate(*video, picture, frame) ? picture : VideoFramePlanes();
}

/// The decoded picture of a video that a transition of the frame draws and that the compositor would draw, alone, as
/// it would copy an untouched one: opaque, filling the canvas, decoded at the frame's size and rate.
VideoFramePlanes PictureInTransition(const U7TrackClip* clip, const UntouchedFrame& frame)
{
    const auto* video = dynamic_cast<const U7VideoClip*>(clip);
    if (!video || video->IsMaterialLost() || !FillsCanvasAsItIs(*video, frame))
        return {};
    const int clipFrame = video->GetOffsetFrame(U7Time(frame.timeMs, true));
    if (!OwnPixelsAsDecoded(*video, clipFrame) || video->Blend().enabled || video->GetTransparent(clipFrame) != 100)
        return {};
    VideoFramePlanes picture = video->GetFramePlanes();
    return AtItsOwnSizeAndRate(*video, picture, frame) ? picture : VideoFramePlanes();
}

/// Where the clip draws a cross-dissolve of two videos that the compositor would otherwise only copy, the outgoing
/// picture and the incoming one with its share; none for any other clip or transition. The compositor draws each
/// video over the frame so far, which is bare below the lowest clip, and mixes the two, both opaque, by the progress
/// alone; the matrix to YUV being affine, the mix of their samples is the samples of that mix.
std::optional<std::pair<VideoFramePlanes, IncomingPicture>> DissolveAsDecoded(const U7TrackClip& clip,
                                                                              const UntouchedFrame& frame)
{
    const U7Transition* transition = clip.GetTransition(frame.timeMs);
    if (!transition || !CanDrawTransition(frame.timeMs, clip) || !MixesWholePictures(*transition))
        return std::nullopt;
    // Beyond its ends the progress would take the mix outside the two colours, which the drawing clips.
    const double share = TransitionProgress(*transition, frame.timeMs);
    if (!(share >= 0 && share <= 1))
        return std::nullopt;
    VideoFramePlanes from = PictureInTransition(transition->FirstTrackClip(), frame);
    VideoFramePlanes to = from ? PictureInTransition(transition->SecondTrackClip(), frame) : VideoFramePlanes();
    if (!to)
        return std::nullopt;
    return std::pair{std::move(from), IncomingPicture{std::move(to), share}};
}

/// The decoded picture of a video that the compositor would only scale, place and mix in by a uniform opacity, in the
/// normal mode or another, where it lies on the frame, by what share and in which mode; none for any other clip.
std::optional<PlacedFramePlanes> PictureAsPlaced(const U7TrackClip* clip, const UntouchedFrame& frame)
{
    const auto* video = dynamic_cast<const U7VideoClip*>(clip);
    if (!video || video->IsMaterialLost() || video->IsMirror() || video->GetCrop().enabled)
        return std::nullopt;
    const std::optional<DecodedMix> mix = MixedAsDecoded(*video, frame);
    if (!mix)
        return std::nullopt;
    VideoFramePlanes picture = video->GetFramePlanes();
    if (picture.layout != VideoFramePlanes::Layout::Yuv || picture.rotation != 0)
        return std::nullopt;
    const FrameRequest request{.size = frame.canvas, .resolution = frame.output, .timeMs = frame.timeMs};
    const U7ImageDrawParams params = BuildClipImageDrawParams(request, *video, false);
    if (params.rotation != kIdentityMatrix || params.scale[0] <= 0 || params.scale[1] <= 0)
        return std::nullopt;
    const std::optional<QRectF> area = AreaOf(params, frame.output, false);
    if (!area || area->isEmpty())
        return std::nullopt;
    return PlacedFramePlanes{std::move(picture), area->left(), area->top(), area->right(),
                             area->bottom(),     mix->opacity, mix->blend};
}

} // namespace

bool MayHideWhatIsBelow(const FrameRequest& frame, const U7TrackClip& clip)
{
    const auto* visual = dynamic_cast<const VisualClip*>(&clip);
    if (!visual || visual->IsMaterialLost() || visual->GetCrop().enabled || visual->Mask().type != MaskType::None ||
        visual->Blend().enabled || clip.GetTransition(frame.timeMs))
        return false;
    const int clipFrame = frame.ClipFrame(clip);
    return visual->GetTransparent(clipFrame) == 100 && clip.EvalEnterExit(clipFrame).animId.isEmpty() &&
           !FeaturesOf(BuildVideoAdjustDrawParams(*visual, clipFrame, !frame.pickingColor)).colorKey &&
           CoversTarget(BuildClipImageDrawParams(frame, clip, visual->IsMirror()));
}

bool PictureHidesWhatIsBelow(const FrameRequest& frame, const U7TrackClip& clip)
{
    if (clip.GetTrack() && !clip.GetTrack()->GetEnableVideo())
        return false;
    const auto* video = dynamic_cast<const U7VideoClip*>(&clip);
    const auto* sticker = video ? nullptr : dynamic_cast<const U7DecalClip*>(&clip);
    return (video || sticker) && MayHideWhatIsBelow(frame, clip) &&
           (video ? video->ShowsOpaquePicture() : sticker->ShowsOpaquePicture());
}

bool DrawsAny(const std::vector<U7TrackClip*>& clips)
{
    return std::ranges::any_of(clips, Draws);
}

VideoFramePlanes UntouchedPicture(const UntouchedFrame& frame, const std::vector<U7TrackClip*>& clips)
{
    const U7TrackClip* only = nullptr;
    for (const U7TrackClip* clip : clips) {
        if (!Draws(clip))
            continue;
        if (only)
            return {};
        only = clip;
    }
    return PictureAsDecoded(only, frame);
}

Underlay UntouchedUnderlay(const UntouchedFrame& frame, const std::vector<U7TrackClip*>& clips)
{
    const auto lowest = std::ranges::find_if(clips, Draws);
    if (lowest == clips.end())
        return {};
    Underlay underlay{PictureAsDecoded(*lowest, frame), *lowest, {}, {}, {}};
    if (!underlay.picture) {
        auto dissolve = DissolveAsDecoded(**lowest, frame);
        if (!dissolve)
            return {};
        underlay.picture = std::move(dissolve->first);
        underlay.incoming = std::move(dissolve->second);
    }
    // A video that could be laid but lies over one that is drawn stays in the drawing, in its place.
    auto above = std::next(lowest);
    for (; above != clips.end(); ++above) {
        if (!Draws(*above))
            continue;
        std::optional<PlacedFramePlanes> placed = PictureAsPlaced(*above, frame);
        if (!placed)
            break;
        underlay.insets.push_back({std::move(*placed), *above});
    }
    // What is drawn goes over the laid pictures by its coverage alone, or is drawn over the picture itself where it
    // lies, away from the laid videos.
    for (; above != clips.end(); ++above) {
        if (!Draws(*above) || GoesOverByAlphaAlone(**above, frame.timeMs))
            continue;
        const std::optional<QRect> reach = ReachOfBlended(**above, frame);
        if (!reach)
            return {};
        underlay.beneathBlends |= *reach;
    }
    const auto laidBeneath = [&](const LaidVideo& inset) {
        const PlacedFramePlanes& placed = inset.placed;
        return QRectF(QPointF(placed.left, placed.top), QPointF(placed.right, placed.bottom))
            .intersects(underlay.beneathBlends);
    };
    if (!underlay.beneathBlends.isEmpty() && std::ranges::any_of(underlay.insets, laidBeneath))
        return {};
    // Drawn there, the two videos of a dissolve would need the transition drawn over a bare frame; it is drawn whole.
    if (!underlay.beneathBlends.isEmpty() && underlay.incoming.picture)
        return {};
    return underlay;
}
