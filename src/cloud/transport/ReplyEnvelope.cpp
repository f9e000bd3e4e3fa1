#include "transport/ReplyEnvelope.h"

#include <QJsonDocument>

namespace cloud {

std::optional<ReplyEnvelope> ReplyEnvelope::Parse(const QByteArray& body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return std::nullopt;
    return ReplyEnvelope{document[u"code"].toInt(), document[u"msg"].toString(), document.object()};
}

QString ReplyEnvelope::InvalidText()
{
    return QStringLiteral("Invalid JSON response");
}

} // namespace cloud
