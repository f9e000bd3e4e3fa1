// The panel under the pointer: selecting, dragging keys and handles, inserting and typing keys.

#include "clipmodel/AnimCurve.h"
#include "clipmodel/U7AnimPropertyInterface.h"
#include "clipmodel/U7TrackClip.h"
#include "editing/KeyPlace.h"
#include "editing/SceneEditScope.h"
#include "editing/commands/U7AnimPropSnapshotCommand.h"
#include "kit/Translations.h"
#include "timeline/TimelineCalls.h"
#include "timeline/TimelineScene.h"
#include "timeline/curves/TimelineKeyframeCurveItem.h"
#include "timeline/items/TimelineItem.h"

#include <QDoubleSpinBox>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QGraphicsView>
#include <QInputDialog>
#include <QPointer>
#include <QStyle>

#include <cmath>

using namespace timeline;

namespace {

// HitRowKey() measures this reach along x only, since the row is already known from y; the two
// reaches below are radii around a point.
constexpr double kRowKeyReach = 6;
constexpr double kGraphKeyReach = 7;
constexpr double kHandleReach = 6;
/// Less travel than this, in pixels along both axes together, is a click.
constexpr double kDragThreshold = 3;
// Least time between two full previews during a drag, which makes about 33 a second at most.
constexpr qint64 kPreviewIntervalMs = 30;
// Limits what a large rise over the shortest allowed handle can produce in ApplyHandleDrag().
constexpr double kMaxSlope = 100000;
constexpr double kValueLimit = 1e9;
/// What a window's title bar holds besides its title: the icon, the buttons and their margins.
constexpr int kTitleBarRoom = 140;

// With either key held, a left press toggles a key in the selection and starts no key drag.
bool SelectsMore(Qt::KeyboardModifiers modifiers)
{
    return modifiers & (Qt::ShiftModifier | Qt::ControlModifier);
}

/// The key's place on the material, for properties whose keys follow the clip's speed.
std::int64_t ClipTimeOf(const U7TrackClip& clip, int offset)
{
    // The offset counts frames from the clip's start, so the clip's track position is added before
    // KeyPlace looks up the material time.
    return KeyPlace(clip, clip.GetTrackPos() + U7Time::FromFrame(offset)).clipTimeMs;
}

/// The dialog is as narrow as its field, and the window manager then shortens its title, as "Keyfra... value": its
/// field is made wide enough for the whole title, in the bold letters that title bars use. (The dialog's own least
/// width is its layout's.)
void WidenForTitle(QInputDialog& dialog)
{
    QFont bold = dialog.font();
    bold.setBold(true);
    const int title = QFontMetrics(bold).horizontalAdvance(dialog.windowTitle()) + kTitleBarRoom;
    const int margins = dialog.style()->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, &dialog) +
                        dialog.style()->pixelMetric(QStyle::PM_LayoutRightMargin, nullptr, &dialog);
    if (auto* field = dialog.findChild<QDoubleSpinBox*>())
        field->setMinimumWidth(title - margins);
}

} // namespace

// Returns an index into m_rows, or -1 outside the rows shown. The title is excluded first, as it
// can lie over a row.
int TimelineKeyframeCurveItem::HitRow(const QPointF& point) const
{
    if (m_rows.empty() || InTitle(point) || point.y() >= kTitleHeight + kRowHeight * RowsShown())
        return -1;
    // The shown row is offset by the scroll position: with m_firstRow at 2, a point in the second
    // visible row gives 2 + 1 = 3.
    const int index = m_firstRow + static_cast<int>(std::floor((point.y() - kTitleHeight) / kRowHeight));
    return index < static_cast<int>(m_rows.size()) ? index : -1;
}

int TimelineKeyframeCurveItem::HitRowKey(int row, const QPointF& point) const
{
    U7TrackClip* clip = Clip();
    if (!clip || row < 0 || row >= static_cast<int>(m_rows.size()))
        return -1;
    const U7AnimPropertyInterface* property = clip->GetAnimProperty(m_rows[row].propId);
    if (!property)
        return -1;
    int found = -1;
    // Starting at the reach makes it the limit as well: a key exactly 6 away still counts, one
    // farther away does not.
    double nearest = kRowKeyReach;
    for (const int key : property->GetKeyTimes()) {
        // The later of two keys at the same distance wins.
        if (const double distance = std::abs(FrameToX(key) - point.x()); distance <= nearest) {
            nearest = distance;
            found = key;
        }
    }
    return found;
}

