#pragma once

#include "shell/controls/U7Slider.h"

/// A slider over doubles, which the integer slider carries in ten-thousandths.
class U7FloatSlider : public U7Slider {
    Q_OBJECT

public:
    explicit U7FloatSlider(QWidget* parent = nullptr);

    void setRange(double minimum, double maximum);
    void setMinimum(double minimum);
    void setMaximum(double maximum);
    double minimum() const { return QSlider::minimum() / kScale; }
    double maximum() const { return QSlider::maximum() / kScale; }
    double value() const { return QSlider::value() / kScale; }
    /// The signal carries the value asked for, also when the slider has clamped it.
    void setValue(double value, bool BlockSignals = false);

Q_SIGNALS:
    void valueChanged(double value);
    void rangeChanged(double minimum, double maximum);

private:
    static constexpr double kScale = 10000;
};
