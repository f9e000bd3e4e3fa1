/*
 * Offers three choices and keeps the one clicked; each closes the dialog as accepted, so the
 * answer is read from userAction(), not from the result code.
 */
#include "resources/dialogs/MaterialIncompatibleDialog.h"

#include <QBoxLayout>
#include <QPushButton>

MaterialIncompatibleDialog::MaterialIncompatibleDialog(QWidget* parent)
    : SmallDialog(tr("文件不兼容"),
                  tr("该文件不存在，请单击“重新连接”再次导入，单击“删除”将其删除，单击“忽略”取消此操作。"), {480, 168},
                  parent)
{
    AddChoice(tr("忽略"), Ignore);
    Buttons().addStretch();
    AddChoice(tr("重新连接"), Relink)->setFocus();
    AddChoice(tr("删除"), Delete);
}

QPushButton* MaterialIncompatibleDialog::AddChoice(const QString& text, UserAction action)
{
    QPushButton* button = AddButton(text, action == Relink);
    connect(button, &QPushButton::clicked, this, [this, action] {
        // Set before accept(), which ends the dialog.
        m_action = action;
        accept();
    });
    return button;
}
