#pragma once

#include <vector>

class SceneBaseContainer;
class U7Time;
class U7TrackClip;

/// A clip that owns a sub-scene: a video template or a text template. The scene containers reach it through this
/// interface when the clip's `IsCompositeClip` is true.
class U7CompositeClipInterface {
public:
    /// The sub-scene's clips to draw at a timeline time, in drawing order.
    virtual std::vector<U7TrackClip*> GetPreviewClips(const U7Time& time) = 0;
    /// The playing clip of each track of the sub-scene.
    virtual std::vector<U7TrackClip*> GetPlayTrackClips() = 0;
    virtual void SetParentSceneContainer(SceneBaseContainer* container) = 0;
    /// Owned by the clip; never null.
    virtual SceneBaseContainer* GetSubSceneContainer() = 0;
    virtual void RemoveFromScene() = 0;
    /// Hangs the sub-scene below its parent container, at this clip's track and index.
    virtual void AddToScene() = 0;
    /// Set before `Initialize` when the clip is the first picture of an empty draft, which then takes its size.
    virtual void SetIsFirstVideo(bool first) = 0;

protected:
    ~U7CompositeClipInterface() = default;
};
