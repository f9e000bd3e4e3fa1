#pragma once

#include "Audio/SoundingClip.h"
#include "foundation/U7Time.h"

#include <functional>
#include <vector>

class SceneBaseContainer;
class U7TrackClip;

/// The sounding clips of one step of the timeline, templates' clips included and muted tracks left out.
using SoundStep = std::vector<SoundingClip>;

/// Clips read from the draft under one hold of its lock: a draft of thousands of sounding tracks is read a step or two
/// at a time, so that the lock is never held for long.
constexpr int kSoundClipsReadAtOnce = 4000;

/// What a reader of the sound wants beyond what sounds.
struct SoundReading {
    /// Told, under the scene's lock, of each clip that makes sound on a track that is heard, before its step is read
    /// (a template's clips after the template): false ends the reading before that step, for a mixer that must not
    /// play a step whose media cannot be read.
    std::function<bool(const U7TrackClip& clip)> check;
    /// Whether a clip that is silent at a step is read too, so that its voice decodes on through the silence rather
    /// than opens and seeks again after it. What is decoded after a seek may differ by a rounding here and there from
    /// what decoding on gives, and a film is to sound as its clips play, to the sample.
    bool silentClips = false;
};

/// Reads the sound of the steps from `first` on out of the draft, under the scene's lock, which it holds only for the
/// reading: nothing is opened, decoded or mixed. It reads `count` steps, or fewer once it has read `budget` clips, but
/// never fewer than one unless the reading's check ends it at the first. Any thread.
std::vector<SoundStep> PlanSound(const SceneBaseContainer& scene, U7Time first, int count, int budget,
                                 const SoundReading& reading = {});
