#pragma once

#include "foundation/ffmpeg/PictureBlend.h"

class U7TrackClip;
struct ClipPicture;
struct FrameContext;

/// Puts a clip's picture on the frame with all that belongs to it: background fill, drop shadow, colour adjustments,
/// mask, enter or exit animation and blend mode. A clip whose media is missing shows a plate that says so.
void DrawImage(const FrameContext& frame, const U7TrackClip& clip, const ClipPicture& picture);
/// How the clip's picture mixes with what lies below it at the frame's time; its opacity comes with the picture.
u7video::av::PictureBlend BlendModeOf(const FrameContext& frame, const U7TrackClip& clip);
