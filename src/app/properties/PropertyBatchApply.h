#pragma once

#include "clipmodel/ParamMap.h"

#include <functional>
#include <map>
#include <string>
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

    using ValueGetter = std::function<std::string(U7TrackClip*)>;

    // One edit of every clip given, as one undo step when `record`; false when there was nothing to do. Null clips
    // are passed over. Inside an open composite the commands join it, and run when it does.

    static bool ApplyClipProp(const std::vector<U7TrackClip*>& clips, const std::string& key, const std::string& value,
                              bool record = true, bool updateScene = false, bool lengthChanged = false);
    static bool ApplyClipProps(const std::vector<U7TrackClip*>& clips, const ParamMap& values, bool record = true);
    /// The property's value at the play head. Clips without the property are passed over. With `record`, a non-empty
    /// `undoLookup` gives what undo returns each clip to: its text from before a drag.
    static bool ApplyAnim(const std::vector<U7TrackClip*>& clips, int id, const ValueGetter& value, bool record,
                          const ValueGetter& undoLookup = {});
    static bool ApplyAnim(const std::vector<U7TrackClip*>& clips, int id, const std::string& value, bool record,
                          const ValueGetter& undoLookup = {});
    /// A clip that grows into its successor moves onto a track of its own.
    static bool ApplyPlaySpeed(const std::vector<U7TrackClip*>& clips, float speed, bool record = true);
    /// Drops the keys of those properties and gives each the clip's value at the same index, as one undo step.
    static bool ApplyReset(const std::vector<U7TrackClip*>& clips, const std::vector<int>& ids,
                           const std::function<std::vector<std::string>(U7TrackClip&)>& values);

private:
    /// The commands join the open composite.
    void MakeCommands(U7TrackClip& clip, const ClipChange& change, bool record);

    /// Here `animated` holds whole properties, with their keys.
    std::map<const U7TrackClip*, ClipChange> m_beforeDrag;
};
