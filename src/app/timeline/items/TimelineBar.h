#pragma once

#include "timeline/items/SizedItem.h"

class TimelineScene;

/// The time ruler along the top of the view. Presses go through it.
class TimelineBar : public SizedItem {
public:
    /// It covers the top of the view by this much, whatever lies under it.
    static constexpr int kHeight = 30;

    explicit TimelineBar(const TimelineScene& scene);

    void Cover(const QRectF& visible);
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    /// Takes the press, so that the scene moves the play head to it without letting go of the selection.
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;

private:
    void DrawFrames(QPainter* painter, double left, double right) const;
    void DrawSeconds(QPainter* painter, double left, double right) const;

    const TimelineScene& m_scene;
};
