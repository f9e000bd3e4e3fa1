/*
 * Shows text the user can select and copy, in a modal box with one button; callers go through
 * information(), as the constructor is private.
 */
#include "resources/dialogs/AiGenerateInfoDialog.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

AiGenerateInfoDialog::AiGenerateInfoDialog(const QString& title, const QString& text, QWidget* parent)
    : SmallDialog(title, text, {}, parent)
{
    setMinimumWidth(360);
    Message().setObjectName("textLabel");
    Message().setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Message().setCursor(Qt::IBeamCursor);
    Buttons().addStretch();
    connect(AddButton(tr("确定"), true), &QPushButton::clicked, this, &QDialog::accept);
}

void AiGenerateInfoDialog::information(QWidget* parent, const QString& title, const QString& text)
{
    // The temporary lives until exec() returns, so nothing is left to delete.
    AiGenerateInfoDialog(title, text, parent).exec();
}
