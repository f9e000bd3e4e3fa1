#pragma once

#include "media/VideoFramePlanes.h"

#include <QRect>
#include <QSize>

#include <cstdint>
#include <vector>

class U7TrackClip;
struct FrameRequest;

// Where a frame needs less than the whole compositor. Clips are read on the thread that edits them or under their
// scene's lock.

/// Whether the clip, drawn the plain way, puts its picture over the whole frame, so that it hides everything below it
/// wherever that picture is opaque.
bool MayHideWhatIsBelow(const FrameRequest& frame, const U7TrackClip& clip);
/// Whether the clip is a video or a picture on a shown track whose decoded picture hides everything below it. It has
/// been played to that time.
bool PictureHidesWhatIsBelow(const FrameRequest& frame, const U7TrackClip& clip);

/// Whether any of the clips leaves a mark on a frame: one that shows a picture, a filter or an effect on a shown track.
bool DrawsAny(const std::vector<U7TrackClip*>& clips);

/// What a frame needs when it is a single video picture shown as it was decoded.
struct UntouchedFrame {
    /// The canvas, in whose pixels clips are placed.
    QSize canvas;
    /// The pixels of the frame.
    QSize output;
    /// Frames a second of the film.
    double rate = 0;
    std::int64_t timeMs = 0;
};

/// The decoded picture of a frame that the compositor would only copy: one opaque video that fills the canvas exactly,
/// decoded at the frame's size and the film's rate, with nothing at that time that changes its pixels (no placement,
/// crop, mirror, colour work, colour key, mask, blend, opacity, animation, transition that it draws then, fill or
/// shadow), and no other clip that draws. None when the frame has to be composed. The clips have been played to that
/// time.
VideoFramePlanes UntouchedPicture(const UntouchedFrame& frame, const std::vector<U7TrackClip*>& clips);

/// A video above the frame's lowest one that the compositor would only scale, place and mix in by a uniform opacity, in
/// the normal mode or another blend mode.
struct LaidVideo {
    PlacedFramePlanes placed;
    const U7TrackClip* clip = nullptr;
};

/// The picture that a cross-dissolve at the bottom of a frame mixes into the outgoing one, and by what share.
struct IncomingPicture {
    VideoFramePlanes picture;
    /// Of the incoming picture in every sample, from 0 to 1; the outgoing one keeps the rest.
    double share = 0;
};

/// The lowest picture of a frame that may be laid under the rest after it is drawn.
struct Underlay {
    VideoFramePlanes picture;
    /// The lowest clip of the frame's list, which is left out of the drawing.
    const U7TrackClip* clip = nullptr;
    /// Where `clip` draws a cross-dissolve, `picture` is the outgoing video's and this the incoming one's: the two
    /// mixed in their samples are the lowest picture.
    IncomingPicture incoming;
    /// The videos right above it, bottom up, that are only scaled, placed and mixed in, in a blend mode or not; the
    /// first clip above them that draws otherwise, and all above that, are drawn.
    std::vector<LaidVideo> insets;
    /// Where not empty, the clips above that blend with what lies below them reach no further than this rectangle of
    /// the frame, top row first: the picture stays in the drawing, drawn only there, and is laid elsewhere.
    QRect beneathBlends;

    explicit operator bool() const { return clip != nullptr; }
};

/// Where the frame's lowest drawing clip is a video that the compositor would only copy (as for `UntouchedPicture`),
/// or one that draws a plain cross-dissolve (`MixesWholePictures`) between two such videos, each untouched but for the
/// transition, that video and its decoded picture (or the two pictures and the share of the incoming one), with the
/// opaque or uniformly translucent videos right above it that are scaled and placed upright and nothing more (no
/// rotation, mirror, crop, colour work, colour key, mask, animation, transition, fill or shadow; blending, where it is
/// on, in any mode): they come as decoded, where they lie on the frame, with their opacity and their blend mode, and
/// can be laid over it in its samples instead of being drawn. Every clip above those must go over them by plain alpha
/// blending (no blend mode, opacity, transition or animation, no filter, effect or nested scene): drawn over
/// transparent black and read back, it then goes over the laid samples. A video or sticker above them that is blended
/// otherwise (a blend mode or opacity) and cannot be laid (a sticker, or a video with colour work, a mask and the
/// like), and nothing more that reaches beyond its picture, may be drawn over the video itself where it lies, as long
/// as no laid video lies there. None otherwise. The clips have been played to that time.
Underlay UntouchedUnderlay(const UntouchedFrame& frame, const std::vector<U7TrackClip*>& clips);
