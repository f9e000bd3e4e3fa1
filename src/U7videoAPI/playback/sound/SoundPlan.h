#pragma once

#include "Audio/SoundingClip.h"
#include "foundation/U7Time.h"

#include <vector>

class SceneBaseContainer;

/// The sounding clips of one step of the timeline, templates' clips included and muted tracks left out.
using SoundStep = std::vector<SoundingClip>;

/// Reads the sound of the steps from `first` on out of the draft, under the scene's lock, which it holds only for the
/// reading: nothing is opened, decoded or mixed. It reads `count` steps, or fewer once it has read `budget` clips, but
/// never fewer than one. Any thread.
std::vector<SoundStep> PlanSound(const SceneBaseContainer& scene, U7Time first, int count, int budget);
