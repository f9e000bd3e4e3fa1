#pragma once

#include "account/AccountDialog.h"

/// The service's sign-up promotion: its full banner with one button, which leads to the QR login.
class RegisterNowDialog : public AccountDialog {
    Q_OBJECT

public:
    RegisterNowDialog(const QString& buttonText, QWidget* parent);

    /// Shows `bannerUrl`; the login opened from here shows `loginBannerUrl`.
    void setCodeUrl(const QString& bannerUrl, const QString& loginBannerUrl);

private:
    void showRegisterWindow();

    QString m_loginBannerUrl;
};
