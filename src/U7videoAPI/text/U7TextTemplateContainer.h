#pragma once

#include "clipmodel/SceneBaseContainer.h"

#include <memory>

/// The sub-scene of a text template clip, which owns it. Each text lies alone on a track of its own.
class U7TextTemplateContainer : public SceneBaseContainer {
public:
    using SceneBaseContainer::SceneBaseContainer;

    /// False, with nothing added, for a null clip or one that a text track refuses.
    bool AddTextClip(std::unique_ptr<U7TrackClip> clip);
    /// Hangs this container below its parent, at the place of its owner; nothing while the owner is on no track.
    void AddOwnerToScene();
};
