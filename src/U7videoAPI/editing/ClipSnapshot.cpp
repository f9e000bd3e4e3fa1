/*
 * Keeps a clip's state in two forms, a stream record and one parameter map per clip, and puts it
 * back either into an existing clip or into a newly made one. In both cases the stream is read
 * first and the parameters are laid over the result. Text groups stay muted throughout, or the
 * stored values would spread to other clips of the group.
 */
#include "editing/ClipSnapshot.h"

#include "Audio/U7MarkableClip.h"
#include "clipmodel/SceneBaseContainer.h"
#include "clipmodel/StreamIO.h"
#include "clipmodel/U7CompositeClipInterface.h"
#include "clipmodel/U7TrackClip.h"
#include "editing/TextGroupsMuted.h"
#include "project/ClipFactory.h"

namespace {

std::vector<U7TrackClip*> WithInnerClips(U7TrackClip& clip)
{
    // The clip itself comes first and its inner clips follow in container order. `m_parameters` is
    // filled and read back by these same positions.
    std::vector<U7TrackClip*> clips;
    if (auto* composite = dynamic_cast<U7CompositeClipInterface*>(&clip))
        clips = composite->GetSubSceneContainer()->GetClips();
    clips.insert(clips.begin(), &clip);
    return clips;
}

} // namespace

ParamMap ParametersOf(const U7TrackClip& clip)
{
    ParamMap parameters;
    clip.GetParameters(parameters, false);
    return parameters;
}

void RestoreParameters(U7TrackClip& clip, const ParamMap& parameters)
{
    // Muting is counted, so when this ends inside `Restore` or `Revive` the depth goes from 2 to 1
    // and the group stays muted.
    const TextGroupsMuted muted;
    if (ParametersOf(clip) != parameters)
        clip.SetParameters(parameters);
}

void Settle(U7TrackClip& clip)
{
    const TextGroupsMuted muted;
    clip.SetParameters(ParametersOf(clip));
}

ClipSnapshot::ClipSnapshot(U7TrackClip& clip) : m_material(clip.GetMaterial())
{
    RecordStream stream(&m_stream);
    clip.serialize(stream);
    for (const U7TrackClip* each : WithInnerClips(clip))
        m_parameters.push_back(ParametersOf(*each));
}

void ClipSnapshot::RestoreAllParameters(U7TrackClip& clip) const
{
    RestoreParameters(clip, m_parameters.front());
    // Listed only now: a text template may have built its inner clips anew.
    const std::vector<U7TrackClip*> clips = WithInnerClips(clip);
    // Stops at the shorter list: with four stored maps and a clip that now has two inner clips,
    // maps 1 and 2 are used and map 3 is left out.
    for (std::size_t i = 1; i < clips.size() && i < m_parameters.size(); ++i)
        RestoreParameters(*clips[i], m_parameters[i]);
}

void ClipSnapshot::Restore(U7TrackClip& clip) const
{
    const TextGroupsMuted muted;
    RecordStream stream(m_stream);
    clip.deserialize(stream);
    RestoreAllParameters(clip);
}

std::unique_ptr<U7TrackClip> ClipSnapshot::Revive(SceneBaseContainer& scene) const
{
    const TextGroupsMuted muted;
    std::unique_ptr<U7TrackClip> clip = GenerateTrackClip(&m_material);
    RecordStream stream(m_stream);
    // The record can be read only by a clip of the kind that wrote it, hence the clip is first
    // generated from the stored material.
    if (!clip || !clip->Duplicate(stream, scene.GetPreviewSettings()))
        return nullptr;
    RestoreAllParameters(*clip);
    AdoptIntoScene(*clip, scene);
    return clip;
}

void AdoptIntoScene(U7TrackClip& clip, SceneBaseContainer& scene)
{
    if (auto* markable = dynamic_cast<U7MarkableClip*>(&clip))
        markable->RebindBeatMarkerSource(clip.GetIDString().toStdString());
    if (auto* composite = dynamic_cast<U7CompositeClipInterface*>(&clip))
        composite->SetParentSceneContainer(&scene);
}
