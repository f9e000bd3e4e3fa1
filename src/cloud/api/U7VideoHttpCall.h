#pragma once

#include "DownloadBounds.h"
#include "api/CloudRecords.h"
#include "api/GenerationFamily.h"
#include "api/HttpCallEnum.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class QNetworkAccessManager;
class HttpSync;
class QThread;

namespace cloud {
struct ApiCall;
struct ReplyEnvelope;
} // namespace cloud

/// The blocking client of the cloud API.
///
/// A call waits in a local event loop, for 10 s unless it says otherwise, and may be made from any thread. One that
/// returns a QByteArray gives the reply's JSON whatever its "code", and nothing after a failure, a time-out or a
/// reply that is not JSON. Calls marked "queued" return at once.
///
/// Only an initialised client performs queued calls and emits signals, on the thread that made it. Every error comes
/// through httpError first, then through the call's own signal; an expired login comes through httpError alone.
class U7VideoHttpCall : public QObject {
    Q_OBJECT

public:
    struct UserInfo {
        QString uuid;
        QString username;
        QString roleName;
        QString profileName;
        QString avatar;
        QString createAt;

        bool operator==(const UserInfo&) const = default;
    };

    /// Chooses the signal that answers getUserAiGenerateInfo.
    using MediaType = cloud::GenerationFamily;

    U7VideoHttpCall();
    ~U7VideoHttpCall() override;

    /// Before the first request.
    void SetAppInfo(const QString& version, const QString& channel);
    /// Starts the thread of the queued calls and connects the signals.
    void Initialize();
    /// Ends the queued calls, without waiting; blocking calls go on working.
    void Uninitialize();

    // Account
    QByteArray SendPhoneVerifyCode(const QString& phone);
    QByteArray PhoneCodeVerify(const QString& phone, const QString& code);
    QByteArray ResetPasswdWithPhone(const QString& phone, const QString& code, const QString& newPassword);
    QByteArray PhonePasswordRegister(const QString& phone, const QString& code, const QString& username,
                                     const QString& password);
    QByteArray PhoneVerifyLoginOrRegister(const QString& phone, const QString& code);

    // Account, queued; each answers through the signal of its name
    void UserRegister(const QString& username, const QString& phone, const QString& password);
    void PhonePasswordLogin(const QString& username, const QString& password);
    void GenerateQRCode();
    /// The same, waiting for the reply on the calling thread, for a caller that takes its own answer: `ended` gets the
    /// reply's envelope, or the failure and its words, as for the voices. The signal is emitted as well.
    void WaitForQRCode(cloud::ReplyEnvelope& ended);
    void QRCodeLogin(int sceneId, const QString& ticket);
    void ParvaneLogin(const QString& token, const QString& version);
    void GetCurUserInfo(const QString& token);

    // The application itself
    /// Queued; always true.
    bool GetLatestVersion(const QString& currentVersion);
    QByteArray GetRegisterActivity(const std::string& appVersion);
    void submitFeedback(const QString& token, const QString& content, const QString& contact, const QString& appVersion,
                        const QString& sessionId);
    /// Queued, with no answer.
    void sendBatchEventLog(const QJsonArray& events, qint64 batchStartTimeMs, const QString& sessionId,
                           const QString& appVersion);
    /// Gives the batches still on their way that long to arrive, for when the program is about to end.
    void WaitForEventLogs(int timeoutMs);
    /// Returns at once, with no answer.
    void sendPageUseData(const std::string& event, const QString& sessionId, const QString& appVersion);
    bool SubmitDumpFile(const QString& filePath);

    // Files
    QByteArray GetUploadParam(const QString& filePath, const QString& fileName, qint64 fileSize,
                              const QString& fileMimeType, const QString& fileMd5);
    /// Posts `data`, or the file when `data` is empty, where the reply of GetUploadParam says. Waits up to 150 s.
    bool UploadFile(const QString& filePath, const QByteArray& uploadParams, const QString& mimeType = {},
                    const QByteArray& data = {});
    QByteArray checkResourceIdValid(int resourceId);
    /// The bytes at a full address.
    QByteArray getThumbImage(const QString& url);
    /// Returns true at once; downloadFinished follows once the file is saved into the folder, bounded as a download of
    /// `kind`, or `failed` is called with the words for the user. Only on the client's own thread.
    bool downloadImage(const QUrl& url, const QString& downloadFolder, DownloadKind kind,
                       std::function<void(const QString& reason)> failed = {});

