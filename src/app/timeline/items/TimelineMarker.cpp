/*
 * Draws the play head and turns drags on it into seeks. A drag leaves the item where it is: the
 * pointer's scene x goes through the scene's scale to become a time, and timeline::Seek gets that
 * time. The visible marker inherits this handling and adds its own layer, shape and painting.
 */
#include "timeline/items/TimelineMarker.h"

#include "kit/Theme.h"
#include "timeline/TimelineCalls.h"
#include "timeline/TimelineColors.h"
#include "timeline/TimelineScene.h"

#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

namespace {

constexpr double kLeft = -4;
constexpr double kWidth = 9;
constexpr double kHeadHeight = 15;

} // namespace

TimelineVirtualMarker::TimelineVirtualMarker(const TimelineScene& scene) : m_scene(scene)
{
    setZValue(ItemLayer::kMarkerHandle);
    setAcceptedMouseButtons(Qt::LeftButton);
    setCursor(Qt::SplitHCursor);
}

void TimelineVirtualMarker::Cover(const QRectF& visible)
{
    setY(visible.top());
    SetBounds({kLeft, 0, kWidth, visible.height()});
}

void TimelineVirtualMarker::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Accepting the press makes this item the mouse grabber; without it the moves of the drag
    // would not arrive here.
    event->accept();
}

void TimelineVirtualMarker::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    timeline::Seek(m_scene.Scale().TimeAt(event->scenePos().x()));
}

TimelineMarker::TimelineMarker(const TimelineScene& scene) : TimelineVirtualMarker(scene)
{
    setZValue(ItemLayer::kMarker);
}

QPainterPath TimelineMarker::shape() const
{
    QPainterPath head;
    head.addRect(kLeft, 0, kWidth, kHeadHeight + 5);
    return head;
}

void TimelineMarker::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->fillRect(QRectF(0, 0, 1, boundingRect().height()), TimelineColors::kPlayhead);
    constexpr double kRight = kLeft + kWidth;
    // The head spans -4 to 5, so its tip at 0.5 sits on the middle of the line, which covers 0 to
    // 1.
    constexpr QPointF kHead[] = {
        {kLeft, 0}, {kLeft, kHeadHeight - 5}, {0.5, kHeadHeight}, {kRight, kHeadHeight - 5}, {kRight, 0}};
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Theme::kAccent);
    painter->drawPolygon(kHead, std::size(kHead));
}
