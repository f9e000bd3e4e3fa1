/*
 * Turns a service reply's body into an envelope and supplies the sentences that users read when a
 * request fails. Parse keeps the whole root object, from which Data() takes the payload later on,
 * while FailureText chooses its sentence by the number of the network error.
 */
#include "transport/ReplyEnvelope.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QNetworkReply>

namespace cloud {

std::optional<ReplyEnvelope> ReplyEnvelope::Parse(const QByteArray& body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return std::nullopt;
    // A missing "code" reads as 0 and a missing "msg" as an empty string, so the body {} parses as
    // a success without data.
    return ReplyEnvelope{document[u"code"].toInt(), document[u"msg"].toString(), document.object()};
}

QString ReplyEnvelope::InvalidText()
{
    return QStringLiteral("Invalid JSON response");
}

QString ServiceErrorText()
{
    return QCoreApplication::translate("cloud", "服务出错，请稍后重试");
}

QString FailureText(int networkError)
{
    if (networkError == wire::kFailCode)
        return QCoreApplication::translate("cloud", "未配置服务地址");
    // Qt gives every error status of a reply one of these two ranges: the 4xx are content errors, the 5xx server ones.
    const bool contentError =
        networkError >= QNetworkReply::ContentAccessDenied && networkError <= QNetworkReply::UnknownContentError;
    const bool serverError =
        networkError >= QNetworkReply::InternalServerError && networkError <= QNetworkReply::UnknownServerError;
    // A 404 arrives as ContentNotFoundError and lands here; a refused connection lies outside both
    // ranges and gets the network text below.
    if (contentError || serverError)
        return ServiceErrorText();
    return QCoreApplication::translate("cloud", "无法连接服务，请检查网络后重试");
}

QString TimeoutText()
{
    return QCoreApplication::translate("cloud", "服务没有及时响应，请稍后重试");
}

} // namespace cloud