    // Stock materials
    QByteArray GetMaterials(int materialClassifyId, int pageNumber, int pageCount);
    QByteArray GetMaterialFromId(int materialId);
    /// The service does not page templates: every page is the whole category.
    QByteArray GetTemplates(int templateClassifyId, int pageNumber, int pageCount);
    /// `ended`, when given, gets the reply's envelope, or the failure and its words, as for the voices.
    void searchMaterial(const QString& text, cloud::ReplyEnvelope* ended = nullptr);

    // Subtitles and translation
    /// The job's id comes through submitAudioToStrFinished. Waits up to 150 s.
    bool AudioToStr(const QString& audioPath, const QString& token, int trackIndex, int clipIndex,
                    const QString& fromLang, const QString& toLang);
    QByteArray GetSrtResult(const QString& taskId, const QString& token, int trackIndex = 0, int clipIndex = 0);
    QByteArray GetSrtResults(const QStringList& taskIds, const QString& token);
    /// Waits up to 200 s.
    QByteArray Translate(const QStringList& contentList, const QString& from, const QString& to);

    // AI generation. A submit's `customId` comes back as the `genId` of its signal, also after an error.
    /// "TextToImage" and "TextToImageAgent" answer through submitGenerateImageFinished, any other type through
    /// submitImageGenerateVideoFinished. An image of "NoImage" is left out.
    QByteArray textToVideoSubmitGenerate(const QString& token, int generateCount, const QString& userPrompt,
                                         const QString& generateType, const QString& modelName, const QString& time,
                                         const QString& ratio, const QString& quality, const QString& style,
                                         const QString& startImage, const QString& endImage, const QString& customId,
                                         const QString& frameMode = {}, const QList<int>& refImageIds = {});
    QByteArray textToImageAgentSubmitGenerate(const QString& token, int generateCount, const QString& userPrompt,
                                              const QString& ratio, const QString& quality, const QString& resolution,
                                              const QStringList& imageResourceIds, const QString& customId);
    QByteArray imageToVideoAgentSubmitGenerate(const QString& token, const QString& userPrompt, const QString& ratio,
                                               const QString& quality, const QString& modelName,
                                               const QString& refResourceType, const QStringList& imageResources,
                                               const QString& customId);
    /// Also answers with `submitSunoAPIFinished`, unless the login was refused; returns the reply.
    QByteArray submitSunoAPI(const QString& token, int generateCount, const QString& userPrompt, const QString& lyrics,
                             bool isCustom, bool isBgm, const QString& style, const QString& customId);
    /// Answers through the signal of `type`, and into `ended`, when given, whatever came of it.
    void getUserAiGenerateInfo(const QString& token, MediaType type, const QStringList& generateCodes,
                               cloud::ReplyEnvelope* ended = nullptr);
    QByteArray getUserGenerateListV2(const QString& token, const QString& generateMediaType, int pageNumber,
                                     int pageCount);
    QByteArray TextToGetUserGenerateList(const QString& token, const QString& generateMediaType, int pageNumber,
                                         int pageCount);
    /// The deletions: `ended`, when given, gets the reply's envelope, or the failure and its words, as for the voices.
    QByteArray RequestDeleteAiGenerate(const QString& token, const QString& generateCode,
                                       cloud::ReplyEnvelope* ended = nullptr);

    // The style-transfer server
    /// Waits up to 200 s.
    void submitTransferTask(const QString& inputVideoUrl, qint64 startTime, qint64 endTime, const QString& style,
                            bool isPreview);
    QByteArray getTransferTaskStatus(const QString& taskId);
    /// Waits up to 100 s.
    QByteArray getTransferResult(const QString& taskId);
    /// Queued; answers through getStyleListFinished.
    void getStyleList();

