#pragma once

#include "shell/controls/NumberField.h"

#include <limits>
#include <optional>

/// A field for a decimal number within bounds. Each number typed is applied at once, and formatted when typing ends.
class DoubleNumberBox : public NumberField {
    Q_OBJECT

public:
    explicit DoubleNumberBox(QWidget* parent = nullptr);

    // None of these changes the value.
    void SetMin(double minimum) { m_minimum = minimum; }
    void SetMax(double maximum) { m_maximum = maximum; }
    void SetStep(double step) { m_step = step; }
    void SetDecimals(int decimals);
    /// What the arrows step from while the box stands for several values; without it, from the last value shown.
    void SetDefault(double value) { m_default = value; }

    double value() const { return m_value; }
    /// Emits `numberChanged` only when that changes the value.
    void SetValue(double value);
    void setValue(double value) { SetValue(value); }
    /// Always emits it.
    void NumberChanged(double value);

Q_SIGNALS:
    void numberChanged(double number);

protected:
    void TextChanged(const QString& text) override;
    void FinishEditing() override;
    void Step(int direction) override;

private:
    double Limited(double value) const { return value < m_minimum ? m_minimum : std::min(value, m_maximum); }
    QString Formatted(double value) const { return QString::number(value, 'f', m_decimals); }

    double m_minimum = std::numeric_limits<double>::lowest();
    double m_maximum = std::numeric_limits<double>::max();
    double m_value = 0;
    double m_step = 1;
    int m_decimals = 2;
    std::optional<double> m_default;
};
