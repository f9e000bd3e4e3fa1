#include "shell/controls/DoubleNumberBox.h"

#include <QLineEdit>

DoubleNumberBox::DoubleNumberBox(QWidget* parent) : NumberField(R"(^-?\d*\.?\d*$)", parent)
{
    ShowNumber(Formatted(m_value));
}

void DoubleNumberBox::SetDecimals(int decimals)
{
    m_decimals = decimals;
    FinishEditing();
}

void DoubleNumberBox::SetValue(double value)
{
    // A page that follows its clip hands back what is being typed, rounded on the way.
    if (!IsMixed() && GetEdit()->hasFocus() && GetEdit()->isModified() &&
        Formatted(Limited(value)) == Formatted(m_value))
        return;
    if (Limited(value) != m_value)
        NumberChanged(value);
    else
        ShowNumber(Formatted(m_value));
}

void DoubleNumberBox::NumberChanged(double value)
{
    m_value = Limited(value);
    ShowNumber(Formatted(m_value));
    Q_EMIT numberChanged(m_value);
}

void DoubleNumberBox::TextChanged(const QString& text)
{
    bool isNumber = false;
    const double number = text.toDouble(&isNumber);
    if (!isNumber)
        return;
    if (!GetEdit()->hasFocus() || (number > m_maximum && number >= 0))
        return NumberChanged(number);
    EndMixed();
    m_value = Limited(number);
    Q_EMIT numberChanged(m_value);
}

void DoubleNumberBox::FinishEditing()
{
    if (!IsMixed())
        ShowNumber(Formatted(m_value));
    GetEdit()->setModified(false);
}

void DoubleNumberBox::Step(int direction)
{
    GetEdit()->setModified(false);
    // A step out of the mixed state is a value for every clip, even where it equals the last one shown.
    if (IsMixed() && m_default)
        return NumberChanged(Limited(*m_default) + direction * m_step);
    SetValue(m_value + direction * m_step);
}
