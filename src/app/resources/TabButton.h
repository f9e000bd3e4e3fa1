#pragma once

#include "shell/controls/U7FixedPushButton.h"

/// One of several choices in a row or column; the checked one has a plate. Its siblings exclude each other.
class TabButton : public U7FixedPushButton {
    Q_OBJECT
public:
    TabButton(const QString& text, QWidget* parent);
};