int TimelineKeyframeCurveItem::HitGraphKey(const QPointF& point) const
{
    const U7AnimPropertyInterface* property = CurrentProp();
    // The area is widened by the reach, so that a key on the graph's edge can also be caught from
    // just outside.
    if (!property ||
        !GraphRect().adjusted(-kGraphKeyReach, -kGraphKeyReach, kGraphKeyReach, kGraphKeyReach).contains(point))
        return -1;
    int found = -1;
    double nearest = kGraphKeyReach;
    for (const int key : property->GetKeyTimes()) {
        const QPointF offset = KeyPoint(key) - point;
        if (const double distance = std::hypot(offset.x(), offset.y()); distance <= nearest) {
            nearest = distance;
            found = key;
        }
    }
    return found;
}

// Only the anchor's handles are tested, the same ones DrawGraph() shows. The in side is tried
// first and wins where both are within reach; inSide is written only on a hit.
int TimelineKeyframeCurveItem::HitHandle(const QPointF& point, bool& inSide) const
{
    if (m_anchor < 0)
        return -1;
    for (const bool side : {true, false}) {
        QPointF handle;
        if (HandlePoint(m_anchor, side, handle) &&
            std::hypot(handle.x() - point.x(), handle.y() - point.y()) <= kHandleReach) {
            inSide = side;
            return m_anchor;
        }
    }
    return -1;
}

void TimelineKeyframeCurveItem::RepaintWithClip()
{
    if (TimelineItem* item = m_scene ? m_scene->FindTimeLineItem(Clip()) : nullptr)
        item->update();
    update();
}

// Toggling a selected key removes it, and the anchor passes to the first key left, or to -1.
// Otherwise the key becomes the anchor, and an unselected key replaces the selection unless toggle
// is set. From {10, 20}, a plain click on 20 keeps both, a plain click on 30 leaves {30}, and
// toggling 10 leaves {20}.
void TimelineKeyframeCurveItem::SelectKey(int key, bool toggle, bool seek)
{
    if (toggle && m_selected.contains(key)) {
        m_selected.erase(key);
        if (m_anchor == key)
            m_anchor = m_selected.empty() ? -1 : *m_selected.begin();
    } else {
        if (!m_selected.contains(key)) {
            if (!toggle)
                m_selected.clear();
            m_selected.insert(key);
        }
        m_anchor = key;
    }
    m_keyFocus = true;
    // The seek also happens for a key that was just toggled off.
    if (const U7TrackClip* clip = Clip(); seek && clip)
        Seek(clip->GetTrackPos() + U7Time::FromFrame(key));
    RepaintWithClip();
}

// Targets are tried in a fixed order: buttons, title, rows, toolbar strip, handles, graph keys,
// empty graph. The first match ends the press, so moving a block changes what wins where targets
// overlap.
void TimelineKeyframeCurveItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (!Clip()) {
        event->ignore();
        return;
    }
    const QPointF point = event->pos();
    const bool left = event->button() == Qt::LeftButton;
    const bool plainLeft = left && !SelectsMore(event->modifiers());
    if (left) {
        const std::vector<Button> buttons = BuildButtons();
        // Buttons precede the title test because the close button lies in the title row. A
        // disabled button still takes the press, so nothing beneath it reacts.
        if (const Button* button = HitButton(buttons, point)) {
            if (button->enabled)
                OnButton(button->id);
            event->accept();
            return;
        }
    }
    if (InTitle(point)) {
        event->ignore();
        return;
    }
    // Accepting the press makes the panel the mouse grabber, so the moves and the release of a
    // drag arrive here.
    event->accept();
    if (const int row = HitRow(point); row >= 0) {
        // The row has to become current before the key is selected, as the selection and
        // BeginDrag() both refer to the current property.
        if (row != CurrentRowIndex())
            SelectRow(row);
        if (const int key = HitRowKey(row, point); key >= 0) {
            SelectKey(key, left && !plainLeft, true);
            if (plainLeft) {
                BeginDrag(DragKind::Key, key, point);
                // Set after BeginDrag(), which assigns the whole of m_drag and would reset it.
                // Keys in a row can move in time only, for a row has no value axis.
                m_drag.timeOnly = true;
            }
        }
        return;
    }
    // What is left above the graph does nothing and keeps the selection.
    if (point.y() < ToolbarTop() + kToolbarHeight)
        return;
    bool inSide = false;
    // Handles go before keys, so one lying close to its key can still be grabbed.
    if (const int key = left ? HitHandle(point, inSide) : -1; key >= 0) {
        m_keyFocus = true;
        BeginDrag(inSide ? DragKind::InHandle : DragKind::OutHandle, key, point);
        return;
    }
    const int key = HitGraphKey(point);
    if (key < 0) {
        // Only a plain left press on empty graph clears the selection; with Shift or Ctrl held, a
        // near miss does not lose it.
        if (plainLeft) {
            m_selected.clear();
            m_anchor = -1;
            RepaintWithClip();
        }
        return;
    }
    SelectKey(key, left && !plainLeft, true);
    if (plainLeft)
        BeginDrag(DragKind::Key, key, point);
}

void TimelineKeyframeCurveItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    event->accept();
    if (m_drag.kind == DragKind::None)
        return;
    const QPointF travel = event->pos() - m_drag.press;
    // Travel of 1 and 1 makes 2 and is still a click; 2 and 1 makes 3 and starts the drag. Once
    // moved is set, returning to the start does not turn the drag back into a click.
    if (!m_drag.moved && std::abs(travel.x()) + std::abs(travel.y()) < kDragThreshold)
        return;
    m_drag.moved = true;
    if (m_drag.kind == DragKind::Key)
        ApplyKeyDrag(event->pos(), event->modifiers());
    else
        ApplyHandleDrag(event->pos(), event->modifiers());
    LivePreview(false);
}

void TimelineKeyframeCurveItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    event->accept();
    if (m_drag.kind == DragKind::None)
        return;
    // The last move may have fallen within the preview interval, so the final state is shown once
    // without that limit.
    if (m_drag.moved)
        LivePreview(true);
    FinishDrag();
    update();
}

// Records the state at the press. Each move is computed from these start values and not from the
// previous move, so rounding does not add up, and the snapshot in before becomes the undo state in
// FinishDrag().
void TimelineKeyframeCurveItem::BeginDrag(DragKind kind, int key, const QPointF& pos)
{
    U7TrackClip* clip = Clip();
    const U7AnimPropertyInterface* property = CurrentProp();
    if (!clip || !property)
        return;
    Cutter().StopIfPlaying();
    m_drag = {.kind = kind,
              .press = pos,
              .key = key,
              .startKey = key,
              .startValue = property->GetKeyChannelValue(key, m_channel),
              .startTangent = property->GetKeyTangent(key, m_channel),
              .before = U7AnimPropSnapshotCommand::Capture(clip, {m_propId})};
    m_previewTimer.restart();
}

