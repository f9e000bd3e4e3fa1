/*
 * Works out where a drag or drop lands and turns it into an edit on the cutter. A landing pairs a
 * target track with a start time; the same calculation serves the preview during a drag and the
 * move of a single clip, so both close small gaps alike, while several clips are planned together
 * as one batch. DragClip moves just the item; DropClips then edits the draft and lays the scene
 * out again. Dropped materials take their target from the point itself, with transitions and
 * restyled texts branching off first.
 */
#include "timeline/TimelineDrops.h"

#include "editing/commands/U7ClipPropertyChangeCommand.h"
#include "kit/Translations.h"
#include "plugins/U7Transition.h"
#include "text/U7TextClip.h"
#include "timeline/TimelineCalls.h"
#include "timeline/TimelineScene.h"
#include "timeline/items/TimeLineTransitionItem.h"
#include "timeline/items/TimelineItem.h"

#include <QFileInfo>
#include <QGuiApplication>

#include <optional>

namespace timeline {

namespace {

constexpr double kAttachPixels = 6;

struct Landing {
    TrackRows::Target target;
    U7Time time;
};

// The track is looked up from the middle of the clip's row moved by the drag, not from the
// pointer: in a row at 60 that is 40 high, a drag 30 down looks at y 110. The time is held at 0
// when the drag goes further left. The clip's track must have a row in the current layout.
Landing LandingOf(const TimelineScene& scene, const U7TrackClip& clip, const QPointF& delta)
{
    const TrackRows::Row& row = scene.Rows()[clip.GetTrack()->GetIndex()];
    return {scene.Rows().TargetAt(clip.GetType(), row.top + row.height / 2.0 + delta.y()),
            std::max(U7Time(), clip.GetTrackPos() + scene.Scale().LengthOf(delta.x()))};
}

// A gap of 0 or an overlap is not small, so nothing snaps there. At 40 ms a pixel, 200 ms is 5
// pixels and counts; 240 ms is 6 and does not.
bool IsSmallGap(const TimelineScene& scene, const U7Time& gap)
{
    return gap > U7Time() && scene.Scale().WidthOf(gap) < kAttachPixels;
}

/// The end of the first of the clips that ends a few pixels before the time.
std::optional<U7Time> EndJustBefore(const TimelineScene& scene, const std::vector<U7TrackClip*>& clips,
                                    const U7Time& time)
{
    for (const U7TrackClip* each : clips) {
        if (IsSmallGap(scene, time - each->GetEndPos()))
            return each->GetEndPos();
    }
    return std::nullopt;
}

/// The same, with a small gap to a neighbour closed; the one on the left is preferred.
Landing AttachedLandingOf(const TimelineScene& scene, const U7TrackClip& clip, const QPointF& delta)
{
    const Landing landing = LandingOf(scene, clip, delta);
    if (!scene.autoAttach || !landing.target.existing)
        return landing;
    std::vector<U7TrackClip*> neighbours = Cutter().GetTrack(landing.target.track)->GetClips();
    // Selected clips are no neighbours, since they are about to move themselves, nor is the clip
    // its own.
    std::erase_if(neighbours, [&](const U7TrackClip* each) {
        const TimelineItem* item = scene.FindTimeLineItem(each);
        return &clip == each || (item && item->isSelected());
    });
    if (const auto end = EndJustBefore(scene, neighbours, landing.time))
        return {landing.target, *end};
    for (const U7TrackClip* each : neighbours) {
        // Here the gap lies between the clip's new end and the neighbour's start, so closing it
        // moves the landing later; on the left it moves earlier.
        if (IsSmallGap(scene, each->GetTrackPos() - landing.time - clip.GetDuration()))
            return {landing.target, each->GetTrackPos() - clip.GetDuration()};
    }
    return landing;
}

/// A material dropped just after the end of a clip starts at that end, as a dragged clip would.
U7Time AttachedDropTime(const TimelineScene& scene, const TrackRows::Target& target, const U7Time& time)
{
    if (!scene.autoAttach || !target.existing)
        return time;
    return EndJustBefore(scene, Cutter().GetTrack(target.track)->GetClips(), time).value_or(time);
}

// A track still to be made is a change even when its index equals the clip's present one.
bool StaysPut(const U7TrackClip& clip, const Landing& landing)
{
    return landing.target.existing && landing.target.track == clip.GetTrack()->GetIndex() &&
           landing.time == clip.GetTrackPos();
}

void MoveOne(const TimelineScene& scene, U7TrackClip& clip, const QPointF& delta)
{
    const Landing landing = AttachedLandingOf(scene, clip, delta);
    if (scene.Rows().IsLocked(landing.target) || StaysPut(clip, landing))
        return;
    // A negative index goes to MoveClip even when the target is not an existing track; PlanBatch
    // marks its groups by the same rule.
    if (landing.target.existing || landing.target.track < 0)
        Cutter().MoveClip(&clip, landing.time, landing.target.track);
    else
        Cutter().InsertClip(&clip, landing.time, landing.target.track);
}

/// One group for each source track, the leading track first. Empty when the move is refused or would change nothing.
std::vector<BatchMoveInfo> PlanBatch(const TimelineScene& scene, const std::vector<U7TrackClip*>& clips,
                                     const QPointF& delta)
{
    std::map<int, BatchMoveInfo> byRank;
    bool changes = false;
    for (const U7TrackClip* clip : clips) {
        const Landing landing = LandingOf(scene, *clip, delta);
        // One clip bound for a locked track refuses the whole batch, so the selection is not moved
        // in part.
        if (scene.Rows().IsLocked(landing.target))
            return {};
        changes |= !StaysPut(*clip, landing);
        const int source = clip->GetTrack()->GetIndex();
        // The map sorts by key, so a downward drag takes the source tracks in rising order and any
        // other in falling order: from tracks 1 and 3 the keys are 1, 3 or -3, -1.
        BatchMoveInfo& group = byRank[delta.y() > 0 ? source : -source];
        group.srcTrackIndex = source;
        group.dstTrackIndex = landing.target.track;
        group.toExistingTrack = landing.target.existing || landing.target.track < 0;
        // clipIndices and targetTimes run in parallel, so both get an entry for every clip.
        group.clipIndices.push_back(clip->GetTrack()->GetClipIndex(clip));
        group.targetTimes.push_back(landing.time);
    }
    std::vector<BatchMoveInfo> groups;
    for (auto& [rank, group] : byRank)
        groups.push_back(std::move(group));
    return changes ? groups : std::vector<BatchMoveInfo>();
}

void MoveMany(const TimelineScene& scene, const std::vector<U7TrackClip*>& clips, const QPointF& delta)
{
    const std::vector<BatchMoveInfo> groups = PlanBatch(scene, clips, delta);
    if (groups.empty())
        return;
    // The move makes the transitions between its clips anew, so the selected ones are found again by their clips.
    std::vector<U7TrackClip*> beforeTransitions;
    for (const U7Transition* transition : Cutter().GetSelectTransitions())
        beforeTransitions.push_back(transition->FirstTrackClip());
    Cutter().BatchMoveClip(groups, static_cast<float>(delta.x()), static_cast<float>(delta.y()));
    std::vector<U7Transition*> transitions;
    for (const U7TrackClip* clip : beforeTransitions) {
        // A clip left without a transition after the move adds nothing to the selection.
        if (U7Transition* transition = clip->GetTransition(false))
            transitions.push_back(transition);
    }
    Cutter().SetTimelineSelection(clips, transitions, false);
}

/// A drop aimed at a cut lands on the clip right of it, yet it means the clip that ends there.
U7TrackClip* ClipBeforeCutAt(const TimelineScene& scene, U7TrackClip* clip, const QPointF& point)
{
    U7TrackClip* before = clip ? clip->GetTrack()->FindPreviousAdjacentItem(clip) : nullptr;
    return before && point.x() - scene.Scale().XOf(clip->GetTrackPos()) < kAttachPixels ? before : clip;
}

void DropTransition(const TimelineScene& scene, const U7Material& material, const QPointF& point)
{
    U7TrackClip* clip = nullptr;
    // A transition already at the point is looked for first and stands for the clip before it, so
    // the drop goes to the same cut.
    if (const TimeLineTransitionItem* transition = scene.FindTransitionItem(point))
        clip = transition->GetTransition()->FirstTrackClip();
    else if (const TimelineItem* item = scene.FindTimeLineItem(point))
        clip = ClipBeforeCutAt(scene, item->GetTrackClip(), point);
    // A locked track ends the drop silently; the prompt is for a missing clip or a refused
    // transition.
    if (clip && !clip->GetTrack()->GetEnable())
        return;
    if (!clip || !Cutter().AddTransition(&material, clip))
        Prompt(Tr("当前位置无连续片段，无法添加转场"));
}

} // namespace

void DragClip(TimelineScene& scene, TimelineItem& item, const QPointF& delta)
{
    const U7TrackClip& clip = *item.GetTrackClip();
    const Landing landing = AttachedLandingOf(scene, clip, delta);
    // The item keeps to whole pixels and snaps sideways to the landing, but follows the drag
    // freely up and down. The draft is not touched.
    item.setPos(std::round(scene.Scale().XOf(landing.time)), scene.Rows()[clip.GetTrack()->GetIndex()].top + delta.y());
    scene.ShowDropTarget(landing.target);
}

void DropClips(TimelineScene& scene, TimelineItem& item, const QPointF& delta)
{
    scene.ShowDropTarget({});
    std::vector<U7TrackClip*> clips = Cutter().GetSelectTrackClips();
    std::erase_if(clips, [&scene](const U7TrackClip* clip) {
        const TimelineItem* each = scene.FindTimeLineItem(clip);
        return !each || !each->isSelected();
    });
    if (!delta.isNull()) {
        if (clips.size() > 1)
            MoveMany(scene, clips, delta);
        else
            MoveOne(scene, *item.GetTrackClip(), delta);
    }
    // Runs after a refused or empty drag too, since it puts the dragged item back in its row.
    scene.Layout();
}

void DropMaterial(TimelineScene& scene, const U7Material& material, const QPointF& point)
{
    if (material.GetType() == ResourceType::Transition) {
        DropTransition(scene, material, point);
        return;
    }
    const TrackRows::Target target = scene.Rows().TargetAt(material.GetType(), point.y());
    if (scene.Rows().IsLocked(target))
        return;
    // A frame's own milliseconds are rounded down, and would name the frame before it.
    const std::int64_t ms = AttachedDropTime(scene, target, scene.Scale().TimeAt(point.x())).toNormalTime() + 1;
    // A cloud material is placed once its file has come, under a busy cursor of its own.
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    Cutter().FetchAndAddClip(material, target.track, !target.existing, ms);
    QGuiApplication::restoreOverrideCursor();
}

void DropTextStylePreset(TimelineScene& scene, const U7Material& preset, const QPointF& point)
{
    if (!QFileInfo::exists(preset.GetTextStylePresetPath()))
        return;
    const TimelineItem* item = scene.FindTimeLineItem(point);
    auto* text = item ? dynamic_cast<U7TextClip*>(item->GetTrackClip()) : nullptr;
    if (!text || text->GetGroupIndex() < 0) {
        DropMaterial(scene, preset, point);
        return;
    }
    ParamMap style;
    // A disabled item or a preset that fails to load ends here, and no clip is added instead.
    if (!item->isEnabled() || !U7TextClip::LoadStylePresetFile(preset.GetTextStylePresetPath(), style))
        return;
    // The preset's own wording is dropped so that the clip keeps its text.
    style.erase("text");
    auto* command = new U7ClipPropertyChangeCommand(&Cutter(), text);
    for (const auto& [key, value] : style)
        command->SetProperty(key, value);
    command->refreshScene = true;
    Run(command);
}

} // namespace timeline
