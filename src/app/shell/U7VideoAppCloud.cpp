// U7VideoApp: the cloud calls of the pages.

#include "shell/U7VideoApp.h"

#include "api/AccountClient.h"
#include "api/CloudRecords.h"
#include "api/FileClient.h"
#include "api/GenerationClient.h"
#include "api/MediaProcessClient.h"
#include "api/U7VideoHttpCall.h"
#include "api/UploadTaskManager.h"
#include "api/VoiceClient.h"
#include "kit/GenerationTaskManager.h"
#include "shell/U7VoiceActing.h"

#include <QThread>

namespace {

using Jobs = GenerationTaskManager;

// Passes the pages' requests to the cloud client and relays the client's answers as signals of the
// application object. A generation first gets a job from GenerationTaskManager, and the job's id
// goes out with the request so that the answering signal can name it. Some calls use m_http
// directly, others a typed client built around it for that one call. ConnectRelays has to run
// before the first answer, or that answer reaches no page. The promotion query alone keeps state
// here: a thread and a list of waiters, both handled on the GUI thread.
QString StartJob(Jobs::GenerationType type, const QString& prompt)
{
    return Jobs::GetInstance()->StartTask(type, prompt);
}

// The kind under which a job is filed. "TextToVideo" gives ImageToVideo with pictures and
// TextToVideo without; a generateType that is none of the three names tested here also ends as
// TextToVideo, whatever fromPictures says.
Jobs::GenerationType JobTypeOf(const QString& generateType, bool fromPictures)
{
    // Tested first, so an image job stays an image job even when it is given reference pictures.
    if (generateType == u"TextToImage" || generateType == u"TextToImageAgent")
        return Jobs::TextToImage;
    return generateType == u"TextToVideo" && fromPictures ? Jobs::ImageToVideo : Jobs::TextToVideo;
}

} // namespace

// Runs once, from Initialize: a second run would connect each pair again, and the pages would hear
// each answer twice.
void U7VideoApp::ConnectRelays()
{
    using Http = U7VideoHttpCall;
    using App = U7VideoApp;
    // Connects signal to signal, with no slot between. The generic parameters let one lambda serve
    // signals of different signatures, and connect still checks at compile time that the arguments
    // fit.
    const auto relay = [this](auto from, auto to) { connect(m_http.get(), from, this, to); };
    relay(&Http::submitImageGenerateVideoFinished, &App::submitImageGenerateVideoFinished);
    relay(&Http::submitTextGenerateVideoFinished, &App::submitTextGenerateVideoFinished);
    relay(&Http::submitGenerateImageFinished, &App::submitGenerateImageFinished);
    relay(&Http::submitGenerateFissionImageFinished, &App::submitGenerateFissionImageFinished);
    relay(&Http::submitCreateVoiceTemplateFinished, &App::submitCreateVoiceTemplateFinished);
    relay(&Http::submitMediaProcessFinished, &App::submitMediaProcessFinished);
    relay(&Http::submitMediaProcessFaceTransplantFinished, &App::submitMediaProcessFaceTransplantFinished);
    // The two names differ here, as they do for eraseWaterMarkerTask below, so a search for one
    // name does not find the other end.
    relay(&Http::submitMediaProcessDigitalHumanSubmitGenerateFinished,
          &App::submitMediaProcessDigitalHumanSubmitFinished);
    relay(&Http::submitTransferFinished, &App::submitTransferFinished);
    relay(&Http::getStyleListFinished, &App::getStyleListFinished);
    relay(&Http::submitSunoAPIFinished, &App::submitSunoAPIFinished);
    relay(&Http::submitAudioToStrFinished, &App::submitAudioToStrFinished);
    relay(&Http::submitFeedbackFinished, &App::submitFeedbackFinished);
    relay(&Http::eraseWaterMarkerTask, &App::eraseWaterMarkerStart);
}

// Also serves image generations, as generateType decides. The job is registered before the
// request, because its id is part of the request, and the id is returned even when the login was
// refused.
QString U7VideoApp::TextToVideoSubmitGenerate(const QString& token, int count, const QString& prompt,
                                              const QString& generateType, const QString& modelName,
                                              const QString& time, const QString& startImage, const QString& endImage,
                                              const QString& ratio, const QString& quality, const QString& style,
                                              const QString& frameMode, const QList<int>& imageResourceIds,
                                              bool* loginRefused)
{
    // Only the literal "NoImage" means that there is no start image; an empty text counts as a
    // picture. With "NoImage", "ReferenceFrame" and the ids {7} this is true; with an empty id
    // list it is false. endImage has no say.
    const bool fromPictures =
        startImage != u"NoImage" || (frameMode == u"ReferenceFrame" && !imageResourceIds.isEmpty());
    const Jobs::GenerationType type = JobTypeOf(generateType, fromPictures);
    QString job = StartJob(type, prompt);
    const cloud::CallOutcome outcome =
        Generations().SubmitGeneration(token, count, prompt, generateType, modelName, time, ratio, quality, style,
                                       startImage, endImage, job, frameMode, imageResourceIds);
    // A refused login is answered by the login alone, so nothing else would ever close the job.
    const bool refused = outcome.LoginExpired();
    // The type must be the one the job was started with, which is why it is worked out once and
    // kept.
    if (refused)
        Jobs::GetInstance()->SetTaskStatus(type, {}, Jobs::SubmitFailed, job);
    // Written on both outcomes, so the caller's variable needs no starting value.
    if (loginRefused)
        *loginRefused = refused;
    return job;
}

