/*
 * Passes account calls to the blocking HTTP client and turns its replies into typed outcomes. The
 * plain calls hand their one reply to CallOutcome::OfReply, while the sign-in and the QR code also
 * read a record from theirs.
 */
#include "api/AccountClient.h"

#include "api/U7VideoHttpCall.h"
#include "transport/ReplyEnvelope.h"

namespace cloud {

CallOutcome AccountClient::SendPhoneCode(const QString& phone) const
{
    return CallOutcome::OfReply(m_http.SendPhoneVerifyCode(phone));
}

CallOutcome AccountClient::VerifyPhoneCode(const QString& phone, const QString& code) const
{
    return CallOutcome::OfReply(m_http.PhoneCodeVerify(phone, code));
}

CallOutcome AccountClient::RegisterByPhone(const QString& phone, const QString& code, const QString& username,
                                           const QString& password) const
{
    return CallOutcome::OfReply(m_http.PhonePasswordRegister(phone, code, username, password));
}

CallOutcome AccountClient::ResetPassword(const QString& phone, const QString& code, const QString& newPassword) const
{
    return CallOutcome::OfReply(m_http.ResetPasswdWithPhone(phone, code, newPassword));
}

SignInAnswer AccountClient::SignInByPhoneCode(const QString& phone, const QString& code) const
{
    // Kept in a variable because the outcome and the session are both read from this one reply.
    const QByteArray reply = m_http.PhoneVerifyLoginOrRegister(phone, code);
    return {CallOutcome::OfReply(reply), SignInInfo::FromReply(reply)};
}

QrCodeAnswer AccountClient::QrCode() const
{
    ReplyEnvelope ended;
    m_http.WaitForQRCode(ended);
    // A key missing from the data reads as an empty string or as 0, so a call without a code still
    // gives a complete answer.
    const QJsonValue data = ended.Data();
    return {CallOutcome::Of(ended), data[u"qrCodeUrl"].toString(), data[u"sceneId"].toInt(),
            data[u"ticket"].toString()};
}

} // namespace cloud
