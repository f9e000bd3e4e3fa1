/*
 * Asks for confirmation and gives the answer as the dialog's result: the delete button accepts,
 * the cancel button rejects.
 */
#include "resources/dialogs/DeleteLibraryItemDialog.h"

#include <QBoxLayout>
#include <QPushButton>

DeleteLibraryItemDialog::DeleteLibraryItemDialog(QWidget* parent)
    : SmallDialog(tr("删除所选项"),
                  tr("您选择的一个或多个片段已添加到时间轴中。从库中删除它们也会从时间线中删除它们。") + "\n\n" +
                      tr("主时间线"),
                  {480, 188}, parent)
{
    Buttons().addStretch();
    QPushButton* remove = AddButton(tr("删除"), false);
    Theme::SetStyle(remove, "QPushButton { background: @danger; color: @text; border: none; border-radius: 4px; }"
                            "QPushButton:hover { border: 1px solid @text; }");
    connect(remove, &QPushButton::clicked, this, &QDialog::accept);
    QPushButton* cancel = AddButton(tr("取消"), false);
    // Cancel is the default and also takes the focus, so that pressing Enter straight away deletes
    // nothing.
    cancel->setDefault(true);
    cancel->setFocus();
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}
