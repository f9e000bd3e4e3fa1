#pragma once

#include <QComboBox>
#include <QWheelEvent>

/// The dark, rounded drop-down list. The wheel neither changes its choice nor scrolls the page under it:
/// a turn meant for the list moves nothing.
class DarkComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit DarkComboBox(QWidget* parent = nullptr);

protected:
    void wheelEvent(QWheelEvent* event) override { event->accept(); }
};
