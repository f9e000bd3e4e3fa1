#pragma once

#include "resources/dialogs/SmallDialog.h"

/// How to reach the deployment's support.
class ContactWindow : public SmallDialog {
    Q_OBJECT

public:
    explicit ContactWindow(QWidget* parent = nullptr);

    /// Empty when the deployment gives neither an e-mail address nor a phone number.
    static QString Details();
};
