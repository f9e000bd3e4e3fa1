#pragma once

#include <QScrollArea>

/// A frameless, transparent scroll area that scrolls one way only; the wheel scrolls it that way.
class SingleDirectionScrollArea : public QScrollArea {
    Q_OBJECT

public:
    explicit SingleDirectionScrollArea(QWidget* parent = nullptr, Qt::Orientation direction = Qt::Vertical);

    /// Also lets the area's background show through the widget, which QScrollArea would fill.
    void setWidget(QWidget* widget);

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    Qt::Orientation m_direction;
};
