// The clip item under the pointer.

#include "clipmodel/U7TrackClip.h"
#include "editing/commands/U7AdjustClipPosCommand.h"
#include "editing/commands/U7AnimPropChangeKeyTimeCommand.h"
#include "kit/RoundMenu.h"
#include "timeline/ClipMenu.h"
#include "timeline/TimelineCalls.h"
#include "timeline/TimelineDrops.h"
#include "timeline/TimelineScene.h"
#include "timeline/curves/KeyframeCurveOps.h"
#include "timeline/items/TimelineItem.h"

#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QToolTip>

using namespace timeline;

namespace {

/// A pointer that has come no further than this has clicked, not dragged.
constexpr double kClickPixels = 1.5;

// Travel from the left button's press in scene coordinates, or a null point for a click. One pixel
// each way is 1.41 and still a click; two pixels sideways are a drag.
QPointF DragDelta(const QGraphicsSceneMouseEvent& event)
{
    const QLineF travel(event.buttonDownScenePos(Qt::LeftButton), event.scenePos());
    return travel.length() > kClickPixels ? travel.p2() - travel.p1() : QPointF();
}

} // namespace

void TimelineItem::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    const std::optional<ClipMarks::Pin> pin = PinAt(event->pos());
    // Stores the new pin and compares it with the old one in one step, so the tip is not shown
    // again at every move over the same pin.
    const bool pinChanged = std::exchange(m_hoveredPin, pin) != pin;
    if (pinChanged) {
        // Once the pointer rests, the view shows the tip of the item under it, and hides any other.
        setToolTip(pin ? pin->ToolTip() : QString());
        // An empty text hides the tip that is showing.
        QToolTip::showText(event->screenPos(), toolTip(), event->widget());
    }

    const Grip grip = GripAt(event->pos());
    // The cutting line exists only over the body; over a pin, a keyframe or a handle it is
    // cleared.
    m_razorX = grip == Grip::Body ? std::optional(event->pos().x()) : std::nullopt;
    if (grip == Grip::Start || grip == Grip::End)
        setCursor(Qt::SizeHorCursor);
    else if (grip == Grip::Body && !m_scene.mouseCutMode)
        setCursor(Qt::OpenHandCursor);
    else
        setCursor(pin ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // A repaint is needed only when a pin grows or shrinks or the cutting line follows the
    // pointer.
    if (pinChanged || m_scene.mouseCutMode)
        update();
}

void TimelineItem::hoverLeaveEvent(QGraphicsSceneHoverEvent*)
{
    // The tip is hidden only if a pin had put it up.
    if (std::exchange(m_hoveredPin, std::nullopt)) {
        setToolTip({});
        QToolTip::hideText();
    }
    m_razorX.reset();
    update();
}

void TimelineItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Accepting the press makes this item the mouse grabber, without which no move or release
    // would arrive.
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    // Also resets moved and both times left from the previous drag.
    m_drag = {GripAt(event->pos())};
    switch (m_drag.grip) {
    // GripAt found the pin by the same test at the same point, so there is one to read. Pins and
    // keyframes return before the base handler and so leave the selection as it is.
    case Grip::Pin: Seek(PinAt(event->pos())->time); return;
    case Grip::Key:
        m_drag.from = m_drag.to = *KeyAt(event->pos());
        Seek(m_drag.from);
        update();
        return;
    case Grip::Start:
    case Grip::End:
        m_drag.from = m_drag.grip == Grip::Start ? m_clip.GetTrackPos() : m_clip.GetEndPos();
        // Created before the first change, since the moves alter the clip directly and undo needs
        // the position and length from before.
        m_trim = std::make_unique<U7AdjustClipPosCommand>(&Cutter(), &m_clip, m_clip.GetTrackPos(),
                                                          m_clip.GetDuration(), m_drag.grip == Grip::Start);
        break;
    default: setCursor(Qt::ClosedHandCursor);
    }
    QGraphicsItem::mousePressEvent(event);
}

void TimelineItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    FollowPointer(*event);
}

