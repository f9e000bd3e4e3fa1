#pragma once

#include "api/CallOutcome.h"
#include "api/CloudRecords.h"

class U7VideoHttpCall;

namespace cloud {

/// The answer to a login by an SMS code: the session that the service opened, when it agreed.
struct SignInAnswer {
    CallOutcome call;
    SignInInfo session;

    bool operator==(const SignInAnswer&) const = default;
};

/// The QR code of a login by a scan with the phone, when the service gave one: the address of its picture, and the
/// scene and ticket that its polls name.
struct QrCodeAnswer {
    CallOutcome call;
    QString pictureUrl;
    int sceneId = 0;
    QString ticket;

    bool operator==(const QrCodeAnswer&) const = default;
};

/// The account calls that answer at once: the SMS codes, registration by phone, the password reset and the login by a
/// code. Each waits on the calling thread, as the blocking client does; a call that got no reply to read ends in
/// kFailCode with no message. A value that borrows the client, which outlives it.
class AccountClient {
public:
    explicit AccountClient(U7VideoHttpCall& http) : m_http(http) {}

    CallOutcome SendPhoneCode(const QString& phone) const;
    CallOutcome VerifyPhoneCode(const QString& phone, const QString& code) const;
    CallOutcome RegisterByPhone(const QString& phone, const QString& code, const QString& username,
                                const QString& password) const;
    CallOutcome ResetPassword(const QString& phone, const QString& code, const QString& newPassword) const;
    /// Logs in with the code, registering the phone first where it is new.
    SignInAnswer SignInByPhoneCode(const QString& phone, const QString& code) const;
    /// A QR code to scan, answered to this caller alone; a call that got no reply to read ends in kFailCode or
    /// kTimeoutCode with the words for the user.
    QrCodeAnswer QrCode() const;

private:
    U7VideoHttpCall& m_http;
};

} // namespace cloud
