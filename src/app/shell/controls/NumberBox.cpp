#include "shell/controls/NumberBox.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

NumberBox::NumberBox(QWidget* parent) : NumberField("^-?[0-9]*$", parent) {}

void NumberBox::AcceptTypedDecimals()
{
    m_custom = true;
    m_typedDecimals = true;
    GetEdit()->setReadOnly(false);
    GetEdit()->setValidator(new QRegularExpressionValidator(QRegularExpression(R"(^\d*\.?\d*$)"), this));
}

int NumberBox::Clamped(qint64 number) const
{
    return number < m_minimum ? m_minimum : static_cast<int>(std::min<qint64>(number, m_maximum));
}

void NumberBox::SetValue(int value)
{
    const int clamped = Clamped(value);
    // A page that follows its clip hands back what is being typed, which may not be finished.
    if (!m_custom && !IsMixed() && clamped == m_value && GetEdit()->hasFocus() && GetEdit()->isModified())
        return;
    m_value = clamped;
    EndMixed();
    GetEdit()->setText(QString::number(m_value));
}

int NumberBox::GetNumber() const
{
    if (!HasValue())
        return Clamped(m_default);
    // What is still being typed may lie outside the bounds.
    const int number = GetEdit()->text().toInt();
    return !m_custom && GetEdit()->isModified() ? Clamped(number) : number;
}

bool NumberBox::HasValue() const
{
    return !IsMixed() && !GetEdit()->text().isEmpty();
}

void NumberBox::TextChanged(const QString& text)
{
    if (!GetEdit()->isModified())
        m_shownBeforeTyping = text;
    bool isNumber = false;
    const int number = text.toInt(&isNumber);
    if (isNumber)
        EndMixed();
    if (m_custom || !isNumber)
        return;
    m_value = Clamped(number);
    // More digits can still bring a number that is too near zero into the range.
    const bool unfinished = GetEdit()->hasFocus() && (number >= 0 ? number < m_minimum : number > m_maximum);
    if (!unfinished) {
        const bool typed = GetEdit()->isModified();
        ShowNumber(QString::number(m_value));
        GetEdit()->setModified(typed);
    }
    Q_EMIT numberChanged(m_value);
}

void NumberBox::FinishEditing()
{
    bool isNumber = false;
    const double number = GetEdit()->text().toDouble(&isNumber);
    const bool typed = m_typedDecimals && GetEdit()->isModified() && isNumber;
    // Typing that makes no number, or nothing, leaves the box showing what it showed before.
    if (m_typedDecimals && GetEdit()->isModified() && !isNumber)
        IsMixed() ? SetMixed() : ShowNumber(m_shownBeforeTyping);
    else if (!IsMixed() && (!m_custom || GetEdit()->text().remove('-').isEmpty()))
        ShowNumber(QString::number(Clamped(m_value)));
    GetEdit()->setModified(false);
    if (typed)
        Q_EMIT numberTyped(number);
}

void NumberBox::Step(int direction)
{
    if (m_custom) {
        Q_EMIT direction > 0 ? upBtnClicked() : downBtnClicked();
        return;
    }
    GetEdit()->setModified(false);
    SetValue(Clamped(qint64{GetNumber()} + direction));
}
