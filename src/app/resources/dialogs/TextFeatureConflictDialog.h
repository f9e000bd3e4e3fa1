#pragma once

#include "resources/dialogs/SmallDialog.h"

/// Asks before a text feature switches the named ones off. Accepted means go on.
class TextFeatureConflictDialog : public SmallDialog {
    Q_OBJECT

public:
    explicit TextFeatureConflictDialog(const QString& features, QWidget* parent = nullptr);
};
