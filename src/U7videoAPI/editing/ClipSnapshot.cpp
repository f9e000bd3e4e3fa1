#include "editing/ClipSnapshot.h"

#include "Audio/U7MarkableClip.h"
#include "clipmodel/StreamIO.h"
#include "clipmodel/U7TrackClip.h"
#include "clips/U7CompositeClipInterface.h"
#include "editing/SceneBaseContainer.h"
#include "editing/TextGroupsMuted.h"
#include "project/ClipFactory.h"

ParamMap ParametersOf(const U7TrackClip& clip)
{
    ParamMap parameters;
    clip.GetParameters(parameters, false);
    return parameters;
}

void RestoreParameters(U7TrackClip& clip, const ParamMap& parameters)
{
    const TextGroupsMuted muted;
    if (ParametersOf(clip) != parameters)
        clip.SetParameters(parameters);
}

ClipSnapshot::ClipSnapshot(const U7TrackClip& clip) : m_material(clip.GetMaterial()), m_parameters(ParametersOf(clip))
{
    RecordStream stream(&m_stream);
    clip.serialize(stream);
}

void ClipSnapshot::Restore(U7TrackClip& clip) const
{
    const TextGroupsMuted muted;
    RecordStream stream(m_stream);
    clip.deserialize(stream);
    RestoreParameters(clip, m_parameters);
}

std::unique_ptr<U7TrackClip> ClipSnapshot::Revive(SceneBaseContainer& scene) const
{
    const TextGroupsMuted muted;
    std::unique_ptr<U7TrackClip> clip = GenerateTrackClip(&m_material);
    RecordStream stream(m_stream);
    if (!clip || !clip->Duplicate(stream, scene.GetPreviewSettings()))
        return nullptr;
    RestoreParameters(*clip, m_parameters);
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
