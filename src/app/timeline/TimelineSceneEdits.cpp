// The selection, and the edits made on it.

#include "Audio/U7MarkableClip.h"
#include "clipmodel/U7TrackClip.h"
#include "timeline/TimelineCalls.h"
#include "timeline/TimelineScene.h"
#include "timeline/items/TimeLineTransitionItem.h"
#include "timeline/items/TimelineItem.h"

#include <QScopedValueRollback>

#include <unordered_set>

using namespace timeline;

namespace {

/// The objects whose items are selected. Those selected before come first, since the last one has the focus.
template <class Object, class Items>
std::vector<Object*> SelectedOf(const Items& items, std::vector<Object*> before)
{
    // Keeps the engine's order for what is still selected, and drops any object that has no item
    // or whose item was deselected. With A, B, C before, B now deselected and D newly selected,
    // the result is A, C, D.
    std::erase_if(before, [&items](const Object* object) {
        const auto found = items.find(object);
        return found == items.end() || !found->second->isSelected();
    });
    const std::unordered_set<const Object*> known(before.begin(), before.end());
    for (const auto& [object, item] : items) {
        // Several newly selected objects are appended in the order of the hash map, which is
        // unspecified, so which of them comes last is not fixed.
        if (item->isSelected() && !known.contains(object))
            before.push_back(const_cast<Object*>(object));
    }
    return before;
}

// The reverse of `SelectedOf`: makes the items match the given list, which also deselects every
// item not in it.
template <class Object, class Items>
void Select(const Items& items, const std::vector<Object*>& selection)
{
    const std::unordered_set<const Object*> selected(selection.begin(), selection.end());
    for (const auto& [object, item] : items)
        item->setSelected(selected.contains(object));
}

// Shared by all three ways of cutting, so that each is reported the same way before the engine
// does the cut.
void Cut(const U7Time& time, const std::vector<U7TrackClip*>& clips, int mode, bool batch)
{
    ReportUse(batch ? "TimelineScene::BatchCutItem" : "TimelineScene::CutItem");
    ReportEvent("timeline_clip_split", {{"is_batch", batch}});
    Cutter().CutClip(time, clips, mode);
}

} // namespace

void TimelineScene::SendSelection()
{
    // `ShowSelection` is copying the engine's selection into the items. Sending the half-copied
    // state back would overwrite the selection it is still reading.
    if (m_mirroring)
        return;
    Cutter().SetTimelineSelection(SelectedOf(m_clipItems, Cutter().GetSelectTrackClips()),
                                  SelectedOf(m_transitionItems, Cutter().GetSelectTransitions()), m_pressOnTransition);
    ShowCurrentFrame();
}

void TimelineScene::ShowSelection()
{
    // Set before the first item changes and put back on leaving the function, also when an
    // exception ends it.
    const QScopedValueRollback mirroring(m_mirroring, true);
    Select(m_clipItems, Cutter().GetSelectTrackClips());
    Select(m_transitionItems, Cutter().GetSelectTransitions());
}

void TimelineScene::CutItem(int mode)
{
    const U7Time now = Cutter().GetCurTime();
    std::vector<U7TrackClip*> clips = SelectedOf(m_clipItems, Cutter().GetSelectTrackClips());
    // The end is exclusive: a clip from 2 s to 5 s is kept at 2 s and dropped at 5 s, where its
    // right neighbour may already start.
    std::erase_if(clips,
                  [now](const U7TrackClip* clip) { return now < clip->GetTrackPos() || now >= clip->GetEndPos(); });
    if (clips.empty())
        onPrompt(tr("请先选择需要分割的剪辑"));
    else
        Cut(now, clips, mode, false);
}

void TimelineScene::CutItem(const TimelineItem& item, double x)
{
    // Takes the clip under the pointer, selected or not, and the time of the click in place of the
    // play head's.
    Cut(m_scale.TimeAt(x), {item.GetTrackClip()}, U7Cutter::kCutSplit, false);
}

void TimelineScene::BatchCutItem()
{
    const U7Time now = Cutter().GetCurTime();
    Cut(now, Cutter().GetClip(now), U7Cutter::kCutSplit, true);
}

void TimelineScene::MarkClip()
{
    const U7Time now = Cutter().GetCurTime();
    std::vector<U7MarkableClip*> clips;
    for (U7TrackClip* clip : SelectedOf(m_clipItems, Cutter().GetSelectTrackClips())) {
        auto* markable = dynamic_cast<U7MarkableClip*>(clip);
        // Unlike in `CutItem`, the start is excluded too: a clip from 2 s to 5 s takes no mark at
        // exactly 2 s. Selected clips that are not markable are passed over in silence.
        if (markable && clip->GetTrackPos() < now && now < clip->GetEndPos())
            clips.push_back(markable);
    }
    if (clips.empty())
        return;
    ReportUse("TimelineScene::MarkItem");
    Cutter().MarkClip(now, clips);
    update();
}

void TimelineScene::RemoveItem()
{
    const std::vector<U7TrackClip*> clips = SelectedOf(m_clipItems, Cutter().GetSelectTrackClips());
    ReportUse("TimelineScene::RemoveItem");
    ReportEvent("timeline_clip_remove", {{"count", static_cast<int>(clips.size())}});
    // Clips and transitions go to the engine in one call, so a selection of transitions alone is
    // handled here too; the reported count is of clips.
    Cutter().RemoveClip(clips, SelectedOf(m_transitionItems, Cutter().GetSelectTransitions()));
}
