#pragma once

#include <cstdint>
#include <functional>

class U7TrackClip;
class U7Transition;
struct FrameContext;

/// Whether the time lies in the clip's half of one of its transitions, which the clip then draws in place of itself.
bool CanDrawTransition(std::int64_t timeMs, const U7TrackClip& clip);

/// Composes each of the two clips over the frame so far with `drawClip`, and replaces the frame by their mixture.
/// A plug-in that is missing or broken is drawn as a fade.
void DrawTransition(const FrameContext& frame, const U7Transition& transition,
                    const std::function<void(U7TrackClip&)>& drawClip);