    // Digital humans
    /// Queued.
    void submitMediaProcessDigitalHumanSubmitGenerate(const QString& mediaType, int mediaResourceId,
                                                      int mediaCoverResourceId, int faceResourceId, int voiceTemplateId,
                                                      const QString& content, const QString& prompt,
                                                      const QString& token, const QString& customId);
    QByteArray fetchDigitalManStatus(const QString& token, const std::set<int>& ids);
    QByteArray getDigitalHumanPreset(int pageNumber, int pageCount);
    QByteArray getUserGenerateList(const QString& token, int pageNumber, int pageCount);
    QByteArray RequestDeleteDigitalHuman(const QString& token, const QString& generateCode,
                                         cloud::ReplyEnvelope* ended = nullptr);

    // Media processing
    /// Queued.
    void submitMediaProcessFaceTransplant(const QString& processType, const QString& inputMediaType,
                                          int inputMediaResourceId, int inputMediaCoverResourceId,
                                          int faceImageResourceId, const QString& token);
    /// The same, waiting for the reply on the calling thread, for a caller that takes its own answer: `ended` gets the
    /// reply's envelope, or the failure and its words, as for the voices. The signal is emitted as well.
    void WaitForFaceTransplant(const QString& processType, const QString& inputMediaType, int inputMediaResourceId,
                               int inputMediaCoverResourceId, int faceImageResourceId, const QString& token,
                               cloud::ReplyEnvelope& ended);
    /// Queued.
    void submitMediaProcessScale(const QString& processType, int inputResourceId, int inputCoverResourceId,
                                 const QString& targetScale, const QString& token);
    /// `input` is an address or a resource id. Only `isSubtitles` 1 answers through eraseWaterMarkerTask.
    QByteArray submitEraseTask(const QString& token, const QString& input, const QString& inputCover, qint64 startTime,
                               qint64 endTime, const QList<int>& boxPosition, const QList<int>& widgetSize,
                               int isSubtitles);
    QByteArray getMediaProcessInfo(int id, const QString& token);
    QByteArray getUserMediaProcessList(const QString& token, const QString& processType, int pageNumber, int pageCount,
                                       int isSubtitles);
    QByteArray RequestDeleteMediaProcess(const QString& token, int id, cloud::ReplyEnvelope* ended = nullptr);

    // Voices
    QByteArray GetVoiceList(const QString& token);
    /// `ended`, when given, gets the reply's envelope, or for a call that had none a failure code with the words for
    /// the user: whether the service could not be reached, answered with an error or did not answer in time.
    QByteArray RequestVoiceFromText(const QString& token, const QStringList& contentList, int voiceTemplateId,
                                    const QString& prompt, cloud::ReplyEnvelope* ended = nullptr);
    QByteArray RequestVoiceGenerateInfo(const QString& token, const QList<int>& ids,
                                        cloud::ReplyEnvelope* ended = nullptr);
    QByteArray getAIVoiceGenerateListV2(const QString& token, int pageNumber, int pageCount);
    QByteArray RequestDeleteVoiceGenerate(const QString& token, int id, cloud::ReplyEnvelope* ended = nullptr);
    QByteArray createVoiceTemplate(const QString& token);

