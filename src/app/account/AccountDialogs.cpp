/*
 * Fills the empty entries of `Features::Account()` with functions that build the login and sign-up
 * dialogs, so callers get a plain `QDialog*` and need no dialog class. Nothing is built during
 * registration; a dialog is made when its entry is called.
 */
#include "account/AccountDialogs.h"

#include "account/LoginEmailDialog.h"
#include "account/RegisterNowDialog.h"
#include "account/UserLoginDialog.h"
#include "shell/Features.h"
#include "shell/U7Controller.h"
#include "shell/U7VideoApp.h"

void RegisterAccountDialogs()
{
    Features::AccountDialogs& dialogs = Features::Account();
    // The language is read at each opening, not at registration, so a later change still selects
    // the matching dialog.
    if (!dialogs.login)
        dialogs.login = [](QWidget* parent, const QString& bannerUrl) -> QDialog* {
            // The English interface has the e-mail login, the Chinese one the QR code.
            if (U7Controller::GetU7Controller()->GetUiLanguage()) {
                auto* dialog = new LoginEmailDialog(parent);
                dialog->setCodeUrl(bannerUrl);
                return dialog;
            }
            auto* dialog = new UserLoginDialog(parent);
            dialog->ShowBannerAt(bannerUrl);
            return dialog;
        };
    if (!dialogs.banner)
        dialogs.banner = [](QDialog* login, const QString& bannerUrl) {
            // The casts cover both types the login entry can return; another dialog, or null, is
            // left untouched.
            if (auto* qr = qobject_cast<UserLoginDialog*>(login))
                qr->setCodeUrl(bannerUrl);
            else if (auto* email = qobject_cast<LoginEmailDialog*>(login))
                email->setCodeUrl(bannerUrl);
        };
    if (!dialogs.promotion)
        dialogs.promotion = [](QWidget* parent, const RegisterActivity& activity) -> QDialog* {
            auto* dialog = new RegisterNowDialog(activity.fullButtonText, parent);
            dialog->setCodeUrl(activity.fullBannerUrl, activity.leftBannerUrl);
            return dialog;
        };
}
