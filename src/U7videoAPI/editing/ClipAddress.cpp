/*
 * Turns a clip pointer into a position that outlives the object, and back. `Of` and `Resolve` are
 * inverses as long as the scene has the same layout. `ClipRef` goes by the clip's id until its
 * first `Get` and by the address alone after that, so later undo and redo steps reach whatever
 * object then lies there.
 */
#include "editing/ClipAddress.h"

#include "clipmodel/SceneBaseContainer.h"
#include "clipmodel/U7Track.h"
#include "clipmodel/U7TrackClip.h"

#include <set>

ClipAddress ClipAddress::Of(SceneBaseContainer& root, const U7TrackClip* clip)
{
    const SceneBaseContainer* holder = root.GetContainer(clip);
    if (!holder)
        return {};
    const U7Track* track = clip->GetTrack();
    return {holder->GetId(), track->GetIndex(), track->GetClipIndex(clip)};
}

U7TrackClip* ClipAddress::Resolve(SceneBaseContainer& root) const
{
    const SceneBaseContainer* holder = root.GetContainer(container);
    const U7Track* row = holder ? holder->GetTrack(track) : nullptr;
    return row && clip >= 0 && clip < row->GetClipCount() ? row->GetClipByIndex(clip) : nullptr;
}

ClipRef::ClipRef(SceneBaseContainer& root, const U7TrackClip* clip)
    : m_root(&root), m_address(ClipAddress::Of(root, clip))
{
    if (m_address.clip >= 0)
        m_id = clip->GetIDString();
}

U7TrackClip* ClipRef::Get()
{
    // If an earlier command put a clip in front, a clip noted at index 2 now lies at 3: the id at
    // 2 differs, the tree search finds the clip, and the address becomes 3.
    U7TrackClip* clip = m_address.Resolve(*m_root);
    if (!m_id.isEmpty() && (!clip || clip->GetIDString() != m_id)) {
        clip = m_root->FindClipInTree(m_id);
        m_address = ClipAddress::Of(*m_root, clip);
    }
    // From here on the id is not compared, since a clip that was brought back is another object.
    m_id.clear();
    return clip;
}

std::vector<U7TrackClip*> TopLevelClips(std::vector<ClipRef>& refs)
{
    std::vector<U7TrackClip*> clips;
    std::set<const U7TrackClip*> seen;
    for (ClipRef& ref : refs) {
        // Two refs may lead to the same clip; `insert` reports only the first as new.
        if (U7TrackClip* clip = ref.TopLevel(); clip && seen.insert(clip).second)
            clips.push_back(clip);
    }
    return clips;
}
