/*
 * Shows the deployment's support contacts as selectable text in a small dialog.
 */
#include "editor/dialogs/ContactWindow.h"

#include "api/Deployment.h"

#include <QLabel>

ContactWindow::ContactWindow(QWidget* parent) : SmallDialog(tr("联系我们"), Details(), {344, 150}, parent)
{
    Message().setTextInteractionFlags(Qt::TextSelectableByMouse);
}

// Static because the constructor calls it for the base class's arguments, before this object
// exists. A contact without a value adds no line.
QString ContactWindow::Details()
{
    QStringList lines;
    if (const QString email = deployment::Value(deployment::Setting::SupportEmail); !email.isEmpty())
        lines << tr("邮件：") + email;
    if (const QString phone = deployment::Value(deployment::Setting::SupportPhone); !phone.isEmpty())
        lines << tr("电话：") + phone;
    return lines.join('\n');
}
