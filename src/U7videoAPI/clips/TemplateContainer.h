#pragma once

#include "clipmodel/ResourceType.h"
#include "clipmodel/SceneBaseContainer.h"

class MonitorGeometry;

/// The sub-scene of a video template clip, with one volume for the sound of its videos and one for its music.
class TemplateContainer : public SceneBaseContainer {
public:
    explicit TemplateContainer(U7TrackClip* owner) : SceneBaseContainer(owner) {}

    /// Track by track.
    std::vector<U7TrackClip*> GetClipsByType(ResourceType type) const;
    /// The topmost clip under a point of the output, or null.
    U7TrackClip* HitTest(int x, int y, const U7Time& time, const MonitorGeometry* output) const;

    float GetTplVolume() const { return m_tplVolume; }
    float GetMusicVolume() const { return m_musicVolume; }
    /// Each reaches the clips that are there now.
    void SetTplVolume(float volume);
    void SetMusicVolume(float volume);

private:
    float m_tplVolume = 1.0f;
    float m_musicVolume = 1.0f;
};
