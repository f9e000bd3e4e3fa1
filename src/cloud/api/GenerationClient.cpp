/*
 * Turns calls of the blocking client into typed records. Submits keep just the CallOutcome of the
 * reply, the history and transfer calls hand the reply to a record's FromReply, and the deletion
 * and the progress question pass a ReplyEnvelope for the client to fill, from which outcome and
 * content are both read. The class keeps no state but the borrowed client, so one call leaves
 * nothing behind here for the next.
 */
#include "api/GenerationClient.h"

#include "api/U7VideoHttpCall.h"
#include "transport/ReplyEnvelope.h"

namespace cloud {

// The arguments go on unchanged and in the same order. Most neighbours are QStrings, so a swapped
// pair would still compile and send a wrong request.
CallOutcome GenerationClient::SubmitGeneration(const QString& token, int count, const QString& prompt,
                                               const QString& generateType, const QString& modelName,
                                               const QString& time, const QString& ratio, const QString& quality,
                                               const QString& style, const QString& startImage, const QString& endImage,
                                               const QString& customId, const QString& frameMode,
                                               const QList<int>& refImageIds) const
{
    return CallOutcome::OfReply(m_http.textToVideoSubmitGenerate(token, count, prompt, generateType, modelName, time,
                                                                 ratio, quality, style, startImage, endImage, customId,
                                                                 frameMode, refImageIds));
}

CallOutcome GenerationClient::SubmitAgentImages(const QString& token, int count, const QString& prompt,
                                                const QString& ratio, const QString& quality, const QString& resolution,
                                                const QStringList& imageResourceIds, const QString& customId) const
{
    return CallOutcome::OfReply(m_http.textToImageAgentSubmitGenerate(token, count, prompt, ratio, quality, resolution,
                                                                      imageResourceIds, customId));
}

CallOutcome GenerationClient::SubmitAgentVideo(const QString& token, const QString& prompt, const QString& ratio,
                                               const QString& quality, const QString& modelName,
                                               const QString& refResourceType, const QStringList& imageResources,
                                               const QString& customId) const
{
    return CallOutcome::OfReply(m_http.imageToVideoAgentSubmitGenerate(token, prompt, ratio, quality, modelName,
                                                                       refResourceType, imageResources, customId));
}

CallOutcome GenerationClient::SubmitMusic(const QString& token, int count, const QString& prompt, const QString& lyrics,
                                          bool isCustom, bool isBgm, const QString& style,
                                          const QString& customId) const
{
    return CallOutcome::OfReply(m_http.submitSunoAPI(token, count, prompt, lyrics, isCustom, isBgm, style, customId));
}

GenerationHistory<AiGenerateInfo> GenerationClient::History(const QString& token, const QString& mediaType, int page,
                                                            int pageSize) const
{
    return GenerationHistory<AiGenerateInfo>::FromReply(
        m_http.TextToGetUserGenerateList(token, mediaType, page, pageSize));
}

DeletionOutcome GenerationClient::Delete(const QString& token, const QString& generateCode) const
{
    ReplyEnvelope ended;
    // The envelope is filled through the pointer during the call, so it can be read only
    // afterwards. The outcome comes from the envelope as a whole and the deletion record from its
    // root object, so both describe the same reply.
    m_http.RequestDeleteAiGenerate(token, generateCode, &ended);
    return {CallOutcome::Of(ended), DeletionReply::FromObject(ended.root)};
}

GenerationProgress GenerationClient::Progress(const QString& token, GenerationFamily family,
                                              const QStringList& codes) const
{
    // A wait that ended without an answer, as an owner that goes ends it, is no accepted one.
    ReplyEnvelope ended{.code = kFailCode};
    m_http.getUserAiGenerateInfo(token, family, codes, &ended);
    const CallOutcome call = CallOutcome::Of(ended);
    // Returning early leaves `generations` empty. Callers therefore tell a refusal from an answer
    // without generations by `call`, not by the list.
    if (!call.Accepted())
        return {.call = call};
    // Data that is no object converts to an empty one, so a reply of another shape still gives
    // ListFromData an object to read.
    return {.call = call, .generations = AiGenerateInfo::ListFromData(ended.Data().toObject())};
}

std::optional<TransferTaskStatus> GenerationClient::TransferStatus(const QString& taskId) const
{
    // The optional is passed on as it is, so callers must check it before they read a state from
    // it.
    return TransferTaskStatus::FromReply(m_http.getTransferTaskStatus(taskId));
}

TransferResultInfo GenerationClient::TransferResult(const QString& taskId) const
{
    return TransferResultInfo::FromReply(m_http.getTransferResult(taskId));
}

} // namespace cloud
