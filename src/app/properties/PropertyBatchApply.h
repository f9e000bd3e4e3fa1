#pragma once

#include "clipmodel/ParamMap.h"

#include <functional>
#include <vector>

class U7TrackClip;

/// What one edit writes into one clip.
struct ClipChange {
    ParamMap parameters = {};
    /// Values at the play head, by the id of a keyframed property. An id that the clip lacks is skipped.
    std::map<int, std::string> animated = {};
};

/// Turns an edit of any number of clips into one undo step. The steps of a drag only show; its recorded last step
/// undoes to what each clip had before the first. GUI thread.
class PropertyBatchApply {
public:
    using Edit = std::function<ClipChange(U7TrackClip&)>;

    void Apply(const std::vector<U7TrackClip*>& clips, const Edit& edit, bool record);
    /// Forgets an unfinished drag, whose clips may be gone.
    void Abandon() { m_beforeDrag.clear(); }

    /// Drops the keys of those properties and gives each the clip's value at the same index, as one undo step.
    static void ApplyReset(const std::vector<U7TrackClip*>& clips, const std::vector<int>& ids,
                           const std::function<std::vector<std::string>(U7TrackClip&)>& values);
    /// A clip that grows into its successor moves onto a track of its own.
    static void ApplyPlaySpeed(const std::vector<U7TrackClip*>& clips, float speed);

private:
    /// The commands join the open composite.
    void MakeCommands(U7TrackClip& clip, const ClipChange& change, bool record);

    /// Here `animated` holds whole properties, with their keys.
    std::map<const U7TrackClip*, ClipChange> m_beforeDrag;
};
