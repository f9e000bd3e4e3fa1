#pragma once

#include "account/AccountDialog.h"

class ClickableLabel;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

/// The login of the English interface: sign in with an e-mail address or user name and a password, or create an
/// account, which has the service mail a code and hands over to the code's dialog. Leads to the password reset.
class LoginEmailDialog : public AccountDialog {
    Q_OBJECT

public:
    explicit LoginEmailDialog(QWidget* parent);

    void setCodeUrl(const QString& url) { LoadBanner(url); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ShowSignIn();
    void ShowSignUp();
    void onAccountLogin();
    void AccountLoginCallback(int code, const QString& msg);
    void onCreateAccount();
    void onSendEmailCodeFinished(int code, const QString& msg, int expiresIn);
    void EndCodeRequest();

    QStackedWidget* m_pages;
    QLineEdit* m_email;
    QLineEdit* m_signUpPassword;
    QLineEdit* m_signUpName;
    QPushButton* m_create;
    QLineEdit* m_account;
    QLineEdit* m_password;
    QCheckBox* m_agreed;
    QWidget* m_agreement;
    ClickableLabel* m_signInTitle;
    ClickableLabel* m_signUpTitle;
    QFrame* m_signInLine;
    QFrame* m_signUpLine;
    int m_agreedHome = 0;
    int m_agreementHome = 0;

    QString m_pendingEmail;
    QString m_pendingPassword;
    QString m_pendingName;
    bool m_codeRequested = false;
};
