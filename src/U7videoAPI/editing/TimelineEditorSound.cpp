// Separating the sound of a video from it.

#include "Audio/U7AudioClip.h"
#include "clips/U7VideoClip.h"
#include "editing/TimelineEditor.h"
#include "editing/U7Cutter.h"

// Puts a video's sound on a new audio track as a clip with the same position, material start,
// speed and duration, and marks the video as split; undo restores both, through the remembered
// state and the inverse of DoAddClip.
U7TrackClip* TimelineEditor::DoSplitAudioFromVideo(U7VideoClip* video)
{
    const U7Material material(ResourceType::Audio, video->GetFilepath(), video->GetLabel(), video->GetSubType(),
                              video->GetResourceId());
    auto audio = std::make_unique<U7AudioClip>(&material);
    if (!audio->Initialize(m_cutter.GetPreviewSettings()))
        return nullptr;
    audio->SetSrcFromVideo();
    audio->SetTrackPos(video->GetTrackPos());
    audio->SetMaterialStartPos(video->GetMaterialStartPos());
    audio->SetTrackRefPos(0, video->GetMaterialStartPos());
    audio->SetPlaySpeed(video->GetPlaySpeed());
    audio->SetDuration(video->GetDuration(), false);

    // Waits until the audio clip has initialized, so a failure there leaves the video untouched.
    SetAudioSplitted(video, true);
    return DoAddClip(InsertTrack(U7Track::TrackType::Audio, -1), std::move(audio));
}

void TimelineEditor::SetAudioSplitted(U7VideoClip* video, bool splitted)
{
    RememberState(video);
    splitted ? video->SetAudioSplitted() : video->RestoreAudio();
    m_cutter.RefreshScene();
}
