// Digital humans, face swaps, upscaling and erasing.
#include "api/U7VideoHttpCall.h"
#include "transport/ReplyEnvelope.h"

#include "api/ApiCall.h"

#include <QDebug>

using cloud::ApiCall;
using cloud::PageRequest;
using cloud::ToJsonArray;

namespace {

constexpr char kSubmitPath[] = "/mediaProcess/submitMediaProcess";

const ApiCall& Logged(const ApiCall& call)
{
    qDebug() << "dataObj:" << call.body;
    return call;
}

ApiCall FaceTransplantCall(const QString& processType, const QString& inputMediaType, int inputMediaResourceId,
                           int inputMediaCoverResourceId, int faceImageResourceId, const QString& token)
{
    const QJsonObject body{
        {"processType", processType},
        {"inputMediaType", inputMediaType},
        {"inputMediaResourceId", inputMediaResourceId},
        {"inputMediaCoverResourceId", inputMediaCoverResourceId},
        {"faceImageResourceId", faceImageResourceId},
    };
    return ApiCall(kSubmitPath, body).Token(token);
}

} // namespace

void U7VideoHttpCall::submitMediaProcessDigitalHumanSubmitGenerate(const QString& mediaType, int mediaResourceId,
                                                                   int mediaCoverResourceId, int faceResourceId,
                                                                   int voiceTemplateId, const QString& content,
                                                                   const QString& prompt, const QString& token,
                                                                   const QString& customId)
{
    constexpr int kKeepOwnFace = -1;
    const QJsonObject body{
        {"mediaType", mediaType},
        {"mediaResourceId", mediaResourceId},
        {"mediaCoverResourceId", mediaCoverResourceId},
        {"faceResourceId", faceResourceId == 0 ? kKeepOwnFace : faceResourceId},
        {"voiceTemplateId", voiceTemplateId},
        {"content", content},
        {"prompt", prompt},
    };
    PostQueued(HttpCallEnum::SubmitDigitalHuman,
               Logged(ApiCall("/digitalHuman/submitGenerate", body).Token(token).CustomId(customId)));
}

QByteArray U7VideoHttpCall::fetchDigitalManStatus(const QString& token, const std::set<int>& ids)
{
    return Post(HttpCallEnum::DigitalHumanStatus,
                ApiCall("/digitalHuman/getGenerateInfo", {{"ids", ToJsonArray(ids)}}).Token(token));
}

QByteArray U7VideoHttpCall::getDigitalHumanPreset(int pageNumber, int pageCount)
{
    return Post(HttpCallEnum::DigitalHumanPreset,
                ApiCall("/digitalHuman/getTemplateList", PageRequest(pageNumber, pageCount)));
}

QByteArray U7VideoHttpCall::getUserGenerateList(const QString& token, int pageNumber, int pageCount)
{
    return Post(HttpCallEnum::GenerateList,
                ApiCall("/digitalHuman/getUserGenerateList", PageRequest(pageNumber, pageCount)).Token(token));
}

QByteArray U7VideoHttpCall::RequestDeleteDigitalHuman(const QString& token, const QString& generateCode,
                                                      cloud::ReplyEnvelope* ended)
{
    const QJsonObject body{{"generateCode", generateCode}};
    return Post(HttpCallEnum::DeleteDigitalHuman,
                ApiCall("/digitalHuman/deleteDigitalHumanGenerate", body).TokenIfAny(token), ended);
}

void U7VideoHttpCall::submitMediaProcessFaceTransplant(const QString& processType, const QString& inputMediaType,
                                                       int inputMediaResourceId, int inputMediaCoverResourceId,
                                                       int faceImageResourceId, const QString& token)
{
    PostQueued(HttpCallEnum::SubmitFaceTransplant,
               Logged(FaceTransplantCall(processType, inputMediaType, inputMediaResourceId, inputMediaCoverResourceId,
                                         faceImageResourceId, token)));
}

void U7VideoHttpCall::WaitForFaceTransplant(const QString& processType, const QString& inputMediaType,
                                            int inputMediaResourceId, int inputMediaCoverResourceId,
                                            int faceImageResourceId, const QString& token, cloud::ReplyEnvelope& ended)
{
    Post(HttpCallEnum::SubmitFaceTransplant,
         Logged(FaceTransplantCall(processType, inputMediaType, inputMediaResourceId, inputMediaCoverResourceId,
                                   faceImageResourceId, token)),
         &ended);
}

void U7VideoHttpCall::submitMediaProcessScale(const QString& processType, int inputResourceId, int inputCoverResourceId,
                                              const QString& targetScale, const QString& token)
{
    const QJsonObject body{
        {"processType", processType},
        {"inputResourceId", inputResourceId},
        {"inputCoverResourceId", inputCoverResourceId},
        {"targetScale", targetScale},
    };
    PostQueued(HttpCallEnum::SubmitScale, Logged(ApiCall(kSubmitPath, body).Token(token)));
}

QByteArray U7VideoHttpCall::submitEraseTask(const QString& token, const QString& input, const QString& inputCover,
                                            qint64 startTime, qint64 endTime, const QList<int>& boxPosition,
                                            const QList<int>& widgetSize, int isSubtitles)
{
    QJsonObject body{
        {"processType", "VideoErase"}, {"boxPosition", ToJsonArray(boxPosition)}, {"startTime", startTime},
        {"endTime", endTime},          {"widgetSize", ToJsonArray(widgetSize)},   {"isSubtitles", isSubtitles},
    };
    if (input.startsWith(u"http")) {
        body.insert("inputResourceId", input);
    } else {
        body.insert("inputResourceId", input.toInt());
        body.insert("inputCoverResourceId", inputCover.toInt());
    }
    const auto tag = isSubtitles == 1 ? HttpCallEnum::SubmitSubtitleErase : HttpCallEnum::SubmitWatermarkErase;
    return Post(tag, ApiCall(kSubmitPath, body).Token(token));
}

QByteArray U7VideoHttpCall::getMediaProcessInfo(int id, const QString& token)
{
    return Post(HttpCallEnum::MediaProcessInfo,
                Logged(ApiCall("/mediaProcess/getMediaProcessInfo", {{"id", id}}).Token(token)));
}

QByteArray U7VideoHttpCall::getUserMediaProcessList(const QString& token, const QString& processType, int pageNumber,
                                                    int pageCount, int isSubtitles)
{
    const QJsonObject body =
        PageRequest(pageNumber, pageCount, {{"processType", processType}, {"isSubtitles", isSubtitles}});
    return Post(HttpCallEnum::MediaProcessList, ApiCall("/mediaProcess/getUserMediaProcessList", body).Token(token));
}

QByteArray U7VideoHttpCall::RequestDeleteMediaProcess(const QString& token, int id, cloud::ReplyEnvelope* ended)
{
    return Post(HttpCallEnum::DeleteMediaProcess,
                ApiCall("/mediaProcess/deleteMediaProcess", {{"id", id}}).TokenIfAny(token), ended);
}
