#pragma once

#include <QString>

#include <string>
#include <vector>

class SceneBaseContainer;
class U7TrackClip;

/// Where a clip is. The history keeps addresses instead of pointers, because a clip that is removed and
/// brought back is a new object; they hold because steps are undone and redone in strict order.
struct ClipAddress {
    /// Empty for the root scene.
    std::string container;
    int track = -1;
    int clip = -1;

    /// An address that resolves to nothing when the clip is nowhere below the root.
    static ClipAddress Of(SceneBaseContainer& root, const U7TrackClip* clip);
    /// Null when nothing is there.
    U7TrackClip* Resolve(SceneBaseContainer& root) const;
};

/// The clip that a command works on. Its address is fixed only when the command first runs, because the
/// commands before it in the same composite may have moved it since the command was made.
class ClipRef {
public:
    ClipRef(SceneBaseContainer& root, const U7TrackClip* clip);

    /// Null when the clip is gone.
    U7TrackClip* Get();
    /// Also null when the clip is not of that kind.
    template <class Kind>
    Kind* As()
    {
        return dynamic_cast<Kind*>(Get());
    }
    /// Also null when the clip lies inside a template.
    U7TrackClip* TopLevel() { return IsTopLevel() ? Get() : nullptr; }
    bool IsTopLevel() const { return m_address.container.empty(); }

private:
    SceneBaseContainer* m_root;
    ClipAddress m_address;
    /// Empty once the address is fixed.
    QString m_id;
};

/// Those of the clips that lie on the root's own tracks, in order and each once.
std::vector<U7TrackClip*> TopLevelClips(std::vector<ClipRef>& refs);
