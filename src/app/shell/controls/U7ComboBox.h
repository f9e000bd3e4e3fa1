#pragma once

#include <QComboBox>
#include <QWheelEvent>

/// The drop-down list with the grey gradient. The wheel does not change its choice; it scrolls the page under it.
class U7ComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit U7ComboBox(QWidget* parent = nullptr);

protected:
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }
};
