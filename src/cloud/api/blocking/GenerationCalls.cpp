// AI pictures, videos and music.
#include "api/U7VideoHttpCall.h"
#include "transport/ReplyEnvelope.h"

#include "api/ApiCall.h"

#include <QDebug>

using cloud::ApiCall;
using cloud::ToJsonArray;

namespace {

constexpr char kTextToImage[] = "TextToImage";
constexpr char kTextToImageAgent[] = "TextToImageAgent";
constexpr char kNoImage[] = "NoImage";

QJsonObject Generation(const QString& generateType, const QString& userPrompt, const QJsonObject& params)
{
    return {{"generateType", generateType}, {"userPrompt", userPrompt}, {"params", params}};
}

QJsonObject Generation(const QString& generateType, const QString& userPrompt, const QJsonObject& params, int count)
{
    QJsonObject body = Generation(generateType, userPrompt, params);
    body.insert("generateCount", count);
    return body;
}

ApiCall Submit(const QJsonObject& body, const QString& token, const QString& customId)
{
    return ApiCall("/aiGenerate/submitAiGenerate", body).Token(token).CustomId(customId);
}

/// A video is guided either by reference pictures, or by its first frame and perhaps its last.
void AddGuidingFrames(QJsonObject& params, const QString& frameMode, const QString& startImage, const QString& endImage,
                      const QList<int>& refImageIds)
{
    if (!frameMode.isEmpty())
        params.insert("frameMode", frameMode);
    if (frameMode == u"ReferenceFrame") {
        params.insert("refImageResourceIds", ToJsonArray(refImageIds));
    } else if (startImage != kNoImage) {
        params.insert("startImageResourceId", startImage);
        if (endImage != kNoImage)
            params.insert("endImageResourceId", endImage);
    }
}

HttpCallEnum InfoTagOf(U7VideoHttpCall::MediaType type)
{
    using enum U7VideoHttpCall::MediaType;
    switch (type) {
    case Audio: return HttpCallEnum::MusicInfo;
    case Decal: return HttpCallEnum::DecalInfo;
    case TextToVideo: return HttpCallEnum::TextToVideoInfo;
    case ImageToVideo: return HttpCallEnum::ImageToVideoInfo;
    case VideoFission: return HttpCallEnum::FissionInfo;
    }
    return HttpCallEnum::Untagged;
}

} // namespace

QByteArray U7VideoHttpCall::textToVideoSubmitGenerate(const QString& token, int generateCount,
                                                      const QString& userPrompt, const QString& generateType,
                                                      const QString& modelName, const QString& time,
                                                      const QString& ratio, const QString& quality,
                                                      const QString& style, const QString& startImage,
                                                      const QString& endImage, const QString& customId,
                                                      const QString& frameMode, const QList<int>& refImageIds)
{
    HttpCallEnum tag = HttpCallEnum::SubmitImage;
    QJsonObject params;
    if (generateType == kTextToImage) {
        params = {{"ratio", ratio}, {"quality", quality}, {"style", style}, {"modelName", modelName}};
        if (!refImageIds.isEmpty())
            params.insert("imageResourceIds", ToJsonArray(refImageIds));
    } else if (generateType == kTextToImageAgent) {
        params = {{"ratio", ratio}, {"quality", quality}, {"imageResourceIds", startImage}};
    } else {
        tag = HttpCallEnum::SubmitVideo;
        params = {{"modelName", modelName}, {"ratio", ratio}, {"time", time}};
        AddGuidingFrames(params, frameMode, startImage, endImage, refImageIds);
    }
    return Post(tag, Submit(Generation(generateType, userPrompt, params, generateCount), token, customId));
}

QByteArray U7VideoHttpCall::textToImageAgentSubmitGenerate(const QString& token, int generateCount,
                                                           const QString& userPrompt, const QString& ratio,
                                                           const QString& quality, const QString& resolution,
                                                           const QStringList& imageResourceIds, const QString& customId)
{
    const QJsonObject params{
        {"ratio", ratio},
        {"quality", quality},
        {"resolution", resolution},
        {"imageResourceIds", ToJsonArray(imageResourceIds)},
    };
    return Post(HttpCallEnum::SubmitImage,
                Submit(Generation(kTextToImageAgent, userPrompt, params, generateCount), token, customId));
}

QByteArray U7VideoHttpCall::imageToVideoAgentSubmitGenerate(const QString& token, const QString& userPrompt,
                                                            const QString& ratio, const QString& quality,
                                                            const QString& modelName, const QString& refResourceType,
                                                            const QStringList& imageResources, const QString& customId)
{
    const QJsonObject params{
        {"ratio", ratio},
        {"quality", quality},
        {"modelName", modelName},
        {"refResourceType", refResourceType},
        {"imageResources", ToJsonArray(imageResources)},
    };
    QJsonObject body = Generation("TextToVideoAgent", userPrompt, params);
    if (modelName == u"NewKling")
        body.insert("scopeName", "VideoFission");
    return Post(HttpCallEnum::SubmitFission, Submit(body, token, customId));
}

QByteArray U7VideoHttpCall::submitSunoAPI(const QString& token, int generateCount, const QString& userPrompt,
                                          const QString& lyrics, bool isCustom, bool isBgm, const QString& style,
                                          const QString& customId)
{
    const QJsonObject params{{"style", style}, {"is_custom", isCustom}, {"lyrics", lyrics}, {"is_bgm", isBgm}};
    const QJsonObject body = Generation("TextToMusic", userPrompt, params, generateCount);
    qDebug() << "SunoAPI payload:" << body;
    return Post(HttpCallEnum::SubmitMusic, Submit(body, token, customId).Header("accept", "application/json"));
}

void U7VideoHttpCall::getUserAiGenerateInfo(const QString& token, MediaType type, const QStringList& generateCodes,
                                            cloud::ReplyEnvelope* ended)
{
    qDebug() << "即将获取用户AI生成详情" << generateCodes;
    Post(InfoTagOf(type),
         ApiCall("/aiGenerate/getUserAiGenerateInfo", {{"generateCodes", ToJsonArray(generateCodes)}}).Token(token),
         ended);
}

QByteArray U7VideoHttpCall::getUserGenerateListV2(const QString& token, const QString& generateMediaType,
                                                  int pageNumber, int pageCount)
{
    const QJsonObject body = cloud::PageRequest(pageNumber, pageCount, {{"generateMediaType", generateMediaType}});
    return Post(HttpCallEnum::GenerateList, ApiCall("/aiGenerate/getUserAiGenerateList", body).Token(token));
}

QByteArray U7VideoHttpCall::TextToGetUserGenerateList(const QString& token, const QString& generateMediaType,
                                                      int pageNumber, int pageCount)
{
    return getUserGenerateListV2(token, generateMediaType, pageNumber, pageCount);
}

QByteArray U7VideoHttpCall::RequestDeleteAiGenerate(const QString& token, const QString& generateCode,
                                                    cloud::ReplyEnvelope* ended)
{
    return Post(HttpCallEnum::DeleteAiGenerate,
                ApiCall("/aiGenerate/deleteAiGenerate", {{"generateCode", generateCode}}).TokenIfAny(token), ended);
}
