#pragma once

#include "shell/controls/U7FixedPushButton.h"

/// One of several choices in a row or column; the one of its group that is checked is in the accent colour.
class TabButton : public U7FixedPushButton {
    Q_OBJECT
public:
    enum Caption { Centred, AtLeft };

    TabButton(const QString& text, QButtonGroup* group, QWidget* parent, Caption caption = Centred);
};
