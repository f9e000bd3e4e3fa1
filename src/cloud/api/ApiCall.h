#pragma once

#include "api/Deployment.h"
#include "transport/U7HttpCallUtil.h"

#include <QJsonArray>
#include <QJsonObject>

namespace cloud {

constexpr char kCustomIdKey[] = "x-u7-custom-id";

/// What one typed call sends, for either client.
struct ApiCall {
    /// A call to the cloud API.
    explicit ApiCall(const QString& path, QJsonObject fields = {});
    /// A call to another service.
    ApiCall(deployment::Setting base, const QString& path, QJsonObject fields = {});
    /// A call to a full address.
    static ApiCall At(const QString& url);
    /// The request for upload parameters, which both clients make.
    static ApiCall ForUploadParam(const QString& fileName, qint64 size, const QString& mimeType, const QString& md5);

    /// Sends the token even when it is empty.
    ApiCall& Token(const QString& token);
    ApiCall& TokenIfAny(const QString& token);
    /// An id of the caller's that the service echoes.
    ApiCall& CustomId(const QString& id);
    ApiCall& Header(const QString& name, const QString& value);
    ApiCall& Timeout(int seconds);

    QString url;
    QJsonObject body;
    StringMap headers;
    int timeoutSeconds = 10;
};

struct ReplyEnvelope;

/// The custom id that the reply echoes, or else the one that was sent, so that whoever waits for it also hears of an
/// error.
QString AnsweredCustomId(const ReplyEnvelope& reply, const QString& sentId);

/// The body that asks for one page of a list, with any further fields.
QJsonObject PageRequest(int pageNumber, int pageCount, QJsonObject fields = {});

template <typename Range>
QJsonArray ToJsonArray(const Range& values)
{
    QJsonArray array;
    for (const auto& value : values)
        array.append(value);
    return array;
}

} // namespace cloud
