#pragma once

#include "resources/dialogs/SmallDialog.h"

/// Asks what to do about a library item whose file is gone. It only collects the choice.
class MaterialIncompatibleDialog : public SmallDialog {
    Q_OBJECT
public:
    enum UserAction { Ignore = 0, Relink = 1, Delete = 2 };

    explicit MaterialIncompatibleDialog(QWidget* parent = nullptr);
    UserAction userAction() const { return m_action; }

private:
    QPushButton* AddChoice(const QString& text, UserAction action);

    UserAction m_action = Ignore;
};
