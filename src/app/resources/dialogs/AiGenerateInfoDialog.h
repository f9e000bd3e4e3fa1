#pragma once

#include "resources/dialogs/SmallDialog.h"

/// Shows the details of a generated result as text that can be copied.
class AiGenerateInfoDialog : public SmallDialog {
    Q_OBJECT
public:
    /// Blocks until the dialog is closed.
    static void information(QWidget* parent, const QString& title, const QString& text);

private:
    AiGenerateInfoDialog(const QString& title, const QString& text, QWidget* parent);
};