void TimelineKeyframeCurveItem::ApplyKeyDrag(const QPointF& pos, Qt::KeyboardModifiers modifiers)
{
    U7TrackClip* clip = Clip();
    U7AnimPropertyInterface* property = CurrentProp();
    if (!clip || !property || !property->HasKey(m_drag.key))
        return;
    double dx = pos.x() - m_drag.press.x();
    double dy = pos.y() - m_drag.press.y();
    if (m_drag.timeOnly) {
        // axisLock is 0 for free movement, 1 for time only and 2 for value only.
        m_drag.axisLock = 1;
    } else if (modifiers & Qt::ShiftModifier) {
        // Shift picks the axis once, from the larger travel so far, and keeps it until Shift is
        // released: dx 5 and dy -12 lock to the value axis. A tie locks to time.
        if (m_drag.axisLock == 0)
            m_drag.axisLock = std::abs(dx) < std::abs(dy) ? 2 : 1;
    } else {
        m_drag.axisLock = 0;
    }
    if (m_drag.axisLock == 1)
        dy = 0;
    else if (m_drag.axisLock == 2)
        dx = 0;

    // Whole frames from where the key was at the press, between its neighbours and within the clip.
    const int target = m_drag.startKey + static_cast<int>(std::lround(Axis().FramesIn(dx)));
    const int previous = property->GetPrevKeyTime(m_drag.key);
    const int next = property->GetNextKeyTime(m_drag.key);
    // The key stays strictly between its neighbours, so keys neither swap nor merge: between keys
    // at 10 and 14 it may take 11 to 13, and a target of 20 gives 13.
    const int lower = previous >= 0 ? previous + 1 : 0;
    const int upper = next >= 0 ? next - 1 : clip->GetLastKeyFrameOffset();
    // std::clamp needs its lower bound not to exceed the upper one; where no frame is free, the
    // key stays put.
    const int moved = lower > upper ? m_drag.key : std::clamp(target, lower, upper);

    // Held to the end of the function, so the time change and the value change fall in one scope.
    const SceneEditScope edit(Cutter());
    if (moved != m_drag.key) {
        property->ChangeKeyTime(m_drag.key, moved, ClipTimeOf(*clip, moved));
        // Keys are known by their frame, so the selection, the anchor and the drag must all follow
        // the move; the next move looks the key up by m_drag.key. Other selected keys stay where
        // they are.
        m_selected.erase(m_drag.key);
        m_selected.insert(moved);
        m_anchor = m_drag.key = moved;
    }
    if (!m_drag.timeOnly) {
        const double height = PlotRect().height();
        const double scale = height > 0 ? (m_max - m_min) / height : 0;
        // Item y grows downwards, hence the minus. With a range of 100 over a plot 50 high the
        // scale is 2, so dragging up by 10 adds 20 to the start value.
        property->SetKeyChannelValue(m_drag.key, m_channel, m_drag.startValue - dy * scale);
    }
}

void TimelineKeyframeCurveItem::ApplyHandleDrag(const QPointF& pos, Qt::KeyboardModifiers modifiers)
{
    U7AnimPropertyInterface* property = CurrentProp();
    const int key = m_drag.key;
    if (!Clip() || !property || !property->HasKey(key))
        return;
    const bool inSide = m_drag.kind == DragKind::InHandle;
    const int neighbour = inSide ? property->GetPrevKeyTime(key) : property->GetNextKeyTime(key);
    // Without a neighbour on that side there is no segment to shape.
    if (neighbour < 0)
        return;
    const double span = std::abs(key - neighbour);
    const double frames = XToFrame(pos.x()) - key;
    const double rise = YToValue(pos.y()) - property->GetKeyChannelValue(key, m_channel);
    // A handle never crosses to the other side of its key.
    const double least = std::max(0.001, 0.02 * span);
    // An in handle keeps a negative reach and an out handle a positive one. For a key at 40 with
    // its next key at 90, the span is 50 and the least reach is 1, so a pointer 0.3 frames to the
    // right, or left of the key, counts as 1. This also keeps the division below from meeting
    // zero.
    const double reach = inSide ? std::min(-least, frames) : std::max(least, frames);
    const double slope = std::clamp(rise / reach, -kMaxSlope, kMaxSlope);
    // The weight changes by the pointer's travel as a share of the span: 10 frames over a span of
    // 50 adds 0.2 to an out handle. An in handle grows leftwards, so its travel is subtracted.
    const double travel = Axis().FramesIn(pos.x() - m_drag.press.x()) / span;
    const double weight =
        AnimCurve::ClampWeight(inSide ? m_drag.startTangent.inWeight - travel : m_drag.startTangent.outWeight + travel);

    const SceneEditScope edit(Cutter());
    // Alt parts the two sides, and releasing it during the drag does not join them again.
    if (modifiers & Qt::AltModifier)
        property->SetKeyBroken(key, true);
    // Read after the call above, so that Alt takes effect within the same move.
    const bool broken = property->GetKeyMeta(key).broken;
    AnimChannelTangent tangent = property->GetKeyTangent(key, m_channel);
    if (inSide) {
        tangent.inSlope = static_cast<float>(slope);
        tangent.inWeight = static_cast<float>(weight);
        // An unbroken key shares its slope across both sides and keeps a separate weight on each.
        if (!broken)
            tangent.outSlope = tangent.inSlope;
    } else {
        tangent.outSlope = static_cast<float>(slope);
        tangent.outWeight = static_cast<float>(weight);
        if (!broken)
            tangent.inSlope = tangent.outSlope;
    }
    property->SetKeyTangent(key, m_channel, tangent);
}

