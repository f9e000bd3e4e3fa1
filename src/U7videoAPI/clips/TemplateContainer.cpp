/*
 * Answers queries about a template's clips and spreads a volume over those of one class. Both
 * setters store their value, then hand the container's clips to one helper.
 */
#include "clips/TemplateContainer.h"

#include "Audio/U7AudioClip.h"
#include "clipmodel/U7Track.h"
#include "clips/U7VideoClip.h"

namespace {

template <class Kind>
void ScaleVolume(const std::vector<U7TrackClip*>& clips, float volume)
{
    for (U7TrackClip* clip : clips) {
        // The cast yields null for other classes, whose volume stays untouched.
        if (auto* ofKind = dynamic_cast<Kind*>(clip))
            ofKind->SetVolumeScale(volume);
    }
}

} // namespace

std::vector<U7TrackClip*> TemplateContainer::GetClipsByType(ResourceType type) const
{
    std::vector<U7TrackClip*> clips = GetClips();
    std::erase_if(clips, [type](const U7TrackClip* clip) { return clip->GetType() != type; });
    return clips;
}

U7TrackClip* TemplateContainer::HitTest(int x, int y, const U7Time& time, const MonitorGeometry* output) const
{
    // Higher track indexes lie on top, so the first hit counting down wins; with no tracks the
    // loop starts at -1 and is skipped.
    for (int index = GetTrackCount() - 1; index >= 0; --index) {
        if (U7TrackClip* clip = GetTrack(index)->HitTest(x, y, time, output))
            return clip;
    }
    return nullptr;
}

void TemplateContainer::SetTplVolume(float volume)
{
    m_tplVolume = volume;
    ScaleVolume<U7VideoClip>(GetClips(), volume);
}

void TemplateContainer::SetMusicVolume(float volume)
{
    m_musicVolume = volume;
    ScaleVolume<U7AudioClip>(GetClips(), volume);
}
