// U7VideoApp: the cloud calls of the pages.

#include "shell/U7VideoApp.h"

#include "api/CloudRecords.h"
#include "api/U7VideoHttpCall.h"
#include "api/U7VideoHttpCallAsync.h"
#include "api/UploadTaskManager.h"
#include "foundation/GenerationTaskManager.h"
#include "transport/ReplyEnvelope.h"

#include <QThread>

namespace {

using Jobs = GenerationTaskManager;

QString StartJob(Jobs::GenerationType type, const QString& prompt)
{
    return Jobs::GetInstance()->StartTask(type, prompt);
}

Jobs::GenerationType JobTypeOf(const QString& generateType, bool fromPictures)
{
    if (generateType == u"TextToImage" || generateType == u"TextToImageAgent")
        return Jobs::TextToImage;
    return generateType == u"TextToVideo" && fromPictures ? Jobs::ImageToVideo : Jobs::TextToVideo;
}

} // namespace

void U7VideoApp::ConnectRelays()
{
    using Http = U7VideoHttpCall;
    using App = U7VideoApp;
    const auto relay = [this](auto from, auto to) { connect(m_http.get(), from, this, to); };
    relay(&Http::submitImageGenerateVideoFinished, &App::submitImageGenerateVideoFinished);
    relay(&Http::submitTextGenerateVideoFinished, &App::submitTextGenerateVideoFinished);
    relay(&Http::submitGenerateImageFinished, &App::submitGenerateImageFinished);
    relay(&Http::submitGenerateFissionImageFinished, &App::submitGenerateFissionImageFinished);
    relay(&Http::submitCreateVoiceTemplateFinished, &App::submitCreateVoiceTemplateFinished);
    relay(&Http::submitMediaProcessFinished, &App::submitMediaProcessFinished);
    relay(&Http::submitMediaProcessFaceTransplantFinished, &App::submitMediaProcessFaceTransplantFinished);
    relay(&Http::submitMediaProcessDigitalHumanSubmitGenerateFinished,
          &App::submitMediaProcessDigitalHumanSubmitFinished);
    relay(&Http::submitTransferFinished, &App::submitTransferFinished);
    relay(&Http::getStyleListFinished, &App::getStyleListFinished);
    relay(&Http::submitSunoAPIFinished, &App::submitSunoAPIFinished);
    relay(&Http::submitAudioToStrFinished, &App::submitAudioToStrFinished);
    relay(&Http::submitFeedbackFinished, &App::submitFeedbackFinished);
    relay(&Http::eraseWaterMarkerTask, &App::eraseWaterMarkerStart);
}

QString U7VideoApp::TextToVideoSubmitGenerate(const QString& token, int count, const QString& prompt,
                                              const QString& generateType, const QString& modelName,
                                              const QString& time, const QString& startImage, const QString& endImage,
                                              const QString& ratio, const QString& quality, const QString& style,
                                              const QString& frameMode, const QList<int>& imageResourceIds,
                                              bool* loginRefused)
{
    const bool fromPictures =
        startImage != u"NoImage" || (frameMode == u"ReferenceFrame" && !imageResourceIds.isEmpty());
    const Jobs::GenerationType type = JobTypeOf(generateType, fromPictures);
    QString job = StartJob(type, prompt);
    const QByteArray reply =
        m_http->textToVideoSubmitGenerate(token, count, prompt, generateType, modelName, time, ratio, quality, style,
                                          startImage, endImage, job, frameMode, imageResourceIds);
    // A refused login is answered by the login alone, so nothing else would ever close the job.
    const auto envelope = cloud::ReplyEnvelope::Parse(reply);
    const bool refused = envelope && cloud::IsLoginExpired(envelope->code);
    if (refused)
        Jobs::GetInstance()->SetTaskStatus(type, {}, Jobs::SubmitFailed, job);
    if (loginRefused)
        *loginRefused = refused;
    return job;
}

QString U7VideoApp::TextToImageAgentSubmitGenerate(const QString& token, int count, const QString& prompt,
                                                   const QString& resolution, const QStringList& imageResourceIds,
                                                   const QString& ratio, const QString& quality)
{
    QString job = StartJob(Jobs::TextToImage, prompt);
    m_http->textToImageAgentSubmitGenerate(token, count, prompt, ratio, quality, resolution, imageResourceIds, job);
    return job;
}

