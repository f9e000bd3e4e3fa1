/*
 * Fills the small dialog with the conflict message and two buttons that end it as accepted or
 * rejected.
 */
#include "resources/dialogs/TextFeatureConflictDialog.h"

#include <QBoxLayout>
#include <QPushButton>

TextFeatureConflictDialog::TextFeatureConflictDialog(const QString& features, QWidget* parent)
    : SmallDialog(tr("功能冲突提示"), tr("启用此功能将因冲突禁用以下功能：%1").arg(features), {480, 168}, parent)
{
    // Added before the buttons, the stretch pushes them to the right.
    Buttons().addStretch();
    QPushButton* proceed = AddButton(tr("继续"), true);
    proceed->setDefault(true);
    connect(proceed, &QPushButton::clicked, this, &QDialog::accept);
    connect(AddButton(tr("取消"), false), &QPushButton::clicked, this, &QDialog::reject);
}