    // The video analysis service of the e-commerce edition
    bool cormyUploadVideoToParse(const QString& videoPath);
    QByteArray cormyGetVideoParseStatus(const QString& taskId);
    void cormyCancelVideoParseTask(const QString& taskId);

Q_SIGNALS:
    void userRegister(int code, const QString& msg, const QString& uuid);
    void phonePasswordLogin(int code, const QString& msg, const QString& uuid, const QString& accessToken,
                            const QString& refreshToken);
    void qrCodeLogin(int code, const QString& msg, const QString& uuid, const QString& accessToken,
                     const QString& refreshToken);
    void qrCodeGenerate(int code, const QString& msg, const QString& url, int sceneID, const QString& ticket);
    void parvaneLogin(int code, const QString& msg, const QString& uuid, const QString& accessToken,
                      const QString& refreshToken);
    // On success the `msg` of a submit holds the new generate codes, joined by commas.
    void submitTextGenerateVideoFinished(int code, const QString& msg, const QString& genId);
    void submitImageGenerateVideoFinished(int code, const QString& msg, const QString& genId);
    void submitGenerateImageFinished(int code, const QString& msg, const QString& genId);
    void submitGenerateFissionImageFinished(int code, const QString& msg, const QString& genId);
    void getCurUserInfo(int code, const QString& msg, const U7VideoHttpCall::UserInfo& userInfo);
    /// `taskId` is 0 after an error.
    void eraseWaterMarkerTask(int taskId);
    void downloadFinished(const QString& fullpath);
    /// Each voice is its id and "name,role,ready status,language,demo address", where the first four write a comma as
    /// "%2C" and a percent sign as "%25".
    void submitGetVoiceListFinished(int code, const std::vector<std::pair<int, QString>>& voiceList);
    void submitCreateVoiceTemplateFinished(int code, const QString& templateName, const QString& templateCode,
                                           const QString& text);
    /// Only for an accepted job.
    void submitMediaProcessFinished(int processId, const QString& processCode);
    /// `processId` is 0 after an error.
    void submitMediaProcessFaceTransplantFinished(int processId, const QString& processCode);
    void submitMediaProcessDigitalHumanSubmitGenerateFinished(int code, int processId, const QString& genId);
    void submitTransferFinished(int code, const QString& result, const QString& msg, const QString& clientId);
    /// The styles offered, in the service's order, each with its sample picture; none after an error.
    void getStyleListFinished(int code, const QString& msg, const std::vector<TransferStyleInfo>& styles);
    void submitAudioToStrFinished(int code, const QString& taskId, int trackIndex, int clipIndex);
    void submitSunoAPIFinished(int code, const QString& msg, const QString& genId);
    void getLatestVersionFinished(int code, const QString& latestVersion, const QString& latestContent,
                                  const QString& latestDownloadUrl, bool forceUpdate);
    void submitFeedbackFinished(int code, const QString& msg);
    /// The generations that a state answer lists, in its order; none after an error.
    void getUserAiTextGenerateInfoVideoFinished(int code, const QString& msg,
                                                const std::vector<AiGenerateInfo>& generations);
    void getUserAiImageGenerateInfoVideoFinished(int code, const QString& msg,
                                                 const std::vector<AiGenerateInfo>& generations);
    void getUserAiGenerateInfoAudioFinished(int code, const QString& msg,
                                            const std::vector<AiGenerateInfo>& generations);
    void getUserAiGenerateInfoDecalFinished(int code, const QString& msg,
                                            const std::vector<AiGenerateInfo>& generations);
    void getUserAiGenerateInfoVideoFissionFinished(int code, const QString& msg,
                                                   const std::vector<AiGenerateInfo>& generations);
    /// The materials found, in the service's order; none after an error.
    void searchMaterialFinished(int code, const QString& msg, const std::vector<CloudMaterialInfo>& materials);
    /// The service's code, cloud::kFailCode or cloud::kTimeoutCode.
    void httpError(int code, const QString& msg);
    void cormyVideoUploaded(bool accepted, const QString& msg, const QString& taskId);

private:
    QByteArray Get(HttpCallEnum tag, const cloud::ApiCall& call, cloud::ReplyEnvelope* ended = nullptr);
    QByteArray Post(HttpCallEnum tag, const cloud::ApiCall& call, cloud::ReplyEnvelope* ended = nullptr);
    void PostQueued(HttpCallEnum tag, const cloud::ApiCall& call);
    /// The call's body becomes the form's text fields.
    bool Upload(HttpCallEnum tag, const cloud::ApiCall& call, const QString& filePath, const QByteArray& data = {});

    /// A queued call's answer, read from the helper's reply on this client's thread.
    void HttpCallbackDispatch(HttpCallEnum tag, const cloud::ReplyEnvelope& reply, const QString& customId);
    void EmitAnswer(HttpCallEnum tag, const cloud::ReplyEnvelope& reply, const QString& genId);

    std::unique_ptr<QThread> m_helperThread;
    std::unique_ptr<HttpSync> m_helper;
    QNetworkAccessManager* m_networkManager;
};
