// What is selected in the open draft, and where that lies in the monitor.

#include "clipmodel/U7Track.h"
#include "clipmodel/U7TrackClip.h"
#include "compositor/U7VideoOutputBase.h"
#include "editing/CanvasTransformer.h"
#include "editing/U7Cutter.h"

#include <algorithm>
#include <iterator>

namespace {

/// Window pixels between the frame of several pictures and its rotate handle.
constexpr int kRotateHandleDistance = 50;

template <class Item, class Predicate>
std::vector<Item> Filtered(const std::vector<Item>& items, Predicate keep)
{
    std::vector<Item> kept;
    std::copy_if(items.begin(), items.end(), std::back_inserter(kept), keep);
    return kept;
}

template <class Item>
bool EraseAll(std::vector<Item>& from, const std::vector<Item>& items)
{
    const auto isListed = [&](Item item) { return std::find(items.begin(), items.end(), item) != items.end(); };
    return std::erase_if(from, isListed) > 0;
}

} // namespace

bool U7Cutter::SelectTrackClip(std::vector<U7TrackClip*> clips)
{
    {
        const std::lock_guard lock(Mutex());
        ClearSelectClip();
        m_selection = std::move(clips);
    }
    const bool hadTransition = ForgetSelectedTransitions();
    Q_EMIT clipSelected(GetSelectTrackClip());
    if (hadTransition)
        Q_EMIT transitionSelected(nullptr);
    return true;
}

bool U7Cutter::SelectTrackClipFromPreview(U7TrackClip* clip)
{
    SceneBaseContainer* container = GetContainer(clip);
    if (container && !IsSelected(clip)) {
        container->SelectTrackClip(clip);
        Q_EMIT clipSelected(clip);
        if (ForgetSelectedTransitions())
            Q_EMIT transitionSelected(nullptr);
    }
    return container == this;
}

bool U7Cutter::SelectTransition(U7Transition* transition)
{
    return SetTimelineSelection({}, {transition}, true);
}

bool U7Cutter::SetTimelineSelection(const std::vector<U7TrackClip*>& clips,
                                    const std::vector<U7Transition*>& transitions, bool focusOnTransition)
{
    {
        const std::lock_guard lock(Mutex());
        ClearSelectClip();
        m_selection = Filtered(clips, [this](const U7TrackClip* clip) { return IsLiveClip(clip); });
    }
    m_selectedTransitions = Filtered(transitions, [this](const U7Transition* each) { return IsLiveTransition(each); });
    m_selectionFocusOnTransition = focusOnTransition && FocusTransition();
    Q_EMIT clipSelected(GetSelectTrackClip());
    Q_EMIT transitionSelected(FocusTransition());
    return true;
}

void U7Cutter::ClearSelection()
{
    DropFromSelection(GetSelectTrackClips(), GetSelectTransitions());
}

void U7Cutter::SelectClipsByLabelColor(int color, U7TrackClip* clip)
{
    if (color < 1 || color > U7TrackClip::kMaxUserLabelColor)
        return;
    const SceneBaseContainer* container = GetContainer(clip);
    SelectTrackClip(Filtered((container ? container : this)->GetClips(), [color](const U7TrackClip* each) {
        return each->GetTrack()->GetEnable() && each->GetUserLabelColor() == color;
    }));
}

std::vector<U7TrackClip*> U7Cutter::GetSelectedClips(ResourceType type) const
{
    return Filtered(m_selection, [type](const U7TrackClip* clip) { return clip && clip->GetType() == type; });
}

std::vector<U7TrackClip*> U7Cutter::GetSelectImageClipsOnCurTime() const
{
    // The selection and the clips' places change only on the thread that edits, which reads them without waiting for
    // a frame or the sound: a key pressed during playback builds the monitor's menu at once.
    const auto lock = LockToRead();
    return Filtered(m_selection, [this, now = GetCurTime()](const U7TrackClip* clip) {
        return IsLiveClip(clip) && clip->GetTrack()->GetEnableVideo() && clip->HasImage() &&
               clip->GetTrackPos() <= now && now < clip->GetEndPos();
    });
}

bool U7Cutter::IsSelected(const U7TrackClip* clip) const
{
    return clip && std::find(m_selection.begin(), m_selection.end(), clip) != m_selection.end();
}

bool U7Cutter::IsLiveTransition(const U7Transition* transition) const
{
    const std::lock_guard lock(Mutex());
    return transition && std::any_of(m_tracks.begin(), m_tracks.end(), [transition](const auto& track) {
               return track->GetTransitionIndex(transition) >= 0;
           });
}

U7Transition* U7Cutter::FocusTransition() const
{
    return m_selectedTransitions.empty() ? nullptr : m_selectedTransitions.back();
}

bool U7Cutter::ForgetSelectedTransitions()
{
    m_selectionFocusOnTransition = false;
    return !std::exchange(m_selectedTransitions, {}).empty();
}

void U7Cutter::DropFromSelection(const std::vector<U7TrackClip*>& clips, const std::vector<U7Transition*>& transitions)
{
    std::unique_lock lock(Mutex());
    const bool clipsChanged = EraseAll(m_selection, clips);
    lock.unlock();
    const bool transitionsChanged = EraseAll(m_selectedTransitions, transitions);
    if (!FocusTransition())
        m_selectionFocusOnTransition = false;
    if (clipsChanged)
        Q_EMIT clipSelected(GetSelectTrackClip());
    if (transitionsChanged)
        Q_EMIT transitionSelected(FocusTransition());
}

U7Cutter::HitTestResult U7Cutter::HitTest(int x, int y)
{
    const std::lock_guard lock(Mutex());
    HitTestResult result;
    for (auto track = m_tracks.rbegin(); m_output && !result.clip && track != m_tracks.rend(); ++track)
        result.clip = (*track)->HitTest(x, y, GetCurTime(), m_output.get());
    return result;
}

void U7Cutter::GetClipRectPoints(const U7TrackClip* clip, QPoint points[5]) const
{
    const std::lock_guard lock(Mutex());
    // A text clip lays itself out on demand, which is no change that the caller could see.
    if (clip && m_output)
        const_cast<U7TrackClip*>(clip)->GetRectPoints(GetCurTime().toNormalTime(), points, m_output.get());
}

void U7Cutter::GetMergedSelectClipRectPoints(QPoint points[5]) const
{
    const std::vector<U7TrackClip*> clips = GetSelectImageClipsOnCurTime();
    if (clips.empty() || !m_output)
        return;
    if (clips.size() == 1)
        return GetClipRectPoints(clips.front(), points);
    const QRect frame = m_transformer->BoundsOf(clips);
    points[0] = frame.topLeft();
    points[1] = frame.topRight();
    points[2] = frame.bottomRight();
    points[3] = frame.bottomLeft();
    points[4] = {frame.center().x(), frame.bottom() + kRotateHandleDistance};
}
