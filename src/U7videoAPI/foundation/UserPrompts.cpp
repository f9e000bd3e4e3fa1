#include "foundation/UserPrompts.h"

#include <QFileDialog>
#include <QMessageBox>

UserPrompts& UserPrompts::Current()
{
    static UserPrompts prompts{
        [](QWidget* parent, const QString& title, const QString& text) { QMessageBox::warning(parent, title, text); },
        [](QWidget* parent, const QString& caption, const QString& name, const QString& filter) {
            return QFileDialog::getSaveFileName(parent, caption, name, filter);
        },
    };
    return prompts;
}
