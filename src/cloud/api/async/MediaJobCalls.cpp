// Video translation, cut-outs, the lists of finished jobs, and recorded voices.
#include "api/U7VideoHttpCallAsync.h"

#include "api/ApiCall.h"
#include "api/HttpCallAsyncEnum.h"

using cloud::ApiCall;
using cloud::PageRequest;
using Kind = HttpCallAsyncEnum;

bool U7VideoHttpCallAsync::submitVideoTranslate(const QString& fromLang, const QString& toLang,
                                                qint64 inputAudioDurationMs, int inputAudioResourceId,
                                                const QString& token, const QString& requestId)
{
    const QJsonObject body{
        {"fromLang", fromLang},
        {"toLang", toLang},
        {"inputAudioDurationMs", inputAudioDurationMs},
        {"inputAudioResourceId", inputAudioResourceId},
    };
    return Post(Kind::SubmitVideoTranslate, ApiCall("/mediaProcess/submitVideoTranslate", body).Token(token), 0,
                requestId);
}

bool U7VideoHttpCallAsync::getVideoTranslateProgress(const std::vector<int>& ids, const QString& token,
                                                     bool subtitleOnly, const QString& requestId)
{
    if (subtitleOnly && ids.empty())
        return false;
    const QJsonObject body = subtitleOnly ? QJsonObject{{"mediaProcessId", ids.front()}}
                                          : QJsonObject{{"mediaProcessIds", cloud::ToJsonArray(ids)}};
    return Post(subtitleOnly ? Kind::VideoSubtitleProgress : Kind::VideoTranslateProgress,
                ApiCall("/mediaProcess/getVideoTranslateInfo", body).Token(token), subtitleOnly ? ids.front() : 0,
                requestId);
}

bool U7VideoHttpCallAsync::updateVideoTranslate(int mediaProcessId, bool needDigitalHuman,
                                                const std::array<int, 4>& fileIds, int voiceTemplateId,
                                                const QString& token, const QString& requestId)
{
    const auto [video, cover, sourceSubtitle, targetSubtitle] = fileIds;
    const QJsonObject body{
        {"mediaProcessId", mediaProcessId},   {"needDigitalHuman", needDigitalHuman ? "1" : "0"},
        {"inputVideoMediaId", video},         {"inputVideoCoverId", cover},
        {"sourceSrtFileId", sourceSubtitle},  {"targetSrtFileId", targetSubtitle},
        {"voiceTemplateId", voiceTemplateId},
    };
    return Post(Kind::UpdateVideoTranslate, ApiCall("/mediaProcess/updateVideoTranslate", body).Token(token), 0,
                requestId);
}

bool U7VideoHttpCallAsync::getVideoTranslateList(int pageNumber, int pageCount, const QString& token)
{
    return Post(Kind::VideoTranslateList,
                ApiCall("/mediaProcess/getUserVideoTranslateList", PageRequest(pageNumber, pageCount)).Token(token));
}

bool U7VideoHttpCallAsync::submitImageErase(int inputResourceId, int inputCoverResourceId, const QString& token)
{
    const QJsonObject body{
        {"processType", "ImageErase"},
        {"inputResourceId", inputResourceId},
        {"inputCoverResourceId", inputCoverResourceId},
    };
    return Post(Kind::SubmitImageErase, ApiCall("/mediaProcess/submitMediaProcess", body).Token(token));
}

bool U7VideoHttpCallAsync::getMediaProcessInfo(int id, const QString& processType, const QString& token)
{
    return Post(processType == u"ImageErase" ? Kind::ImageEraseInfo : Kind::Unanswered,
                ApiCall("/mediaProcess/getMediaProcessInfo", {{"id", id}}).Token(token), id);
}

bool U7VideoHttpCallAsync::getUserMediaProcessList(const QString& token, const QString& processType, int pageNumber,
                                                   int pageCount, int isSubtitles)
{
    const Kind kind = processType == u"VideoErase"       ? Kind::VideoEraseList
                      : processType == u"FaceTransplant" ? Kind::FaceTransplantList
                                                         : Kind::Unanswered;
    const QJsonObject body =
        PageRequest(pageNumber, pageCount, {{"processType", processType}, {"isSubtitles", isSubtitles}});
    return Post(kind, ApiCall("/mediaProcess/getUserMediaProcessList", body).Token(token));
}

bool U7VideoHttpCallAsync::getUserAiGenerateList(const QString& generateMediaType, const QString& scopeName,
                                                 int pageNumber, int pageCount, const QString& token,
                                                 const QString& requestId)
{
    const QJsonObject body =
        PageRequest(pageNumber, pageCount, {{"generateMediaType", generateMediaType}, {"scopeName", scopeName}});
    return Post(scopeName == u"VideoFission" ? Kind::FissionGenerateList : Kind::Unanswered,
                ApiCall("/aiGenerate/getUserAiGenerateList", body).Token(token).CustomId(requestId));
}

bool U7VideoHttpCallAsync::submitVoiceTemplateRecord(const QString& templateCode, int resourceId, const QString& token,
                                                     const QString& templateName)
{
    QJsonObject body{{"templateCode", templateCode}, {"resourceId", resourceId}};
    if (!templateName.isEmpty())
        body.insert("templateName", templateName);
    return Post(Kind::VoiceTemplateRecord, ApiCall("/aiVoice/submitVoiceTemplateRecord", body).Token(token));
}
