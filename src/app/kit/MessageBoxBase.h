#pragma once

#include "kit/DialogBase.h"

class QPushButton;
class QHBoxLayout;
class QVBoxLayout;

/// A modal box with room for content above a button that accepts and one that rejects.
class MessageBoxBase : public DialogBase {
    Q_OBJECT

public:
    explicit MessageBoxBase(QWidget* parent = nullptr);

    QVBoxLayout* viewLayout() const { return m_view; }
    QPushButton* yesButton() const { return m_yes; }
    QPushButton* cancelButton() const { return m_cancel; }
    /// Stands the buttons at the right, cancel before confirm, at their own width; by default they share the row with
    /// confirm first.
    void PlaceButtonsAtTheRight();

private:
    QHBoxLayout* m_buttons;
    QVBoxLayout* m_view;
    QPushButton* m_yes;
    QPushButton* m_cancel;
};
