// Registration by e-mail.
#include "api/U7VideoHttpCallAsync.h"

#include "api/ApiCall.h"
#include "api/HttpCallAsyncEnum.h"

using cloud::ApiCall;

bool U7VideoHttpCallAsync::sendEmailCode(const QString& email, const QString& username)
{
    QJsonObject body{{"email", email}};
    if (!username.isEmpty())
        body.insert("username", username);
    return Post(HttpCallAsyncEnum::SendEmailCode, ApiCall("/sms/sendEmailCode", body));
}

bool U7VideoHttpCallAsync::registerWithEmail(const QString& email, const QString& emailCode, const QString& password,
                                             const QString& username)
{
    const QJsonObject body{{"email", email}, {"emailCode", emailCode}, {"password", password}, {"username", username}};
    return Post(HttpCallAsyncEnum::RegisterWithEmail, ApiCall("/user/registerWithEmail", body));
}
