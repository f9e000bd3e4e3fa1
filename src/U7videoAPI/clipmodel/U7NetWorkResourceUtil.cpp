#include "clipmodel/U7NetWorkResourceUtil.h"

#include "api/U7VideoHttpCall.h"
#include "transport/ReplyEnvelope.h"

#include <QJsonArray>

#include <optional>

namespace U7NetWorkResourceUtil {

namespace {

/// The outermost batch of this thread.
thread_local LookupBatch* t_batch = nullptr;

QString VoiceAddress(const cloud::ReplyEnvelope& reply)
{
    QString address;
    const QJsonArray voices = reply.code == 0 ? reply.Data()[u"voiceGenerateList"].toArray() : QJsonArray();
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

/// Nothing when the service does not answer; an empty text when it knows no address.
std::optional<QString> AskService(bool isVoice, int id, const QString& token)
{
    U7VideoHttpCall client;
    const auto reply = cloud::ReplyEnvelope::Parse(isVoice ? client.RequestVoiceGenerateInfo(token, {id})
                                                           : client.GetMaterialFromId(id));
    if (!reply)
        return std::nullopt;
    return isVoice ? VoiceAddress(*reply) : MaterialAddress(*reply);
}

} // namespace

QString GetNetworkResourceFromId(ResourceType type, ResourceSubType subType, int resourceId, const QString& token)
{
    if (resourceId < 0)
        return {};
    const bool isVoice = type == ResourceType::Audio &&
                         (subType == ResourceSubType::AiGenerated || subType == ResourceSubType::AiVoiceFromText);
    LookupBatch ownBatch; // Counts only when the caller has none.
    LookupBatch& batch = *t_batch;
    const auto [known, isNew] = batch.m_addresses.try_emplace({isVoice, resourceId});
    if (isNew && !batch.m_unreachable) {
        const auto address = AskService(isVoice, resourceId, token);
        batch.m_unreachable = !address;
        known->second = address.value_or(QString());
    }
    return known->second;
}

LookupBatch::LookupBatch()
{
    if (!t_batch)
        t_batch = this;
}

LookupBatch::~LookupBatch()
{
    if (t_batch == this)
        t_batch = nullptr;
}

} // namespace U7NetWorkResourceUtil