QString U7VideoApp::imageToVideoAgentSubmitGenerate(const QString& token, const QString& prompt, const QString& ratio,
                                                    const QString& quality, const QString& modelName,
                                                    const QString& refResourceType, const QStringList& imageResources)
{
    QString job = StartJob(Jobs::ImageToVideo, prompt);
    const QByteArray reply = m_http->imageToVideoAgentSubmitGenerate(token, prompt, ratio, quality, modelName,
                                                                     refResourceType, imageResources, job);
    // A refused login is answered by the login alone, so nothing else would ever close the job.
    if (const auto envelope = cloud::ReplyEnvelope::Parse(reply); envelope && cloud::IsLoginExpired(envelope->code))
        Jobs::GetInstance()->SetTaskStatus(Jobs::ImageToVideo, {}, Jobs::SubmitFailed, job);
    return job;
}

void U7VideoApp::submitMediaProcessDigitalHumanSubmitGenerate(const QString& mediaType, int mediaResourceId,
                                                              int mediaCoverResourceId, int faceResourceId,
                                                              int voiceTemplateId, const QString& content,
                                                              const QString& prompt, const QString& token)
{
    m_http->submitMediaProcessDigitalHumanSubmitGenerate(mediaType, mediaResourceId, mediaCoverResourceId,
                                                         faceResourceId, voiceTemplateId, content, prompt, token,
                                                         StartJob(Jobs::DigitalHuman, content));
}

void U7VideoApp::submitSunoAPI(const QString& token, int count, const QString& prompt, const QString& lyrics,
                               bool custom, bool backgroundMusic, const QString& style)
{
    const QString job = StartJob(Jobs::Music, prompt);
    const QByteArray reply = m_http->submitSunoAPI(token, count, prompt, lyrics, custom, backgroundMusic, style, job);
    // A refused login is answered by the login alone, so nothing else would ever close the job.
    if (const auto envelope = cloud::ReplyEnvelope::Parse(reply); envelope && cloud::IsLoginExpired(envelope->code))
        Jobs::GetInstance()->SetTaskStatus(Jobs::Music, {}, Jobs::SubmitFailed, job);
}

void U7VideoApp::submitMediaProcess(const QString& processType, int inputResourceId, int inputCoverResourceId,
                                    const QString& targetScale, const QString& token)
{
    m_http->submitMediaProcessScale(processType, inputResourceId, inputCoverResourceId, targetScale, token);
}

void U7VideoApp::submitMediaProcessFaceTransplant(const QString& processType, const QString& inputMediaType,
                                                  int inputMediaId, int inputCoverId, int faceImageId,
                                                  const QString& token)
{
    m_http->submitMediaProcessFaceTransplant(processType, inputMediaType, inputMediaId, inputCoverId, faceImageId,
                                             token);
}

QByteArray U7VideoApp::submitEraseTask(const QString& token, const QString& input, qint64 startMs, qint64 endMs,
                                       const QList<int>& box, const QList<int>& frameSize, int isSubtitles)
{
    return submitWaterMarkTask(token, input, input, startMs, endMs, box, frameSize, isSubtitles);
}

QByteArray U7VideoApp::submitWaterMarkTask(const QString& token, const QString& input, const QString& cover,
                                           qint64 startMs, qint64 endMs, const QList<int>& box,
                                           const QList<int>& frameSize, int isSubtitles)
{
    return m_http->submitEraseTask(token, input, cover, startMs, endMs, box, frameSize, isSubtitles);
}

void U7VideoApp::submitTransferTask(const QString& videoUrl, qint64 start, qint64 end, const QString& style,
                                    bool preview)
{
    m_http->submitTransferTask(videoUrl, start, end, style, preview);
}

QByteArray U7VideoApp::getTransferTaskStatus(const QString& taskId)
{
    return m_http->getTransferTaskStatus(taskId);
}

QByteArray U7VideoApp::getTransferResult(const QString& taskId)
{
    return m_http->getTransferResult(taskId);
}

void U7VideoApp::getStyleList()
{
    m_http->getStyleList();
}

QByteArray U7VideoApp::getMediaProcessInfo(int id, const QString& token)
{
    return m_http->getMediaProcessInfo(id, token);
}

void U7VideoApp::submitTitleGenerate(const QString& prompt)
{
    U7VideoHttpCallAsync::getInstance()->submitTitleGenerate(prompt);
}

QStringList U7VideoApp::Translate(const QStringList& texts, const QString& from, const QString& to)
{
    return TranslationResult::FromReply(m_http->Translate(texts, from, to)).results;
}

void U7VideoApp::submitFeedback(const QString& token, const QString& content, const QString& contact,
                                const QString& version, const QString& sessionId)
{
    m_http->submitFeedback(token, content, contact, version, sessionId);
}

bool U7VideoApp::AudioToStr(const QString& audioFile, int trackIndex, int clipIndex, const QString& from,
                            const QString& to)
{
    return m_http->AudioToStr(audioFile, GetUserTokenWithTryLogin(), trackIndex, clipIndex, from, to);
}

