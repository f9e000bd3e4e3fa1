#pragma once

class U7TrackClip;
struct FrameContext;

/// Changes the frame composed so far by an effect clip, within the clip's mask. An effect whose plug-in is missing or
/// broken changes nothing. Brings the clip's parameters to their values at the frame's time.
void DrawEffectClip(const FrameContext& frame, U7TrackClip& clip);
