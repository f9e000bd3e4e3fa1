#pragma once

#include "timeline/items/TimelineItem.h"

class TimelineTemplateReplaceItem;
class U7TemplateClip;

/// A video template. A button on it opens a strip of its slots, whose media the user may replace.
class TimelineTemplateItem : public TimelineItem {
public:
    TimelineTemplateItem(TimelineScene& scene, U7TemplateClip& clip);

protected:
    void paintItem(QPainter* painter, const QRectF& exposed) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;

private:
    /// Empty where the block has room only for the icon.
    QString ButtonLabel() const;
    /// Kept inside the view; empty without slots or without room.
    QRectF ButtonRect() const;

    U7TemplateClip& m_template;
    /// A child item, hidden while closed.
    TimelineTemplateReplaceItem* m_strip;
    bool m_hovered = false;
};
