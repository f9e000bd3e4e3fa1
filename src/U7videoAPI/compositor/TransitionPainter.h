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

/// Draws the transition's two clips with `drawClip` where `clip`, one of them, is to be drawn. A built-in transition
/// mixes each point of the two clips composed over the frame so far with the same point of the other, which leaves
/// what lies below them as it was. A plug-in may move, filter or tint its pictures anywhere, so it is given each clip
/// alone over transparent black, and what it makes, kept within what the two clips cover, goes over the frame as one
/// layer in the blend mode of `clip`. A plug-in that is missing or broken is drawn as a fade.
void DrawTransition(const FrameContext& frame, const U7Transition& transition, const U7TrackClip& clip,
                    const std::function<void(U7TrackClip&)>& drawClip);
