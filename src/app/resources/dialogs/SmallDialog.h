#pragma once

#include "kit/DialogBase.h"

class QLabel;
class QPushButton;

/// A title, a message and a row of buttons.
class SmallDialog : public DialogBase {
    Q_OBJECT
protected:
    /// The dialog keeps `size` whatever its message; with an empty size it takes its content's.
    SmallDialog(const QString& title, const QString& message, const QSize& size, QWidget* parent);

    QLabel& Message() const { return *m_message; }
    QHBoxLayout& Buttons() const { return *m_buttons; }
    /// Appends a button to the row.
    QPushButton* AddButton(const QString& text, bool accent);

private:
    QLabel* m_message;
    QHBoxLayout* m_buttons;
};
