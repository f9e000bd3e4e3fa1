// The scene's side of the keyframe curve panel: showing it, room for it in its track, following its clip.

#include "clipmodel/U7TrackClip.h"
#include "timeline/TimelineCalls.h"
#include "timeline/TimelineScene.h"
#include "timeline/curves/KeyframeCurveOps.h"
#include "timeline/curves/TimelineKeyframeCurveItem.h"

#include <QGraphicsView>
#include <QGuiApplication>
#include <QTimer>

using namespace timeline;

namespace {

/// While a button is down, a switch of clip waits this long and tries again.
constexpr int kPendingRetryMs = 50;

} // namespace

void TimelineScene::FollowCurveClip()
{
    // Skipped during the panel's own drag, so that its edits do not reload it under the pointer.
    connect(&Cutter(), &U7Cutter::clipPropertyChanged, this, [this](U7TrackClip* clip) {
        if (!m_curve || !clip || m_curve->Dragging() != TimelineKeyframeCurveItem::DragKind::None ||
            m_curve->ClipId() != clip->GetIDString())
            return;
        // Read before Refresh, because only a changed height or a failed refresh calls for a new
        // layout.
        const int height = m_curve->PanelHeight();
        if (!m_curve->Refresh() || m_curve->PanelHeight() != height)
            Layout();
    });
    connect(&Cutter(), &U7Cutter::clipSelected, this, [this](U7TrackClip* clip) {
        if (!m_curve || !clip || clip->GetIDString() == m_curve->ClipId())
            return;
        // Only the id is kept, since the clip may be gone when the timer fires. A later selection
        // overwrites it, so the last one wins.
        m_pendingCurveClip = clip->GetIDString();
        QTimer::singleShot(0, this, &TimelineScene::ApplyPendingCurveClip);
    });
}

// -1 without a panel, without a clip or track, and also when the draft holds another track at that
// index, as for a track taken out of the draft.
int TimelineScene::CurveTrackIndex() const
{
    const U7TrackClip* clip = m_curve ? m_curve->Clip() : nullptr;
    const U7Track* track = clip ? clip->GetTrack() : nullptr;
    return track && Cutter().GetTrack(track->GetIndex()) == track ? track->GetIndex() : -1;
}

TrackRows::Reserve TimelineScene::PrepareCurve()
{
    if (m_curve && m_curve->Dragging() == TimelineKeyframeCurveItem::DragKind::None && !m_curve->Refresh())
        DestroyCurveItem();
    // Checked even during a drag, when Refresh is skipped: past this line a remaining panel has a
    // track in the draft, so the reserve below names a real row.
    if (m_curve && CurveTrackIndex() < 0)
        DestroyCurveItem();
    return m_curve ? TrackRows::Reserve{CurveTrackIndex(), m_curve->PanelHeight()} : TrackRows::Reserve{};
}

void TimelineScene::PlaceCurve()
{
    const int track = CurveTrackIndex();
    // A track of 0 or more also proves that m_curve and its clip are not null, which the call
    // below needs.
    if (track < 0 || track >= m_rows.Count())
        return;
    // At the clip item's own x, so that a frame lies where it lies on the clip.
    const TrackRows::Row& row = m_rows[track];
    // With a panel 100 high, reserved is 104: for a row whose top is 216 the panel spans 112 to
    // 212 and leaves the gap of 4.
    m_curve->UpdateGeometry(std::round(m_scale.XOf(m_curve->Clip()->GetTrackPos())), row.top - row.reserved);
}

void TimelineScene::ShowKeyframeCurve(U7TrackClip* clip, int propertyId, int keyOffset)
{
    if (!KeyframeCurveOps::ClipHasAnimationKeyframes(clip))
        return;
    if (!m_curve) {
        m_curve = new TimelineKeyframeCurveItem(this);
        addItem(m_curve);
    }
    // Else a timer still queued could move the panel to a clip selected earlier.
    m_pendingCurveClip.clear();
    m_curve->SetClip(clip, propertyId, keyOffset);
    Layout();
    update();
    if (QGraphicsView* view = View(); view && m_curve) {
        const int track = CurveTrackIndex();
        const double rowHeight = track >= 0 ? m_rows[track].height : 0;
        // One pixel wide and just inside the visible left edge, so that the scrolling is up or
        // down and not sideways.
        view->ensureVisible(
            QRectF(VisibleRect().left() + TimeScale::kOriginX + 1, m_curve->y(), 1, m_curve->PanelHeight() + rowHeight),
            0, 10);
    }
}

void TimelineScene::ToggleKeyframeCurve()
{
    if (m_curve) {
        HideKeyframeCurve();
        return;
    }
    U7TrackClip* clip = Cutter().GetSelectTrackClip();
    if (!clip) {
        Prompt(tr("请先选中一个片段"));
        return;
    }
    // Outside 0 to the last offset no key is picked: with the last at 90, a current time at offset
    // 120 passes -1.
    const int offset = clip->GetOffsetFrame(Cutter().GetCurTime());
    ShowKeyframeCurve(clip, -1, offset >= 0 && offset <= clip->GetLastKeyFrameOffset() ? offset : -1);
}

void TimelineScene::HideKeyframeCurve()
{
    if (!m_curve)
        return;
    DestroyCurveItem();
    Layout();
    update();
}

void TimelineScene::DestroyCurveItem()
{
    m_pendingCurveClip.clear();
    if (!m_curve)
        return;
    // removeItem hands the item back to the caller, so it must be deleted here. m_curve becomes
    // null at once, so other methods already see no panel.
    removeItem(m_curve);
    // It may be in one of its own handlers.
    std::exchange(m_curve, nullptr)->deleteLater();
}

void TimelineScene::ApplyPendingCurveClip()
{
    if (!m_curve || m_pendingCurveClip.isEmpty())
        return;
    if (QGuiApplication::mouseButtons() != Qt::NoButton ||
        m_curve->Dragging() != TimelineKeyframeCurveItem::DragKind::None) {
        QTimer::singleShot(kPendingRetryMs, this, &TimelineScene::ApplyPendingCurveClip);
        return;
    }
    // Emptied as it is read, so further queued timers return at the top. When the clip is gone the
    // panel stays on its present one.
    U7TrackClip* clip = KeyframeCurveOps::ResolveClip(std::exchange(m_pendingCurveClip, {}));
    if (!clip || clip->GetIDString() == m_curve->ClipId())
        return;
    m_curve->SetClip(clip, -1, -1);
    Layout();
    update();
}

bool TimelineScene::HandleKeyframeCurveDelete()
{
    if (!m_curve || !m_curve->HasKeyFocus() || !m_curve->HasSelection())
        return false;
    // The key is the panel's even when the keys have gone meanwhile: it never falls through to the clips.
    m_curve->DeleteSelectedKeys();
    return true;
}

std::vector<int> TimelineScene::KeyframeCurveSelection(const U7TrackClip* clip) const
{
    return m_curve && clip && m_curve->ClipId() == clip->GetIDString() ? m_curve->SelectedOffsets()
                                                                       : std::vector<int>();
}

bool TimelineScene::IsKeyframeCurveShownFor(const QString& clipId) const
{
    return m_curve && !clipId.isEmpty() && clipId == m_curve->ClipId();
}
