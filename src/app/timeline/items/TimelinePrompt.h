#pragma once

#include "timeline/items/SizedItem.h"

#include <QTimer>

class TimelineScene;

/// The bubble for short messages. It slides in at the top of the view and goes by itself.
class TimelinePrompt : public SizedItem {
public:
    explicit TimelinePrompt(const TimelineScene& scene);

    void Show(const QString& text);
    void Dismiss();
    /// Empty while hidden.
    QString Text() const { return m_text; }
    void Place();
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    const TimelineScene& m_scene;
    QString m_text;
    QTimer m_timer;
    int m_ticks = 0;
};
