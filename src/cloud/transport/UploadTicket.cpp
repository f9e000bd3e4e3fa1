/*
 * Reads the upload permission out of a parsed reply's "data", giving nothing when that key is
 * absent.
 */
#include "transport/UploadTicket.h"

#include "transport/ReplyEnvelope.h"

namespace cloud {

std::optional<UploadTicket> UploadTicket::From(const ReplyEnvelope& reply)
{
    const QJsonValue data = reply.Data();
    if (data.isUndefined())
        return std::nullopt;
    UploadTicket ticket{data[u"resourceId"].toInt(), data[u"url"].toString(), {}};
    // A parameter that the reply lacks is still inserted, as an empty string.
    for (const QString name : {"key", "policy", "OSSAccessKeyId", "signature"})
        ticket.fields.insert(name, data[u"params"][name].toString());
    return ticket;
}

} // namespace cloud
