#pragma once

#include <QComboBox>
#include <QWheelEvent>

/// The drop-down list with the grey gradient. The wheel neither changes its choice nor scrolls the page under it:
/// a turn meant for the list moves nothing.
class U7ComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit U7ComboBox(QWidget* parent = nullptr);

protected:
    void wheelEvent(QWheelEvent* event) override { event->accept(); }
};