QByteArray U7VideoApp::GetSrtResult(const QString& taskId, int trackIndex, int clipIndex)
{
    return m_http->GetSrtResult(taskId, GetUserTokenWithTryLogin(), trackIndex, clipIndex);
}

QByteArray U7VideoApp::GetSrtResults(const QStringList& taskIds)
{
    return m_http->GetSrtResults(taskIds, GetUserTokenWithTryLogin());
}

void U7VideoApp::createVoiceTemplate()
{
    if (const QString token = GetUserTokenWithTryLogin(); !token.isEmpty())
        m_http->createVoiceTemplate(token);
}

QByteArray U7VideoApp::fetchAiMaterialType(const QString& token, const QString& mediaType, int page, int pageSize)
{
    return m_http->TextToGetUserGenerateList(token, mediaType, page, pageSize);
}

QByteArray U7VideoApp::getUserGenerateListV2(const QString& token, const QString& mediaType, int page, int pageSize)
{
    return m_http->getUserGenerateListV2(token, mediaType, page, pageSize);
}

QByteArray U7VideoApp::fetchDigitalManType(const QString& token, int page, int pageSize)
{
    return m_http->getUserGenerateList(token, page, pageSize);
}

QByteArray U7VideoApp::fetchDigitalManStatus(const QString& token, const std::set<int>& ids)
{
    return m_http->fetchDigitalManStatus(token, ids);
}

QByteArray U7VideoApp::getDigitalHumanPreset(int page, int pageSize)
{
    return m_http->getDigitalHumanPreset(page, pageSize);
}

QByteArray U7VideoApp::fetchMediaProcessType(const QString& token, const QString& processType, int page, int pageSize,
                                             int isSubtitles)
{
    return m_http->getUserMediaProcessList(token, processType, page, pageSize, isSubtitles);
}

QByteArray U7VideoApp::getAIVoiceGenerateListV2(const QString& token, int page, int pageSize)
{
    return m_http->getAIVoiceGenerateListV2(token, page, pageSize);
}

QByteArray U7VideoApp::getDeleteAiGenerate(const QString& generateCode, const QString& token,
                                           cloud::ReplyEnvelope* ended)
{
    return m_http->RequestDeleteAiGenerate(token, generateCode, ended);
}

QByteArray U7VideoApp::getDeleteDigitalHuman(const QString& generateCode, const QString& token,
                                             cloud::ReplyEnvelope* ended)
{
    return m_http->RequestDeleteDigitalHuman(token, generateCode, ended);
}

QByteArray U7VideoApp::getDeleteMediaProcess(int id, const QString& token, cloud::ReplyEnvelope* ended)
{
    return m_http->RequestDeleteMediaProcess(token, id, ended);
}

QByteArray U7VideoApp::getDeleteVoiceGenerate(int id, const QString& token, cloud::ReplyEnvelope* ended)
{
    return m_http->RequestDeleteVoiceGenerate(token, id, ended);
}

QByteArray U7VideoApp::getThumbImage(const QString& url)
{
    return m_http->getThumbImage(url);
}

QByteArray U7VideoApp::checkResourceIdValid(int resourceId)
{
    return m_http->checkResourceIdValid(resourceId);
}

QByteArray U7VideoApp::GetUploadParam(const QString& path, const QString& name, qint64 size, const QString& mimeType,
                                      const QString& md5)
{
    return m_http->GetUploadParam(path, name, size, mimeType, md5);
}

bool U7VideoApp::uploadFile(const QString& path, const QByteArray& uploadParams, const QString& mimeType,
                            const QByteArray& data)
{
    return m_http->UploadFile(path, uploadParams, mimeType, data);
}

QString U7VideoApp::uploadFile_v2(const QString& path)
{
    return UploadTaskManager::getInstance()->addTask(path);
}

bool U7VideoApp::downloadFile(const QUrl& url, const QString& target)
{
    return m_http->downloadImage(url, target);
}

RegisterActivity U7VideoApp::GetRegisterActivity()
{
    const RegisterActivityInfo info = RegisterActivityInfo::FromReply(m_http->GetRegisterActivity(GetVersion()));
    return {info.hasActivity, info.fullBannerUrl, info.leftBannerUrl, info.fullButtonText};
}

void U7VideoApp::QueryRegisterActivity(QObject* context, std::function<void(const RegisterActivity&)> done)
{
    if (m_activityQuery && m_activityQuery->isRunning())
        return;
    if (m_activityQuery)
        m_activityQuery->wait();
    const auto activity = std::make_shared<RegisterActivity>();
    m_activityQuery.reset(QThread::create([this, activity] { *activity = GetRegisterActivity(); }));
    connect(m_activityQuery.get(), &QThread::finished, context,
            [activity, done = std::move(done)] { done(*activity); });
    m_activityQuery->start();
}
