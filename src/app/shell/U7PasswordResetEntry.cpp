#include "shell/U7PasswordResetEntry.h"

#include "api/Deployment.h"
#include "kit/Labels.h"
#include "kit/MessageBoxBase.h"
#include "kit/Translations.h"
#include "shell/AppIdentity.h"

#include <QBoxLayout>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QPushButton>
#include <QUrl>

namespace U7PasswordResetEntry {

QString BuildResetPageUrl()
{
    return QString("%1/resetPasswordPage?lang=en&u7-software-version=%2&u7-software-channel=%3")
        .arg(cloud::ApiBase(), AppIdentity::kVersion, AppIdentity::kChannel);
}

void OpenInBrowserAndNotify(QWidget* parent)
{
    const QString url = BuildResetPageUrl();
    const bool opened = QDesktopServices::openUrl(QUrl(url));

    MessageBoxBase box(parent);
    box.setWindowTitle(Tr("Reset password"));
    auto* heading = new StrongBodyLabel(opened ? Tr("Continue in your browser")
                                               : Tr("The password reset page could not be opened automatically"),
                                        &box);
    const QString advice =
        opened ? Tr("Enter the email address of your account on the page that just opened, then open the reset link we "
                    "send you to set a new password.\n\nThis window stays open, so you can sign in with the new "
                    "password when you are done.\n\nPage address:\n")
               : Tr("Please copy the address below into your browser:\n\n");
    QLabel* details = MakeLabel(advice + url, &box, "@softText");
    for (QLabel* label : {static_cast<QLabel*>(heading), details}) {
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        box.viewLayout()->addWidget(label);
    }

    // The second button copies, and leaves the box open.
    QPushButton* copy = box.cancelButton();
    copy->setText(Tr("Copy link"));
    copy->disconnect(&box);
    QObject::connect(copy, &QPushButton::clicked, &box, [&] {
        QGuiApplication::clipboard()->setText(url);
        copy->setText(Tr("Copied"));
        details->setText(Tr("Link copied to clipboard:\n\n") + url);
    });
    box.exec();
}

} // namespace U7PasswordResetEntry
