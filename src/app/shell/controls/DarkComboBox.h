#pragma once

#include <QComboBox>

/// The dark, rounded drop-down list. The wheel does not change its choice.
class DarkComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit DarkComboBox(QWidget* parent = nullptr);

protected:
    void wheelEvent(QWheelEvent* /*event*/) override {}
};
