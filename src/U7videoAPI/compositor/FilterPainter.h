#pragma once

class U7TrackClip;
struct FrameContext;

/// Colours the frame composed so far by a built-in or a LUT filter. One that is unknown or incomplete changes nothing.
void DrawFilter(const FrameContext& frame, const U7TrackClip& clip);
