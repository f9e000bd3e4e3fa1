#pragma once

#include "account/AccountDialog.h"
#include "kit/CloudJob.h"
#include "kit/CloudWaits.h"

#include "api/PictureDownloads.h"

class QLabel;

namespace cloud {
struct QrCodeAnswer;
} // namespace cloud

/// The login of the Chinese interface: a QR code to scan with the phone, polled every three seconds until the scan is
/// confirmed, and the way to the account and SMS logins. Asks for one QR code, once the download of the banner given to
/// `setCodeUrl` has ended: with the picture, with a failure, or when nothing came within its limit.
class UserLoginDialog : public AccountDialog {
    Q_OBJECT

public:
    explicit UserLoginDialog(QWidget* parent);
    ~UserLoginDialog() override;

    /// Shows the banner at that address and, once its download has ended, asks the service for the QR code; the code is
    /// asked for once in the dialog's life.
    void setCodeUrl(const QString& url);
    /// Shows the banner at that address and asks the service for nothing yet.
    void ShowBannerAt(const QString& url) { LoadBanner(url); }

    /// The period of the question whether the code was scanned.
    static constexpr int kPollMs = 3000;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void AskForCode();
    void GenerateQRCodeCallback(const cloud::QrCodeAnswer& answer);
    void LoginCallback(int code, const QString& msg, const QString& uuid);
    void LoginSuccess();
    void cleanupBeforeClose();
    void OpenAccountLogin();

    PictureDownloads m_pictures;
    QLabel* m_code;
    /// Asks whether the code was scanned, until a login or the close; the code has no expiry here.
    CloudJob<> m_poll{this};
    bool m_closed = false;
    /// The code is asked for once in the dialog's life.
    bool m_codeAsked = false;
    /// The question for the code waits for the service on a worker, and answers this dialog alone.
    CloudWaits m_waits{this};
    QList<QMetaObject::Connection> m_appConnections;
};
