#pragma once

#include "shell/controls/U7FixedPushButton.h"

/// The action button of pages and small dialogs: blue, or grey.
class U7ProcessPushButton : public U7FixedPushButton {
    Q_OBJECT

public:
    explicit U7ProcessPushButton(QWidget* parent = nullptr, bool enabledLook = true);

    /// Changes only the look: a grey button can still be clicked.
    virtual void setEnable(bool enabledLook);
};
