#pragma once

#include "account/AccountDialog.h"

class ClickableLabel;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QStackedWidget;
class U7VerifyLineEdit;

/// The second login of the Chinese interface: a phone number with an SMS code, which also registers a new number, or
/// an account with its password. Leads back to the QR code, to registration and to the password reset.
class LoginDialog : public AccountDialog {
    Q_OBJECT

public:
    explicit LoginDialog(QWidget* parent);

    void setCodeUrl(const QString& url) { LoadBanner(url); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ShowPhoneTab();
    void ShowAccountTab();
    void onPhoneLogin();
    void onAccountLogin();
    void AccountLoginCallback(int code, const QString& msg);
    void OpenQrLogin();

    ClickableLabel* m_accountTitle;
    ClickableLabel* m_phoneTitle;
    QFrame* m_accountLine;
    QFrame* m_phoneLine;
    QStackedWidget* m_pages;
    QCheckBox* m_agreed;
    QLineEdit* m_phone;
    U7VerifyLineEdit* m_code;
    QLineEdit* m_username;
    QLineEdit* m_password;
};
