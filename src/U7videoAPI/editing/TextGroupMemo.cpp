/*
 * Stores, for each other clip of the edited clip's group, its address and the parameters in which
 * it differs from the edited clip. `Restore` lays these over what each clip has after the undo.
 */
#include "editing/TextGroupMemo.h"

#include "clipmodel/SceneBaseContainer.h"
#include "editing/ClipSnapshot.h"
#include "text/U7TextClip.h"

#include <algorithm>
#include <iterator>

namespace {

int GroupOf(const U7TrackClip* clip)
{
    const auto* text = dynamic_cast<const U7TextClip*>(clip);
    return text ? text->GetGroupIndex() : -1;
}

} // namespace

void TextGroupMemo::Capture(SceneBaseContainer& root, const U7TrackClip& edited)
{
    m_differences.clear();
    const int group = GroupOf(&edited);
    if (group < 0)
        return;
    const ParamMap shared = ParametersOf(edited);
    for (const U7TrackClip* clip : root.GetClips()) {
        if (clip == &edited || GroupOf(clip) != group)
            continue;
        const ParamMap all = ParametersOf(*clip);
        ParamMap own;
        // Compares key and value together: with size 40 here and 30 in the edited clip, size 40 is
        // kept, while an equal colour is left out.
        std::set_difference(all.begin(), all.end(), shared.begin(), shared.end(), std::inserter(own, own.end()));
        m_differences.emplace_back(ClipAddress::Of(root, clip), std::move(own));
    }
}

void TextGroupMemo::Restore(SceneBaseContainer& root) const
{
    for (auto [address, parameters] : m_differences) {
        if (U7TrackClip* clip = address.Resolve(root)) {
            // `merge` adds only keys that are absent, so the remembered values win. It changes the
            // map, which is why the loop works on copies.
            parameters.merge(ParametersOf(*clip));
            RestoreParameters(*clip, parameters);
        }
    }
}
