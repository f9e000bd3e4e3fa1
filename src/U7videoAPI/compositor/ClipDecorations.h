#pragma once

class VisualClip;
struct ClipPicture;
struct FrameContext;

// What is drawn around a video or sticker clip. Each does nothing unless the clip has it switched on.

/// Replaces the whole frame by a colour, a pattern or the clip's own picture, enlarged and blurred.
void DrawClipBackgroundFill(const FrameContext& frame, const VisualClip& clip, const ClipPicture& picture);

/// The outer shadow, which goes under the clip, or with `innerPass` the inner one, which goes over it.
void DrawClipDropShadow(const FrameContext& frame, const VisualClip& clip, const ClipPicture& picture, bool innerPass);