void TimelineKeyframeCurveItem::FinishDrag()
{
    const bool moved = m_drag.moved;
    // Taken out before m_drag is reset, which would discard it.
    std::vector<QByteArray> before = std::move(m_drag.before);
    m_drag = {};
    U7TrackClip* clip = Clip();
    if (!moved || !clip)
        return;
    U7AnimPropSnapshotCommand::Snapshot after = U7AnimPropSnapshotCommand::Capture(clip, {m_propId});
    // A drag that ends where it began leaves equal snapshots and makes no undo step.
    if (!U7AnimPropSnapshotCommand::SameSnapshot(before, after))
        Run(new U7AnimPropSnapshotCommand(&Cutter(), clip, {m_propId}, std::move(before), std::move(after)));
}

void TimelineKeyframeCurveItem::LivePreview(bool force)
{
    // Within the interval only the panel is repainted; the property already holds the new value,
    // and a later call brings the clip and the preview up to date.
    if (!force && m_previewTimer.elapsed() < kPreviewIntervalMs) {
        update();
        return;
    }
    m_previewTimer.restart();
    if (U7TrackClip* clip = Clip()) {
        {
            // A text clip lays itself out again here, which a frame being drawn must not see half done.
            const SceneEditScope edit(Cutter());
            clip->OnAnimPropertyChanged();
        }
        // The inner braces have ended the edit scope by this point, so the frame is asked for only
        // after the clip's update is complete.
        Cutter().onClipPropertyChanged(clip);
        Cutter().Preview(Cutter().GetCurTime());
    }
    RepaintWithClip();
}

void TimelineKeyframeCurveItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !Clip()) {
        event->ignore();
        return;
    }
    const QPointF point = event->pos();
    // The second click of a double click on a toolbar button is a click like the first.
    if (const std::vector<Button> buttons = BuildButtons(); HitButton(buttons, point)) {
        mousePressEvent(event);
        return;
    }
    // With no drag left, the release that follows a double click returns early.
    m_drag = {};
    const int row = HitRow(point);
    if (row >= 0 || (GraphRect().contains(point) && !InTitle(point))) {
        // The first press of the double click has already made this row current, so the calls
        // below act on its property.
        const int key = row >= 0 ? HitRowKey(row, point) : HitGraphKey(point);
        if (key >= 0)
            EditKeyValue(key);
        else if (point.x() >= 0 && point.x() <= ClipWidth())
            InsertKeyAt(static_cast<int>(std::lround(XToFrame(point.x()))));
    }
    event->accept();
}

void TimelineKeyframeCurveItem::InsertKeyAt(int offset)
{
    U7TrackClip* clip = Clip();
    U7AnimPropertyInterface* property = CurrentProp();
    if (!clip || !property)
        return;
    const int key = std::clamp(offset, 0, clip->GetLastKeyFrameOffset());
    // An existing key is only selected, without an undo step.
    if (!property->HasKey(key)) {
        KeyframeCurveOps::EditWithUndo(clip, {m_propId},
                                       [&] { return property->InsertKeyPreserveShape(key, ClipTimeOf(*clip, key)); });
    }
    // The step has refreshed the panel; the property is still the clip's.
    if (property->HasKey(key))
        SelectKey(key, false, true);
}

