#pragma once

#include "kit/DialogBase.h"

/// The logo, the version and, where the deployment has a web site, links to its agreements.
class AboutWindow : public DialogBase {
    Q_OBJECT

public:
    explicit AboutWindow(QWidget* parent = nullptr);
};
