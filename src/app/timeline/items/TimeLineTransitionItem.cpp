/*
 * Shows a transition as a hatched block with an icon, and with two handles while it is selected.
 * The constructor sets only the fixed traits; Place derives the geometry from the transition, the
 * scale and the row, and has to run again when one of them changes.
 */
#include "timeline/items/TimeLineTransitionItem.h"

#include "clipmodel/U7TrackClip.h"
#include "kit/Theme.h"
#include "kit/TimeScale.h"
#include "plugins/U7Transition.h"
#include "timeline/TimelineColors.h"
#include "timeline/items/ItemPainting.h"

#include <QCursor>
#include <QPainter>

using namespace timeline;

namespace {

constexpr double kMinWidth = 10;
constexpr double kIconSize = 16;

} // namespace

TimeLineTransitionItem::TimeLineTransitionItem(U7Transition& transition) : m_transition(transition)
{
    setZValue(ItemLayer::kTransition);
    setFlag(ItemIsSelectable);
    // The item lies above the clips, and without a cursor of its own the view would show that of
    // the clip below.
    setCursor(Qt::ArrowCursor);
}

void TimeLineTransitionItem::Place(const TimeScale& scale, const TrackRows::Row& row)
{
    const double width = std::max(kMinWidth, std::round(scale.WidthOf(U7Time(m_transition.GetTimeLen(), true))));
    SetBounds(QRectF(0, 0, width, row.height));
    // Half the width goes to each side of the first clip's end: a cut at 300 and a width of 40 put
    // the left edge at 280.
    setPos(std::round(scale.XOf(m_transition.FirstTrackClip()->GetEndPos()) - width / 2), row.top);
    setEnabled(!row.locked);
}

void TimeLineTransitionItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QRectF body = boundingRect();
    painter->fillRect(body, Theme::kShade);
    painter->fillRect(body, QBrush(TimelineColors::kHatch, Qt::BDiagPattern));
    // A transition at the minimum width gets an icon of 10 pixels instead of 16.
    QRectF icon(QPointF(), QSizeF(1, 1) * std::min(kIconSize, body.width()));
    icon.moveCenter(body.center());
    DrawIcon(painter, icon, "Transition.png");
    if (!isSelected())
        return;
    for (const double x : {0.0, body.width() - kHandleWidth})
        FillRounded(painter, QRectF(x, 0, kHandleWidth, body.height()), Theme::kText, 2);
    DrawGrips(painter, body);
}
