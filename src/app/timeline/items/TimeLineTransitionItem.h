#pragma once

#include "timeline/TrackRows.h"
#include "timeline/items/SizedItem.h"

class TimeScale;

/// A transition, centred on the cut between its clips. Deleted before its transition.
class TimeLineTransitionItem : public SizedItem {
public:
    explicit TimeLineTransitionItem(U7Transition& transition);

    U7Transition* GetTransition() const { return &m_transition; }
    void Place(const TimeScale& scale, const TrackRows::Row& row);
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    U7Transition& m_transition;
};
