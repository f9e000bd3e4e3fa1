#pragma once

#include "account/AccountDialog.h"

class QCheckBox;
class QLineEdit;
class U7VerifyLineEdit;

/// Registers an account by phone number, SMS code and password, the number being the user name, then hands the user
/// to the account login.
class RegisterPhoneDialog : public AccountDialog {
    Q_OBJECT

public:
    explicit RegisterPhoneDialog(QWidget* parent);

    void setCodeUrl(const QString& url) { LoadBanner(url); }

private:
    void onVerify();

    QLineEdit* m_phone;
    U7VerifyLineEdit* m_code;
    QLineEdit* m_password;
    QCheckBox* m_agreed;
};
