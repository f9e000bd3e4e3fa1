/*
 * Shows a promotion picture with one button over it, and hands over to the QR login with a banner
 * address of its own.
 */
#include "account/RegisterNowDialog.h"

#include "account/UserLoginDialog.h"
#include "kit/Theme.h"

#include <QPushButton>

RegisterNowDialog::RegisterNowDialog(const QString& buttonText, QWidget* parent)
    : AccountDialog(parent, {600, 380}, Theme::kWindow)
{
    MakeBanner({0, 0, 600, 380});
    auto* action = MakeButton(this, "pushButton_register", {225, 280, 150, 40}, buttonText, 12);
    MakeCloseButton({568, 22});
    connect(action, &QPushButton::clicked, this, &RegisterNowDialog::showRegisterWindow);
}

void RegisterNowDialog::setCodeUrl(const QString& bannerUrl, const QString& loginBannerUrl)
{
    // Kept until the button is pressed, so this has to be called before then, or the login
    // receives an empty address.
    m_loginBannerUrl = loginBannerUrl;
    // Without the promotion's picture the dialog shows its own background and the button.
    LoadBanner(bannerUrl, {}, Unloaded::Empty);
}

void RegisterNowDialog::showRegisterWindow()
{
    HandOver<UserLoginDialog>([this](UserLoginDialog& next) { next.setCodeUrl(m_loginBannerUrl); });
}
