#include "api/VoiceClient.h"

#include "api/JsonLists.h"
#include "api/U7VideoHttpCall.h"
#include "transport/ReplyEnvelope.h"

namespace cloud {

SpeechOrder VoiceClient::Speak(const QString& token, const QStringList& contents, int voiceTemplateId,
                               const QString& prompt) const
{
    ReplyEnvelope ended;
    m_http.RequestVoiceFromText(token, contents, voiceTemplateId, prompt, &ended);
    SpeechOrder order{.call = CallOutcome::Of(ended)};
    if (!order.call.Accepted())
        return order;
    const QJsonValue data = ended.Data();
    order.ids = ReadEach<QList<int>>(data[u"ids"], [](const QJsonValue& id) { return id.toInt(); });
    order.contents = ReadEach<QStringList>(data[u"contents"], [](const QJsonValue& text) { return text.toString(); });
    return order;
}

SpeechStates VoiceClient::States(const QString& token, const QList<int>& ids) const
{
    ReplyEnvelope ended;
    m_http.RequestVoiceGenerateInfo(token, ids, &ended);
    SpeechStates states{.call = CallOutcome::Of(ended)};
    if (states.call.Accepted())
        states.generations = VoiceGenerateInfo::ListFromData(ended.Data().toObject());
    return states;
}

GenerationHistory<VoiceGenerateInfo> VoiceClient::History(const QString& token, int page, int pageSize) const
{
    return GenerationHistory<VoiceGenerateInfo>::FromReply(m_http.getAIVoiceGenerateListV2(token, page, pageSize));
}

DeletionOutcome VoiceClient::Delete(const QString& token, int id) const
{
    ReplyEnvelope ended;
    m_http.RequestDeleteVoiceGenerate(token, id, &ended);
    return {CallOutcome::Of(ended), DeletionReply::FromObject(ended.root)};
}

} // namespace cloud
