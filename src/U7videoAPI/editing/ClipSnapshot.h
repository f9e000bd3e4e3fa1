#pragma once

#include "clipmodel/ParamMap.h"
#include "clipmodel/U7Material.h"

#include <QByteArray>

#include <memory>
#include <vector>

class SceneBaseContainer;
class U7TrackClip;

/// All of a clip's parameters, defaults included.
ParamMap ParametersOf(const U7TrackClip& clip);
/// Gives the clip, and not the others of its text group, those parameters unless it has them already.
void RestoreParameters(U7TrackClip& clip, const ParamMap& parameters);
/// Brings what follows from a clip's length and style, such as the lengths of its animations, up to date, as
/// reading the clip back would. Without that a snapshot of it would not restore it exactly.
void Settle(U7TrackClip& clip);

/// Everything about a clip except its id and its transitions.
class ClipSnapshot {
public:
    /// The clip must be on a track.
    explicit ClipSnapshot(U7TrackClip& clip);

    /// Puts a clip of the same material back into this state, position included.
    void Restore(U7TrackClip& clip) const;
    /// A new clip in this state for that scene, on no track yet. Null when none can be made.
    std::unique_ptr<U7TrackClip> Revive(SceneBaseContainer& scene) const;

private:
    void RestoreAllParameters(U7TrackClip& clip) const;

    U7Material m_material;
    // Neither form is complete by itself: only the stream has the times, only the map has the label
    // colour and some settings of the clip kinds.
    QByteArray m_stream;
    /// Of the clip, and then of each clip inside it.
    std::vector<ParamMap> m_parameters;
};

/// Ties a clip that was read from a stream to its own id and to the scene it is about to enter.
void AdoptIntoScene(U7TrackClip& clip, SceneBaseContainer& scene);