void TimelineItem::FollowPointer(const QGraphicsSceneMouseEvent& event)
{
    if (m_drag.grip == Grip::Body) {
        const QPointF delta = DragDelta(event);
        // Once set, moved stays set: a clip dragged back to where it started follows the pointer
        // there and does not count as clicked.
        if (m_drag.moved |= !delta.isNull(); m_drag.moved) {
            setSelected(true);
            // Lifts the clip above the transitions and the other clips until FinishDrag lowers it
            // again.
            setZValue(ItemLayer::kRaisedClip);
            DragClip(m_scene, *this, delta);
        }
        return;
    }
    // Measured on the screen, because a trim can shorten the scene and so scroll the view.
    const int travel = event.screenPos().x() - event.buttonDownScreenPos(Qt::LeftButton).x();
    if (m_drag.moved |= travel != 0; !m_drag.moved)
        return;
    // Reckoned from the time at the press, not from the last move, so rounding does not add up
    // over a long drag.
    const U7Time time = m_drag.from + m_scene.Scale().LengthOf(travel);
    if (m_drag.grip == Grip::Key) {
        // Goes through the offset within the clip, because the limits for a keyframe are given
        // there. Only m_drag.to changes; the clip learns of it on release.
        m_drag.to = m_clip.GetTrackPos() + U7Time::FromFrame(m_clip.ClampKeyFrameOffset(m_clip.GetOffsetFrame(time)));
        update();
    } else if (m_drag.grip == Grip::Start) {
        // The clip's end is held while its start moves, and the start cannot go before time zero.
        Cutter().SetClipDuration(&m_clip, std::max(time, U7Time()), m_clip.GetEndPos(), true, false);
    } else if (m_drag.grip == Grip::End) {
        Cutter().SetClipDuration(&m_clip, m_clip.GetTrackPos(), time, false, false);
    }
}

void TimelineItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The point of release counts too, even if no move event was delivered for it.
    FollowPointer(*event);
    const bool clicked = m_drag.grip == Grip::Body && !m_drag.moved;
    // The base handler finishes a click by making this the only selected clip, unless Ctrl is
    // held. After a body drag it is skipped, so the selection is still whole when the clips are
    // dropped.
    if (clicked || m_trim)
        QGraphicsItem::mouseReleaseEvent(event);
    FinishDrag(DragDelta(*event));
    // Comes last, when the drag's state has already been cleared.
    if (clicked && m_scene.mouseCutMode)
        m_scene.CutItem(*this, event->scenePos().x());
}

bool TimelineItem::sceneEvent(QEvent* event)
{
    // A drag that loses the mouse, to a menu for one, must not leave a trim that cannot be undone.
    if (event->type() == QEvent::UngrabMouse && m_drag.grip != Grip::None)
        QMetaObject::invokeMethod(
            this, [this] { FinishDrag({}); }, Qt::QueuedConnection);
    return QGraphicsItem::sceneEvent(event);
}

void TimelineItem::FinishDrag(const QPointF& delta)
{
    // Emptied before anything else runs, so a further call cannot finish the same drag twice.
    const Drag drag = std::exchange(m_drag, {});
    update();
    if (m_trim) {
        ReportClipEvent("timeline_clip_duration_adjust", m_clip, {{"adjust_start", drag.grip == Grip::Start}});
        m_trim->SetNewPos(m_clip.GetTrackPos(), m_clip.GetEndPos());
        // The command leaves m_trim in either case. A press on a handle without movement just
        // destroys it, so no undo step appears.
        if (auto trim = std::move(m_trim); drag.moved)
            Run(trim.release());
    } else if (drag.grip == Grip::Key && drag.to != drag.from) {
        Run(new U7AnimPropChangeKeyTimeCommand(&Cutter(), &m_clip, drag.from, drag.to));
    } else if (drag.grip == Grip::Body) {
        setCursor(Qt::OpenHandCursor);
        if (drag.moved) {
            // Back to the normal layer before the drop. A null delta, from a lost mouse or a
            // return to the start, drops the clips without travel.
            setZValue(ItemLayer::kClip);
            DropClips(m_scene, *this, delta);
        }
    }
}

void TimelineItem::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    // A pin covering a keyframe wins here as well, in the same order as in GripAt.
    if (const auto key = PinAt(event->pos()) ? std::nullopt : KeyAt(event->pos())) {
        KeyframeCurveOps::ExecMenu(&m_scene, KeyframeCurveOps::CollectClipKeysAt(&m_clip, m_clip.GetOffsetFrame(*key)),
                                   event->screenPos());
        return;
    }
    auto* menu = new RoundMenu(event->widget());
    if (const auto pin = PinAt(event->pos())) {
        m_marks->AddPinActions(menu, *pin);
    } else {
        ReportClipEvent("timeline_clip_context_menu", m_clip);
        // A clip outside the selection becomes the only selected one before the menu is filled;
        // inside a multiple selection the others stay selected.
        if (!isSelected())
            Cutter().SetTimelineSelection({&m_clip}, {}, false);
        FillClipMenu(menu, m_scene, *this);
    }
    DisableDeadSubMenus(menu);
    menu->ExecAndDelete(event->screenPos());
}
