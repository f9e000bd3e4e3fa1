#pragma once

#include "account/AccountDialog.h"

class QLabel;
class QLineEdit;
class QTimer;
class U7VerifyLineEdit;

/// The chain that sets a forgotten password through the account's phone: the number and an SMS code, then the new
/// password twice, then the news of success, which leads on to the account login. Each step closes the one before.
/// `codeUrl` is the banner of the login that started the chain, handed to the login that ends it.
class PasswordDialogBase : public AccountDialog {
    Q_OBJECT

public:
    QString codeUrl;

protected:
    /// The layout the three share: the picture, the title, "other ways" and the QR code's way back.
    PasswordDialogBase(QWidget* parent, const QString& picture, const QString& title, const QRect& titleGeometry,
                       const QRect& otherGeometry, const QRect& weixinGeometry);
    void OpenQrLogin();
    void OpenAccountLogin();
    /// Runs before leaving the dialog by either way.
    std::function<void()> leaving;
};

class PasswordVerifyDialog : public PasswordDialogBase {
    Q_OBJECT

public:
    explicit PasswordVerifyDialog(QWidget* parent);

private:
    void VerifyBtnPressed();

    QLineEdit* m_phone;
    U7VerifyLineEdit* m_code;
};

class PasswordResetDialog : public PasswordDialogBase {
    Q_OBJECT

public:
    explicit PasswordResetDialog(QWidget* parent);

    QString phone;
    QString verifyCode;

private:
    void ResetBtnPressed();

    QLineEdit* m_password;
    QLineEdit* m_repeated;
};

class PasswordResetSuccDialog : public PasswordDialogBase {
    Q_OBJECT

public:
    explicit PasswordResetSuccDialog(QWidget* parent);

private:
    void onSendTimeout();

    QLabel* m_seconds;
    QTimer* m_countdown;
    int m_secondsLeft = 2;
};