// The job is filed as TextToImage even when imageResourceIds names pictures to work from.
QString U7VideoApp::TextToImageAgentSubmitGenerate(const QString& token, int count, const QString& prompt,
                                                   const QString& resolution, const QStringList& imageResourceIds,
                                                   const QString& ratio, const QString& quality)
{
    QString job = StartJob(Jobs::TextToImage, prompt);
    Generations().SubmitAgentImages(token, count, prompt, ratio, quality, resolution, imageResourceIds, job);
    return job;
}

// Filed as ImageToVideo whatever refResourceType says, and closed under that same type when the
// login is refused.
QString U7VideoApp::imageToVideoAgentSubmitGenerate(const QString& token, const QString& prompt, const QString& ratio,
                                                    const QString& quality, const QString& modelName,
                                                    const QString& refResourceType, const QStringList& imageResources)
{
    QString job = StartJob(Jobs::ImageToVideo, prompt);
    const cloud::CallOutcome outcome =
        Generations().SubmitAgentVideo(token, prompt, ratio, quality, modelName, refResourceType, imageResources, job);
    // A refused login is answered by the login alone, so nothing else would ever close the job.
    if (outcome.LoginExpired())
        Jobs::GetInstance()->SetTaskStatus(Jobs::ImageToVideo, {}, Jobs::SubmitFailed, job);
    return job;
}

// Returns nothing, so the caller learns the job's id only from the answering signal. The job is
// labelled with `content`, not with `prompt`.
void U7VideoApp::submitMediaProcessDigitalHumanSubmitGenerate(const QString& mediaType, int mediaResourceId,
                                                              int mediaCoverResourceId, int faceResourceId,
                                                              int voiceTemplateId, const QString& content,
                                                              const QString& prompt, const QString& token)
{
    m_http->submitMediaProcessDigitalHumanSubmitGenerate(mediaType, mediaResourceId, mediaCoverResourceId,
                                                         faceResourceId, voiceTemplateId, content, prompt, token,
                                                         StartJob(Jobs::DigitalHuman, content));
}

// Like the other generations, but the id is not returned: a page meets it first in
// submitSunoAPIFinished. The job carries the prompt as its label, even when lyrics are given.
void U7VideoApp::submitSunoAPI(const QString& token, int count, const QString& prompt, const QString& lyrics,
                               bool custom, bool backgroundMusic, const QString& style)
{
    const QString job = StartJob(Jobs::Music, prompt);
    const cloud::CallOutcome outcome =
        Generations().SubmitMusic(token, count, prompt, lyrics, custom, backgroundMusic, style, job);
    // A refused login is answered by the login alone, so nothing else would ever close the job.
    if (outcome.LoginExpired())
        Jobs::GetInstance()->SetTaskStatus(Jobs::Music, {}, Jobs::SubmitFailed, job);
}

// Made anew at each call around the application's one U7VideoHttpCall, so it must not be used
// after this object is gone. The method can be const because that covers the pointer, not the
// client behind it; the four below work alike.
cloud::GenerationClient U7VideoApp::Generations() const
{
    return cloud::GenerationClient(*m_http);
}

cloud::MediaProcessClient U7VideoApp::MediaProcessing() const
{
    return cloud::MediaProcessClient(*m_http);
}

cloud::VoiceClient U7VideoApp::Voices() const
{
    return cloud::VoiceClient(*m_http);
}

cloud::FileClient U7VideoApp::Files() const
{
    return cloud::FileClient(*m_http);
}

cloud::AccountClient U7VideoApp::Accounts() const
{
    return cloud::AccountClient(*m_http);
}

// Starts no job in GenerationTaskManager, unlike the generations above.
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

void U7VideoApp::submitTransferTask(const QString& videoUrl, qint64 start, qint64 end, const QString& style,
                                    bool preview)
{
    m_http->submitTransferTask(videoUrl, start, end, style, preview);
}

void U7VideoApp::getStyleList()
{
    m_http->getStyleList();
}

