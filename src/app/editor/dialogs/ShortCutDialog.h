#pragma once

#include "kit/DialogBase.h"

/// A reference card of the editor's keys. It binds none of them.
class ShortCutDialog : public DialogBase {
    Q_OBJECT

public:
    explicit ShortCutDialog(QWidget* parent = nullptr);
};
