/*
 * Asks the service for one resource with a client of its own and digs the address out of the
 * parsed reply. Missing fields read as empty text, so only a reply that cannot be parsed gives
 * nullopt.
 */
#include "services/ResourceAddresses.h"

#include "api/U7VideoHttpCall.h"
#include "transport/ReplyEnvelope.h"

#include <QJsonArray>

namespace {

QString VoiceAddress(const cloud::ReplyEnvelope& reply)
{
    QString address;
    const QJsonArray voices = reply.code == 0 ? reply.Data()[u"voiceGenerateList"].toArray() : QJsonArray();
    // There is no early exit, so the last complete take wins: of a complete first, a complete
    // second and an unfinished third, the second's address is returned.
    for (const QJsonValue voice : voices) {
        if (voice[u"generateStatus"].toString() == u"Complete")
            address = voice[u"resultVoice"][u"previewUrl"].toString();
    }
    return address;
}

QString MaterialAddress(const cloud::ReplyEnvelope& reply)
{
    if (reply.code != 0)
        qWarning("U7NetWorkResourceUtil: Error %d", reply.code);
    return reply.Data()[u"materialInfo"][u"sourceFile"][u"previewUrl"].toString();
}

} // namespace

std::optional<QString> ResourceAddresses::Ask(bool isVoice, int id, const QString& token)
{
    U7VideoHttpCall client;
    const QByteArray body = isVoice ? client.RequestVoiceGenerateInfo(token, {id}) : client.GetMaterialFromId(id);
    const auto reply = cloud::ReplyEnvelope::Parse(body);
    if (!reply)
        return std::nullopt;
    return isVoice ? VoiceAddress(*reply) : MaterialAddress(*reply);
}
