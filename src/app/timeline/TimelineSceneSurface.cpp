// What lies around the items: the rows behind them, the lines over them, and the pointer between them.

#include "clipmodel/U7TrackClip.h"
#include "editing/commands/U7RemoveClipSpaceCommand.h"
#include "kit/RoundMenu.h"
#include "kit/Theme.h"
#include "timeline/ClipboardManager.h"
#include "timeline/TimelineCalls.h"
#include "timeline/TimelineColors.h"
#include "timeline/TimelineScene.h"
#include "timeline/curves/TimelineKeyframeCurveItem.h"
#include "timeline/items/TimelineBar.h"
#include "timeline/items/TimelineItem.h"

#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QPainter>

#include <utility>

using namespace timeline;

namespace {

constexpr int kHintHeight = 72;
constexpr int kHatchSpacing = 10;
/// The play head trails the pointer, which would otherwise always be on its handle.
constexpr int kHoverPreviewLag = 4;

/// A menu that says when the pointer has left it.
class GapMenu : public RoundMenu {
public:
    using RoundMenu::RoundMenu;

    // Must be set before the menu is shown, because `leaveEvent` calls it without a check and an
    // empty `std::function` throws.
    std::function<void()> onLeave;

protected:
    void leaveEvent(QEvent* event) override
    {
        onLeave();
        RoundMenu::leaveEvent(event);
    }
};

// Fills an area with diagonal lines that fall to the right by as much as they go down.
void DrawHatch(QPainter* painter, const QRectF& area)
{
    painter->setPen(TimelineColors::kHatch);
    // Starts one height to the left, so that lines entering through the left edge are drawn, and
    // on a multiple of the spacing, so that separately painted strips join up. For a left edge of
    // 105 and a height of 40, 65 is rounded down to 60.
    const double first = std::floor((area.left() - area.height()) / kHatchSpacing) * kHatchSpacing;
    for (double x = first; x < area.right(); x += kHatchSpacing)
        painter->drawLine(QLineF(x, area.top(), x + area.height(), area.bottom()));
}

} // namespace

void TimelineScene::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Set before the base class handles the press, since that can change the selection and
    // `SendSelection` passes this flag on to the engine.
    m_pressOnTransition = FindTransitionItem(event->scenePos()) != nullptr;
    QGraphicsScene::mousePressEvent(event);
    // By now the item that took the press is the mouse grabber, so a press anywhere but on the
    // curve panel takes the key focus from it.
    if (m_curve && mouseGrabberItem() != m_curve)
        m_curve->ClearKeyFocus();
    // The ruler takes its presses only to keep the selection; they move the play head as on the empty timeline.
    const bool onSurface = !event->isAccepted() || mouseGrabberItem() == m_bar;
    // Other buttons leave the flag alone, so a right click during a left press does not cancel the
    // seek on release.
    if (event->button() == Qt::LeftButton)
        m_surfacePressed = onSurface;
    if (onSurface && event->button() == Qt::LeftButton && !IsInTrackHeader(event->scenePos().x()))
        Seek(m_scale.TimeAt(event->scenePos().x()));
}

void TimelineScene::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    m_hoverPoint = event->scenePos();
    if (hoverPreview) {
        // During playback the pointer does not pull the play head away; over the headers there is
        // no time to seek to.
        if (!IsInTrackHeader(m_hoverPoint->x()) && !IsPlaying())
            Seek(m_scale.TimeAt(m_hoverPoint->x() - kHoverPreviewLag));
        // The hover line follows the pointer even when no seek was made, so the scene is repainted
        // either way.
        update();
    }
    QGraphicsScene::mouseMoveEvent(event);
}

void TimelineScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    // Read before the base class handles the release, which can end the grab and would make every
    // release look like one on the empty timeline.
    const bool onItem = mouseGrabberItem() != nullptr && mouseGrabberItem() != m_bar;
    QGraphicsScene::mouseReleaseEvent(event);
    // The button is tested first, so the flag is used up by the left button's release and survives
    // that of another button.
    if (event->button() != Qt::LeftButton || !std::exchange(m_surfacePressed, false))
        return;
    if (!onItem && !IsInTrackHeader(event->scenePos().x()) && !IsPlaying())
        Seek(m_scale.TimeAt(event->scenePos().x()));
}

void TimelineScene::HideHoverLine()
{
    m_hoverPoint.reset();
    update();
}

void TimelineScene::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    if (IsInTrackHeader(event->scenePos().x()))
        return;
    // The items get the event first; the menu for the empty surface opens when none of them has
    // accepted it.
    QGraphicsScene::contextMenuEvent(event);
    if (event->isAccepted())
        return;
    event->accept();

    const int track = m_rows.TrackAt(event->scenePos().y());
    // A negative result of `HasClipSpace` counts as no gap. The track is checked first, because
    // the pointer may be above or below the rows.
    const bool hasGap = track >= 0 && Cutter().HasClipSpace(track) >= 0;
    auto* menu = new GapMenu(View());
    menu->onLeave = [this] { HighlightGap(-1, false); };
    // Connects a copy of the handler, which must therefore be assigned beforehand. Hiding the menu
    // by choosing an entry or pressing Escape clears the highlight as leaving it does.
    connect(menu, &QMenu::aboutToHide, this, menu->onLeave);
    for (const bool all : {false, true}) {
        const auto close = [=] { Run(new U7RemoveClipSpaceCommand(&Cutter(), all, track)); };
        const QAction* entry = AddEntry(menu, all ? tr("批量闭合空隙") : tr("闭合空隙"), this, close, hasGap);
        // Previews what the entry would close. Without a gap, track -1 clears the highlight.
        connect(entry, &QAction::hovered, this, [=, this] { HighlightGap(hasGap ? track : -1, all); });
    }
    menu->addSeparator();
    const ClipboardManager* clipboard = ClipboardManager::GetInstance();
    const QAction* paste = AddEntry(
        menu, tr("粘贴"), this, [=] { clipboard->Paste(); }, clipboard->canPaste(), "Ctrl+V");
    connect(paste, &QAction::hovered, this, menu->onLeave);
    menu->ExecAndDelete(event->screenPos());
}