void TimelineKeyframeCurveItem::EditKeyValue(int key)
{
    U7TrackClip* clip = Clip();
    U7AnimPropertyInterface* property = CurrentProp();
    if (!clip || !property || !property->HasKey(key))
        return;
    const int row = CurrentRowIndex();
    const QString label = row >= 0 ? m_rows[row].name : QString();
    QWidget* parent = m_scene ? m_scene->views().value(0) : nullptr;
    const QPointer<TimelineKeyframeCurveItem> alive(this);
    const QPointer<QInputDialog> dialog = new QInputDialog(parent);
    dialog->setWindowTitle(Tr("关键帧数值"));
    dialog->setLabelText(label);
    dialog->setInputMode(QInputDialog::DoubleInput);
    dialog->setDoubleRange(-kValueLimit, kValueLimit);
    dialog->setDoubleDecimals(2);
    dialog->setDoubleStep(1.0);
    // Range and decimals are set before the value, since the spin box bounds and rounds what it is
    // given: 3.14159 shows as 3.14.
    dialog->setDoubleValue(property->GetKeyChannelValue(key, m_channel));
    WidenForTitle(*dialog);
    // The dialog can be destroyed while exec() runs; the guarded pointer is then null and counts
    // as a cancel.
    const bool ok = dialog->exec() == QDialog::Accepted && dialog;
    const double value = ok ? dialog->doubleValue() : 0.0;
    // With its parent gone, the dialog is gone too.
    delete dialog.data();
    // The dialog ran an event loop, in which the clip, or the panel, may have gone.
    if (!ok || !alive || Clip() != clip || CurrentProp() != property)
        return;
    KeyframeCurveOps::EditWithUndo(clip, {m_propId},
                                   [&] { return property->SetKeyChannelValue(key, m_channel, value); });
}

bool TimelineKeyframeCurveItem::DeleteSelectedKeys()
{
    if (m_selected.empty())
        return false;
    // The target is taken while the selection is still there; the selection is then emptied so
    // that no frame of a deleted key stays in it.
    const KeyframeCurveTarget target = SelectionTarget();
    m_selected.clear();
    m_anchor = -1;
    return KeyframeCurveOps::DeleteKeys(target);
}

void TimelineKeyframeCurveItem::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    if (!Clip()) {
        event->ignore();
        return;
    }
    const QPointF point = event->pos();
    int key = -1;
    if (const int row = HitRow(point); row >= 0) {
        if (row != CurrentRowIndex())
            SelectRow(row);
        key = HitRowKey(row, point);
    } else {
        key = HitGraphKey(point);
    }
    // A right click on a selected key keeps the whole selection for the menu, and one on another
    // key selects that key alone. Without a key under the pointer the selection is left as it is.
    if (key >= 0 && !m_selected.contains(key)) {
        m_selected = {key};
        m_anchor = key;
        m_keyFocus = true;
        RepaintWithClip();
    }
    KeyframeCurveOps::ExecMenu(m_scene, SelectionTarget(), event->screenPos());
    event->accept();
}

void TimelineKeyframeCurveItem::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    // The new key is stored and compared with the old one in one step, so the panel repaints only
    // when the hovered key changes.
    if (const int key = HitGraphKey(event->pos()); std::exchange(m_hoveredKey, key) != key)
        update();
}

void TimelineKeyframeCurveItem::hoverLeaveEvent(QGraphicsSceneHoverEvent*)
{
    if (std::exchange(m_hoveredKey, -1) != -1)
        update();
}

void TimelineKeyframeCurveItem::wheelEvent(QGraphicsSceneWheelEvent* event)
{
    const QPointF point = event->pos();
    const int delta = event->delta();
    if (event->modifiers() & Qt::ShiftModifier && GraphRect().contains(point) && delta != 0) {
        // The value under the pointer stays where it is; forward narrows the range.
        const double factor = delta > 0 ? 0.8 : 1.25;
        const double value = YToValue(point.y());
        m_manualZoom = true;
        // Both ends move towards or away from the pointer's value by the same factor. With a range
        // of 0 to 100 and the pointer at 25, one step forward gives 5 to 85; one step back
        // restores 0 to 100, as 0.8 times 1.25 is 1.
        m_min = value - (value - m_min) * factor;
        m_max = value + (m_max - value) * factor;
        update();
        event->accept();
        return;
    }
    const int rows = static_cast<int>(m_rows.size());
    if (event->modifiers() == Qt::NoModifier && HitRow(point) >= 0 && rows > kMaxRowsShown) {
        // Each event scrolls one row, whatever the size of delta. At either end the event is still
        // accepted, so the view does not start scrolling instead.
        m_firstRow = std::clamp(m_firstRow + (delta <= 0 ? 1 : -1), 0, rows - kMaxRowsShown);
        update();
        event->accept();
        return;
    }
    event->ignore();
}
