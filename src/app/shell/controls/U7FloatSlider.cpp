/*
 * Maps doubles onto the integer slider at 10000 steps to the unit: scaled through ToInt on the way
 * in, divided again on the way out.
 */
#include "shell/controls/U7FloatSlider.h"

#include <limits>

namespace {

int ToInt(double value)
{
    // NaN would pass through the clamp, and its cast to int is undefined, hence the 0. A value of
    // 300000 asks for 3e9 steps and stops at 2147483647.
    constexpr double kLimit = std::numeric_limits<int>::max();
    return std::isnan(value) ? 0 : static_cast<int>(std::clamp(value, -kLimit, kLimit));
}

} // namespace

U7FloatSlider::U7FloatSlider(QWidget* parent) : U7Slider(parent)
{
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QSlider::valueChanged, this, [this](int steps) { Q_EMIT valueChanged(steps / kScale); });
}

void U7FloatSlider::setRange(double minimum, double maximum)
{
    QSlider::setRange(ToInt(minimum * kScale), ToInt(maximum * kScale));
    Q_EMIT rangeChanged(minimum, maximum);
}

void U7FloatSlider::setMinimum(double minimum)
{
    QSlider::setMinimum(ToInt(minimum * kScale));
    // Both bounds are read back, since a minimum above the old maximum takes the maximum along
    // with it.
    Q_EMIT rangeChanged(this->minimum(), maximum());
}

void U7FloatSlider::setMaximum(double maximum)
{
    QSlider::setMaximum(ToInt(maximum * kScale));
    Q_EMIT rangeChanged(minimum(), this->maximum());
}

void U7FloatSlider::setValue(double value, bool BlockSignals)
{
    const int steps = ToInt(std::round(value * kScale));
    {
        // Keeps the integer signal from the constructor's lambda, which would emit even when
        // BlockSignals is set, or a second time when it is not.
        const QSignalBlocker quiet(this);
        QSlider::setValue(steps);
    }
    if (!BlockSignals)
        Q_EMIT valueChanged(steps / kScale);
}
