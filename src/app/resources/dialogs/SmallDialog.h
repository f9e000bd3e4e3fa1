#pragma once

#include "kit/DialogBase.h"

class QLabel;
class QPushButton;

/// A title, a message and a row of buttons.
class SmallDialog : public DialogBase {
    Q_OBJECT
protected:
    SmallDialog(const QString& title, const QString& message, const QSize& minimumSize, QWidget* parent);

    QLabel& Message() const { return *m_message; }
    QHBoxLayout& Buttons() const { return *m_buttons; }
    /// Appends a button to the row.
    QPushButton* AddButton(const QString& text, bool accent);

private:
    QLabel* m_message;
    QHBoxLayout* m_buttons;
};
