#pragma once

#include "shell/controls/NumberField.h"

#include <limits>

/// A field for a whole number within bounds. Each number typed is applied at once.
class NumberBox : public NumberField {
    Q_OBJECT

public:
    explicit NumberBox(QWidget* parent = nullptr);

    // None of these changes the value that is shown.
    void SetMin(int minimum) { m_minimum = minimum; }
    void SetMax(int maximum) { m_maximum = maximum; }
    /// What a box without a number counts as.
    void SetDefault(int value) { m_default = value; }
    /// A custom box leaves the arithmetic to its owner: it emits only the buttons' signals.
    void SetCustom(bool custom) { m_custom = custom; }
    /// Lets the user type a decimal number into a custom box, which it sends as `numberTyped` when typing ends
    /// (Enter or leaving the field), for its owner to apply.
    void AcceptTypedDecimals();

    /// Emits `numberChanged` when that changes the text.
    void SetValue(int value);
    void setValue(int value) { SetValue(value); }
    void NumberChanged(int value) { SetValue(value); }
    /// The number in the field, unclamped only in a custom box; without one, the default.
    int GetNumber() const;
    bool HasValue() const;

Q_SIGNALS:
    void numberChanged(int number);
    void numberTyped(double number);
    void upBtnClicked();
    void downBtnClicked();

protected:
    void TextChanged(const QString& text) override;
    void FinishEditing() override;
    void Step(int direction) override;

private:
    int Clamped(qint64 number) const;

    int m_minimum = std::numeric_limits<int>::min();
    int m_maximum = std::numeric_limits<int>::max();
    int m_default = 0;
    int m_value = 0;
    bool m_custom = false;
    bool m_typedDecimals = false;
    /// What the owner last showed, for typing that makes no number.
    QString m_shownBeforeTyping;
};
