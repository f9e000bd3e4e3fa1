/*
 * Builds the description of a request as a value: its address, JSON body, headers and timeout. The
 * setters return the call itself, so they can be chained onto a constructor.
 */
#include "api/ApiCall.h"

#include "transport/HttpKit.h"
#include "transport/ReplyEnvelope.h"

namespace cloud {

ApiCall::ApiCall(const QString& path, QJsonObject fields)
    : ApiCall(deployment::Setting::ApiBase, path, std::move(fields))
{
}

ApiCall::ApiCall(deployment::Setting base, const QString& path, QJsonObject fields)
    : url(deployment::Value(base) + path), body(std::move(fields))
{
}

ApiCall ApiCall::At(const QString& url)
{
    // The empty path gives the API's base address, which the next line replaces whole.
    ApiCall call(QString{});
    call.url = url;
    return call;
}

ApiCall ApiCall::ForUploadParam(const QString& fileName, qint64 size, const QString& mimeType, const QString& md5)
{
    return ApiCall("/file/requestUploadDemoPost",
                   {{"fileName", fileName}, {"fileSize", size}, {"fileMimeType", mimeType}, {"fileMd5", md5}})
        .Header(kContentType, "application/json");
}

ApiCall& ApiCall::Token(const QString& token)
{
    return Header("access-token", token);
}

ApiCall& ApiCall::TokenIfAny(const QString& token)
{
    // An empty token adds no header at all, whereas Token would send an empty one.
    return token.isEmpty() ? *this : Token(token);
}

ApiCall& ApiCall::CustomId(const QString& id)
{
    return Header(kCustomIdKey, id);
}

ApiCall& ApiCall::Header(const QString& name, const QString& value)
{
    headers.insert(name, value);
    return *this;
}

ApiCall& ApiCall::Timeout(int seconds)
{
    timeoutSeconds = seconds;
    return *this;
}

QString AnsweredCustomId(const ReplyEnvelope& reply, const QString& sentId)
{
    const QString echoed = reply.Data()[QLatin1String(kCustomIdKey)].toString();
    // A missing id, or one that is not a string, reads as empty and so falls back to the sent one.
    return echoed.isEmpty() ? sentId : echoed;
}

QJsonObject PageRequest(int pageNumber, int pageCount, QJsonObject fields)
{
    // Inserted last, so the paging arguments replace fields of the same name.
    fields.insert("pageNumber", pageNumber);
    fields.insert("pageCount", pageCount);
    return fields;
}

} // namespace cloud
