#include "editor/dialogs/ExportSuccessDialog.h"

#include "editor/EditorServices.h"
#include "kit/Buttons.h"
#include "kit/Labels.h"
#include "shell/U7FileTimeUtil.h"

#include <QBoxLayout>

using namespace editor;

ExportSuccessDialog::ExportSuccessDialog(QWidget* parent, const QString& filePath) : DialogBase(parent)
{
    setFixedSize(380, 215);
    auto* dismiss = new PushButton(tr("知道了"), this);
    connect(dismiss, &QPushButton::clicked, this, [this] {
        LogEvent("export_success_ok");
        close();
    });
    auto* reveal = new PrimaryPushButton(tr("打开文件夹"), this);
    reveal->setObjectName("_openBtn");
    // On the press: the folder opens as the button goes down, and the notice goes with it.
    connect(reveal, &QPushButton::pressed, this, [this, filePath] {
        LogEvent("export_success_open_folder");
        // A box that says where the film is stays over the window when the notice has gone.
        U7FileTimeUtil::openExplorerFile(parentWidget(), filePath);
        close();
    });

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(20);
    buttons->addStretch();
    for (PushButton* button : {dismiss, static_cast<PushButton*>(reveal)}) {
        button->setMinimumSize(80, 30);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 20, 10, 45);
    column->addWidget(MakeLabel(tr("导出完成"), this, "@text", 18), 1, Qt::AlignCenter);
    column->addLayout(buttons);
}
