#pragma once

#include "timeline/items/SizedItem.h"

class TimelineScene;

/// An invisible handle along the play head's line, under the clips. Dragging it only seeks: the scene puts the play
/// head where the engine's time is, so it always rests on a frame.
class TimelineVirtualMarker : public SizedItem {
public:
    explicit TimelineVirtualMarker(const TimelineScene& scene);

    void Cover(const QRectF& visible);
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;

private:
    const TimelineScene& m_scene;
};

/// The play head as it is seen, over the clips. Only its head takes the pointer.
class TimelineMarker : public TimelineVirtualMarker {
public:
    explicit TimelineMarker(const TimelineScene& scene);

    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
};
