#pragma once

#include "account/AccountDialog.h"

class ClickableLabel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

/// The second step of an account made by e-mail: the six digits of the mailed code, one per field, then the
/// registration; a new code may be asked for once a minute. After success the user signs in with a fresh login.
class EmailCodeVerifyDialog : public AccountDialog {
    Q_OBJECT

public:
    explicit EmailCodeVerifyDialog(QWidget* parent);

    /// The banner address of the dialog the user came from, which the sign-in after the registration shows.
    void setCodeUrl(const QString& url) { KeepBannerUrl(url); }

    void setRegisterInfo(const QString& email, const QString& password, const QString& username);

    static constexpr int kDigits = 6;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupCodeEdits(QLayout* row);
    QString collectedCode() const;
    /// Spreads the digits of the text over the fields, each as its ASCII digit.
    void fillCode(const QString& text);
    void updateContinueState();
    void updateHintText();
    void updateResendState();
    void setBusy(bool busy);
    void onContinue();
    void onRegisterFinished(int code, const QString& msg, const QString& uuid);
    void onResendCode();
    void onResendTimeout();
    void onSendEmailCodeFinished(int code, const QString& msg, int expiresIn);

    QList<QLineEdit*> m_fields;
    QLabel* m_hint;
    QPushButton* m_continue;
    ClickableLabel* m_resend;
    QTimer* m_resendTimer;
    int m_secondsLeft = 0;
    bool m_sending = false;
    bool m_busy = false;
    QString m_email;
    QString m_password;
    QString m_userName;
};
