#pragma once

#include <cstdint>
#include <functional>

class U7TrackClip;
class U7Transition;
struct FrameContext;

/// Whether the time lies in the clip's half of one of its transitions, which the clip then draws in place of itself.
bool CanDrawTransition(std::int64_t timeMs, const U7TrackClip& clip);

/// How far the transition has gone at that time: 0 where it begins and 1 where it ends, beyond them outside it. The
/// transition's first clip is set.
float TransitionProgress(const U7Transition& transition, std::int64_t timeMs);

/// Whether the transition's picture is, at every pixel, the outgoing picture and the incoming one mixed by its
/// progress alone, the same share everywhere: the built-in fade.
bool MixesWholePictures(const U7Transition& transition);

/// Composes each of the two clips over the frame so far with `drawClip`, and replaces the frame by their mixture.
/// A plug-in that is missing or broken is drawn as a fade.
void DrawTransition(const FrameContext& frame, const U7Transition& transition,
                    const std::function<void(U7TrackClip&)>& drawClip);
