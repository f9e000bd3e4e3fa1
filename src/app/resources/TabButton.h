#pragma once

#include "shell/controls/U7FixedPushButton.h"

/// One of several choices in a row or column; the one of its group that is checked has a plate.
class TabButton : public U7FixedPushButton {
    Q_OBJECT
public:
    TabButton(const QString& text, QButtonGroup* group, QWidget* parent);
};
