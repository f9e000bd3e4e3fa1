#pragma once

#include <QComboBox>
#include <QWheelEvent>

/// The dark, rounded drop-down list. The wheel does not change its choice; it scrolls the page under it.
class DarkComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit DarkComboBox(QWidget* parent = nullptr);

protected:
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }
};
