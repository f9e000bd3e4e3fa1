// Registration, login and the user's profile.
#include "api/U7VideoHttpCall.h"

#include "api/ApiCall.h"

using cloud::ApiCall;

QByteArray U7VideoHttpCall::SendPhoneVerifyCode(const QString& phone)
{
    return Post(HttpCallEnum::SendPhoneVerifyCode, ApiCall("/sms/registerSendSms", {{"phone", phone}}));
}

QByteArray U7VideoHttpCall::PhoneCodeVerify(const QString& phone, const QString& code)
{
    return Post(HttpCallEnum::PhoneCodeVerify, ApiCall("/sms/checkSmsCode", {{"phone", phone}, {"code", code}}));
}

QByteArray U7VideoHttpCall::ResetPasswdWithPhone(const QString& phone, const QString& code, const QString& newPassword)
{
    const QJsonObject body{{"phone", phone}, {"code", code}, {"newPassword", newPassword}};
    return Post(HttpCallEnum::ResetPassword, ApiCall("/user/resetPasswordWithPhone", body));
}

QByteArray U7VideoHttpCall::PhonePasswordRegister(const QString& phone, const QString& code, const QString& username,
                                                  const QString& password)
{
    const QJsonObject body{{"phone", phone}, {"code", code}, {"username", username}, {"password", password}};
    return Post(HttpCallEnum::PhonePasswordRegister, ApiCall("/user/registerWithPhone", body));
}

QByteArray U7VideoHttpCall::PhoneVerifyLoginOrRegister(const QString& phone, const QString& code)
{
    const QJsonObject body{{"phone", phone}, {"code", code}};
    return Post(HttpCallEnum::PhoneVerifyLogin, ApiCall("/user/phoneLoginOrRegister", body));
}

void U7VideoHttpCall::UserRegister(const QString& username, const QString& phone, const QString& password)
{
    const QJsonObject body{{"username", username}, {"phone", phone}, {"password", password}};
    PostQueued(HttpCallEnum::UserRegister, ApiCall("/user/register", body));
}

void U7VideoHttpCall::PhonePasswordLogin(const QString& username, const QString& password)
{
    const QJsonObject body{{"username", username}, {"password", password}};
    PostQueued(HttpCallEnum::PhonePasswordLogin, ApiCall("/user/login", body));
}

void U7VideoHttpCall::GenerateQRCode()
{
    PostQueued(HttpCallEnum::GenerateQRCode, ApiCall("/wxqrlogin/generateQRCode"));
}

void U7VideoHttpCall::WaitForQRCode(cloud::ReplyEnvelope& ended)
{
    Post(HttpCallEnum::GenerateQRCode, ApiCall("/wxqrlogin/generateQRCode"), &ended);
}

void U7VideoHttpCall::QRCodeLogin(int sceneId, const QString& ticket)
{
    PostQueued(HttpCallEnum::QRCodeLogin, ApiCall("/wxqrlogin/getUser", {{"sceneId", sceneId}, {"ticket", ticket}}));
}

void U7VideoHttpCall::ParvaneLogin(const QString& token, const QString& version)
{
    PostQueued(HttpCallEnum::ParvaneLogin, ApiCall("/user/parvaneLogin", {{"token", token}, {"version", version}}));
}

void U7VideoHttpCall::GetCurUserInfo(const QString& token)
{
    PostQueued(HttpCallEnum::CurUserInfo, ApiCall("/user/userInfo").TokenIfAny(token));
}
