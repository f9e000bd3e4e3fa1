#pragma once

#include "timeline/items/SizedItem.h"

class TimelineScene;
class U7Track;

/// The column under the track headers. It keeps the pointer from the clips that have scrolled beneath it.
class TimelineTrackHeaderColumn : public SizedItem {
public:
    TimelineTrackHeaderColumn();

    void Cover(const QRectF& visible);
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
};

/// The header of a track: its kind, and its lock, picture and sound switches. Deleted before its track.
class TimelineTrackItem : public SizedItem {
public:
    TimelineTrackItem(TimelineScene& scene, U7Track& track);

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;

private:
    struct Switch;

    std::vector<const Switch*> Switches() const;
    const Switch* SwitchAt(const QPointF& point) const;
    QRectF IconRect(int x) const;

    TimelineScene& m_scene;
    U7Track& m_track;
};