// Parses the reply as soon as the call returns it, so the calling thread is held until then. The
// number of results is not compared with the number of texts; a caller that pairs them by index
// has to do so.
QStringList U7VideoApp::Translate(const QStringList& texts, const QString& from, const QString& to)
{
    return TranslationResult::FromReply(m_http->Translate(texts, from, to)).results;
}

void U7VideoApp::submitFeedback(const QString& token, const QString& content, const QString& contact,
                                const QString& version, const QString& sessionId)
{
    m_http->submitFeedback(token, content, contact, version, sessionId);
}

// May run the login dialog and return only after it closes, so it belongs on the GUI thread; a
// worker uses the overload that takes a token.
bool U7VideoApp::AudioToStr(const QString& audioFile, int trackIndex, int clipIndex, const QString& from,
                            const QString& to)
{
    return AudioToStr(GetUserTokenWithTryLogin(), audioFile, trackIndex, clipIndex, from, to);
}

// The client takes the file before the token, the reverse of this signature. Both are QString, so
// a mix-up would still compile; the two calls below swap their arguments too.
bool U7VideoApp::AudioToStr(const QString& token, const QString& audioFile, int trackIndex, int clipIndex,
                            const QString& from, const QString& to)
{
    return m_http->AudioToStr(audioFile, token, trackIndex, clipIndex, from, to);
}

SrtResultInfo U7VideoApp::SubtitleResult(const QString& token, const QString& taskId)
{
    return SrtResultInfo::FromReply(m_http->GetSrtResult(taskId, token));
}

// Asks for all the ids in one request, where SubtitleResult makes one request for each id.
SrtResultBatch U7VideoApp::SubtitleResults(const QString& token, const QStringList& taskIds)
{
    return SrtResultBatch::FromReply(m_http->GetSrtResults(taskIds, token));
}

// Does nothing when the user declines the login, as the token is then empty.
void U7VideoApp::createVoiceTemplate()
{
    // The login is offered here, on the GUI thread; the request waits on the voices' worker.
    if (const QString token = GetUserTokenWithTryLogin(); !token.isEmpty())
        U7VoiceActing::GetU7VoiceActing()->CreateVoiceTemplate(token);
}

QString U7VideoApp::uploadFile_v2(const QString& path)
{
    return UploadTaskManager::getInstance()->addTask(path);
}

// downloadImage fetches videos too; the kind passed to it marks this one as a result video.
bool U7VideoApp::downloadFile(const QUrl& url, const QString& folder, std::function<void(const QString&)> failed)
{
    return m_http->downloadImage(url, folder, DownloadKind::ResultVideo, std::move(failed));
}

// Waits for the service, so the GUI thread goes through QueryRegisterActivity instead.
RegisterActivity U7VideoApp::GetRegisterActivity()
{
    const RegisterActivityInfo info = RegisterActivityInfo::FromReply(m_http->GetRegisterActivity(GetVersion()));
    // Filled by position: the order must match the members of RegisterActivity, three of which are
    // QString and could be swapped unnoticed.
    return {info.hasActivity, info.fullBannerUrl, info.leftBannerUrl, info.fullButtonText};
}

// A list of waiters that is not empty doubles as the sign that a query is under way. If two
// callers ask in turn, the first starts the thread and the second only joins the list: one
// request, two answers. No lock guards the list, hence the rule to call this on the GUI thread.
void U7VideoApp::QueryRegisterActivity(QObject* context, std::function<void(const RegisterActivity&)> done)
{
    // Read before the caller is added, since afterwards the list is never empty.
    const bool underWay = !m_activityWaiters.empty();
    m_activityWaiters.emplace_back(context, std::move(done));
    if (underWay)
        return;
    // The last query has delivered its answer, but its thread may still be winding down, and
    // destroying a QThread that is running ends the program.
    if (m_activityQuery)
        m_activityQuery->wait();
    // Shared by the worker, which writes it, and the handler, which reads it only after the thread
    // has finished; that order makes a mutex needless.
    const auto activity = std::make_shared<RegisterActivity>();
    m_activityQuery.reset(QThread::create([this, activity] { *activity = GetRegisterActivity(); }));
    // With `this` as context the handler runs on the GUI thread, though the signal is emitted from
    // the worker.
    connect(m_activityQuery.get(), &QThread::finished, this, [this, activity] {
        // Taken first: a caller answered here may ask again, which starts a query of its own.
        const RegisterActivity answer = *activity;
        // The loop walks a list of its own, so a waiter added meanwhile cannot invalidate it.
        for (const auto& [waiter, then] : std::exchange(m_activityWaiters, {})) {
            // Null once the caller's context has been destroyed; its continuation is then dropped.
            if (waiter)
                then(answer);
        }
    });
    // Started only after the connection is made, so that a quick finish cannot be missed.
    m_activityQuery->start();
}