void TimelineScene::HighlightGap(int track, bool all)
{
    // Cleared first, so that each early return below leaves nothing highlighted.
    m_gapHighlight = {};
    update();
    if (track < 0 || track >= m_rows.Count())
        return;
    // For one gap, the index is that of the clip after it; for all, that of the track's last clip.
    // With clips at 0–2 s, 3–5 s and 8–9 s, the first gap gives 2–3 s, and all gives 0–8 s, the
    // clips in between included.
    const int index = all ? Cutter().GetTrack(track)->GetClipCount() - 1 : Cutter().HasClipSpace(track);
    const U7TrackClip* next = Cutter().GetClip(track, index);
    if (!next)
        return;
    // Without a clip before the gap, the highlight starts at time zero.
    const U7TrackClip* previous = all ? nullptr : Cutter().GetClip(track, index - 1);
    m_gapHighlight = QRectF(QPointF(m_scale.XOf(previous ? previous->GetEndPos() : U7Time()), m_rows[track].top),
                            QPointF(m_scale.XOf(next->GetTrackPos()), m_rows[track].Bottom()));
}

void TimelineScene::ShowDropTarget(const std::optional<TrackRows::Target>& target)
{
    const std::optional<int> index = target && !target->existing ? std::optional(target->track) : std::nullopt;
    // A drag calls this on each move, so the scene is repainted only when the index has changed.
    if (std::exchange(m_newTrackIndex, index) != index)
        update();
}

void TimelineScene::drawBackground(QPainter* painter, const QRectF& exposed)
{
    painter->fillRect(exposed, Theme::kPanel);
    if (m_rows.Count() == 0) {
        DrawEmptyHint(painter);
        return;
    }
    for (int track = 0; track < m_rows.Count(); ++track)
        painter->fillRect(QRectF(exposed.left(), m_rows[track].top, exposed.width(), m_rows[track].height),
                          Theme::kField);
    // While nothing is highlighted the rectangle is empty, and filling it paints nothing.
    painter->fillRect(m_gapHighlight, TimelineColors::kGap);
    if (m_newTrackIndex && *m_newTrackIndex < m_rows.Count()) {
        // A negative index puts the line just above the last row; any other puts it just below the
        // row of that index. The check above keeps out an index beyond the rows that are there
        // now.
        const int y = *m_newTrackIndex < 0 ? m_rows[m_rows.Count() - 1].top - 3 : m_rows[*m_newTrackIndex].Bottom() + 1;
        painter->fillRect(QRectF(exposed.left(), y, exposed.width(), 2), Theme::kAccent);
    }
}

void TimelineScene::DrawEmptyHint(QPainter* painter) const
{
    // Centred in the height of the scene: at a height of 300 the box starts at 114.
    const QRectF box(TimeScale::kOriginX, std::floor((height() - kHintHeight) / 2), width(), kHintHeight);
    painter->setPen(QPen(Theme::kFocus, 1, Qt::DashLine));
    painter->setBrush(Theme::kField);
    painter->drawRect(box);
    painter->setPen(Theme::kMutedText);
    painter->drawText(box.adjusted(10, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      tr("将素材拖拽到这里，开始编辑你的大作吧~"));
}

void TimelineScene::drawForeground(QPainter* painter, const QRectF& exposed)
{
    DrawHoverLine(painter);
    QRectF tracks = exposed;
    // Keeps the hatching off the headers. If only headers are exposed, the left edge passes the
    // right one, the rectangle becomes invalid and the loop does not run.
    tracks.setLeft(std::max(exposed.left(), VisibleRect().left() + TimeScale::kOriginX));
    painter->save();
    painter->setClipRect(tracks, Qt::IntersectClip);
    for (int track = 0; track < m_rows.Count() && tracks.isValid(); ++track) {
        if (m_rows[track].locked)
            DrawHatch(painter, QRectF(tracks.left(), m_rows[track].top + 1, tracks.width(), m_rows[track].height - 2));
    }
    painter->restore();
}

void TimelineScene::DrawHoverLine(QPainter* painter) const
{
    if (!hoverPreview || !m_hoverPoint || IsInTrackHeader(m_hoverPoint->x()) || IsPlaying())
        return;
    // In mouse cut mode the clip under the pointer draws its own part of the line.
    const TimelineItem* item = mouseCutMode ? FindTimeLineItem(*m_hoverPoint) : nullptr;
    // The line is drawn in two parts around the clip: with a body from 100 to 148 in a scene 300
    // high, from 0 to 100 and from 148 to 300. Without a clip the empty rectangle has top and
    // bottom at 0, and the second part covers the full height.
    const QRectF spared = item ? item->mapRectToScene(item->Body()) : QRectF();
    const double x = m_hoverPoint->x();
    painter->setPen(TimelineColors::kPointerLine);
    painter->drawLine(QLineF(x, 0, x, spared.top()));
    painter->drawLine(QLineF(x, spared.bottom(), x, height()));
}
