// Speech to subtitles, translation, and text to speech.
#include "api/U7VideoHttpCall.h"
#include "transport/ReplyEnvelope.h"

#include "api/ApiCall.h"

#include <atomic>

using cloud::ApiCall;
using cloud::PageRequest;
using cloud::ToJsonArray;

bool U7VideoHttpCall::AudioToStr(const QString& audioPath, const QString& token, int trackIndex, int clipIndex,
                                 const QString& fromLang, const QString& toLang)
{
    ApiCall call("/voiceToSrt/addSrtAsync");
    call.Token(token).Header("trackIndex", QString::number(trackIndex)).Header("clipIndex", QString::number(clipIndex));
    call.Header("fromLang", fromLang);
    if (!toLang.isEmpty())
        call.Header("toLang", toLang);
    return Upload(HttpCallEnum::AudioToStr, call, audioPath);
}

QByteArray U7VideoHttpCall::GetSrtResult(const QString& taskId, const QString& token, int, int)
{
    // Makes each poll's address new to any cache on the way.
    static std::atomic<int> counter = 0;
    const QString path = "/voiceToSrt/getSrtResult?taskId=" + taskId + "&_t=" + QString::number(counter++);
    return Get(HttpCallEnum::Untagged, ApiCall(path).Token(token));
}

QByteArray U7VideoHttpCall::GetSrtResults(const QStringList& taskIds, const QString& token)
{
    return Post(HttpCallEnum::ResultList,
                ApiCall("/voiceToSrt/getSrtResultBatch", {{"taskIds", ToJsonArray(taskIds)}}).Token(token));
}

QByteArray U7VideoHttpCall::Translate(const QStringList& contentList, const QString& from, const QString& to)
{
    constexpr int kTimeoutSeconds = 200;
    const QJsonObject body{{"from", from}, {"to", to}, {"contentList", ToJsonArray(contentList)}};
    return Post(HttpCallEnum::Translate, ApiCall("/text/translateList", body).Timeout(kTimeoutSeconds));
}

QByteArray U7VideoHttpCall::GetVoiceList(const QString& token)
{
    return Post(HttpCallEnum::VoiceList, ApiCall("/aiVoice/getVoiceTemplateList", PageRequest(0, 0)).TokenIfAny(token));
}

QByteArray U7VideoHttpCall::RequestVoiceFromText(const QString& token, const QStringList& contentList,
                                                 int voiceTemplateId, const QString& prompt,
                                                 cloud::ReplyEnvelope* ended)
{
    const QJsonObject body{
        {"voiceTemplateId", voiceTemplateId}, {"prompt", prompt}, {"contentList", ToJsonArray(contentList)}};
    return Post(HttpCallEnum::VoiceGenerate, ApiCall("/aiVoice/submitVoiceGenerate", body).Token(token), ended);
}

QByteArray U7VideoHttpCall::RequestVoiceGenerateInfo(const QString& token, const QList<int>& ids,
                                                     cloud::ReplyEnvelope* ended)
{
    return Post(HttpCallEnum::VoiceGenerate,
                ApiCall("/aiVoice/getVoiceGenerateInfo", {{"ids", ToJsonArray(ids)}}).Token(token), ended);
}

QByteArray U7VideoHttpCall::getAIVoiceGenerateListV2(const QString& token, int pageNumber, int pageCount)
{
    return Post(HttpCallEnum::GenerateList,
                ApiCall("/aiVoice/getUserVoiceGenerateList", PageRequest(pageNumber, pageCount)).Token(token));
}

QByteArray U7VideoHttpCall::RequestDeleteVoiceGenerate(const QString& token, int id, cloud::ReplyEnvelope* ended)
{
    return Post(HttpCallEnum::DeleteVoiceGenerate,
                ApiCall("/aiVoice/deleteVoiceGenerate", {{"id", id}}).TokenIfAny(token), ended);
}

QByteArray U7VideoHttpCall::createVoiceTemplate(const QString& token)
{
    return Post(HttpCallEnum::CreateVoiceTemplate, ApiCall("/aiVoice/createVoiceTemplate").Token(token));
}
