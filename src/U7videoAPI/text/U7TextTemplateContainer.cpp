/*
 * Puts each text on its own track, starting at time zero, and links the whole sub-scene into the
 * scene through its owner's track.
 */
#include "text/U7TextTemplateContainer.h"

#include "clipmodel/U7Track.h"
#include "clipmodel/U7TrackClip.h"

bool U7TextTemplateContainer::AddTextClip(std::unique_ptr<U7TrackClip> clip)
{
    auto track = std::make_unique<U7Track>(U7Track::TrackType::Text);
    if (!clip || !track->InsertClip(std::move(clip), U7Time()))
        return false;
    // Appended last, so that a refused clip leaves no empty track.
    AppendTrack(std::move(track));
    return true;
}

void U7TextTemplateContainer::AddOwnerToScene()
{
    const U7TrackClip* owner = GetOwnerClip();
    if (const U7Track* track = owner ? owner->GetTrack() : nullptr)
        AddToScene(track->GetIndex(), track->GetClipIndex(owner));
}
