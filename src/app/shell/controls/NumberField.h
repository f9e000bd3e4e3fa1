#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

/// What the whole-number and the decimal box share: a caption and a text field in one frame, and two step buttons.
class NumberField : public QWidget {
    Q_OBJECT

public:
    QLineEdit* GetEdit() const { return m_edit; }
    QLabel* GetLabel() const { return m_label; }
    QSize sizeHint() const override;

    /// Stands for several values that differ, until a number is set or typed. Emits nothing.
    void SetMixed();
    bool IsMixed() const { return m_mixed; }

protected:
    /// `pattern` matches every text that the user may type.
    NumberField(const QString& pattern, QWidget* parent);

    /// The text has changed, by the user or through the edit, and may be unfinished.
    virtual void TextChanged(const QString& text) = 0;
    /// The user is done typing: the field is to show the value again.
    virtual void FinishEditing() = 0;
    /// `direction` is 1 or -1.
    virtual void Step(int direction) = 0;

    /// Shows a number without it counting as a change of text, and ends the mixed state.
    void ShowNumber(const QString& text);
    void EndMixed() { m_mixed = false; }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowText(const QString& text);

    QLabel* m_label;
    QLineEdit* m_edit;
    bool m_mixed = false;
};
