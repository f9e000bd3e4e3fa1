#pragma once

#include <QStringList>

class SceneBaseContainer;
class U7Transition;

/// What holds of a timeline between any two edits.
namespace SceneInvariants {

/// Whether the second clip starts where the first one ends, on the same track.
bool JoinsTouchingClips(const U7Transition& transition);

/// One line for each broken rule: a wrongly numbered or empty track, clips that overlap, have no length or lie
/// beyond what a draft can hold, a transition between clips that do not touch or longer than one of them, a stale
/// length, a sub-scene that cannot be found. The tracks of a video template's sub-scene are held to the same.
QStringList Check(SceneBaseContainer& scene);

} // namespace SceneInvariants
