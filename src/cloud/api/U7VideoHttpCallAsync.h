#pragma once

#include "api/CloudRecords.h"

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class HttpAsyncRequestManager;
enum class HttpCallAsyncEnum;

namespace cloud {
struct ApiCall;
struct ReplyEnvelope;
template <typename T>
class Singleton;
class AsyncReply;
} // namespace cloud

/// The process-wide asynchronous client of the cloud API.
///
/// A call may be made from any thread. It returns whether HttpAsyncRequestManager took the request, and is then
/// answered by its finished signal, on the thread that first asked for the instance. Every error comes through
/// httpError first, then through the finished signal; an expired login comes through httpError alone.
class U7VideoHttpCallAsync : public QObject {
    Q_OBJECT

public:
    static U7VideoHttpCallAsync* getInstance();
    static void releaseInstance();

    /// Makes the call that `call` makes of this client answer `reply` besides the signals, once: with its answer, its
    /// refusal or its failure, and with an expired login too. Returns what the call returned; the reply is dropped when
    /// the queue did not take the call. The doors of each area (api/doors/) are made of it.
    bool Ask(std::shared_ptr<cloud::AsyncReply> reply, const std::function<bool(U7VideoHttpCallAsync&)>& call);

    /// Sets the version and channel that the request queue sends.
    void SetAppInfo(const QString& version, const QString& channel);

    /// The first step of an upload. Returns the queue's task id; the caller takes the reply from the queue's signals,
    /// whose user data is `filePath`.
    QString GetUploadParam(const QString& filePath, const QString& fileName, qint64 fileSize,
                           const QString& fileMimeType, const QString& fileMd5);

    // Cloud space. A negative space id is the default space, a negative parent id the root folder.
    bool getCloudSpaceBasicInfo(const QString& token, int spaceId = -1);
    bool getCloudFileList(const QString& token, int parentId = -1, int page = 1, int pageSize = 50,
                          bool flatten = false, const QString& fileInnerType = {});
    bool createCloudFile(int resourceId, const QString& token, int parentId = -1, int spaceId = -1);
    bool createCloudFolder(const QString& folderName, const QString& token, int parentId = -1);
    bool deleteCloudFile(int id, const QString& token);
    bool moveCloudFile(int id, int targetId, const QString& token);
    bool renameCloudFile(int id, const QString& fileName, const QString& token);

    // Catalogues
    bool getCloudFontList();
    /// "Video", "Audio" or "Voice", "Sticker" and "Default" are answered with the message "Video", "Audio", "Decal" and
    /// "Template"; any other kind is not answered.
    bool getMaterialsType(const QString& kind);
    /// Only "TextToVideo" is answered, through getI2VExampleFinished.
    bool getAIExampleList(const QString& exampleType, int pageNumber, int pageCount, const QString& token);

    // Registration by e-mail
    bool sendEmailCode(const QString& email, const QString& username);
    bool registerWithEmail(const QString& email, const QString& emailCode, const QString& password,
                           const QString& username);

    // Image agent. A submit's `customId` comes back as the `genId` of its signal, also after an error.
    bool submitImageAgentTask(const QString& prompt, int width, int height, int count,
                              const std::vector<int>& inputImageIds, const QString& token, const QString& customId);
    bool submitImageAgentTask2(const QString& groupType, const QStringList& prompts, int width, int height,
                               const std::vector<int>& inputImageIds, const QString& token, const QString& customId);
    bool getImageAgentTaskInfo(int id, const QString& token);
    bool getImageAgentTaskList(int pageNumber, int pageCount, const QString& token);
    bool getImageAgentTaskList2(const QString& groupType, int pageNumber, int pageCount, const QString& token);
    /// The same, answered besides by `imageAgentGroupPageAnswered` with `requestId`, so that one of several readers
    /// of the list can tell its own answer.
    bool getImageAgentGroupPage(const QString& groupType, int pageNumber, int pageCount, const QString& token,
                                const QString& requestId);
    /// `getImageAgentTaskList`, answered besides by `imageAgentTaskPageAnswered` with `requestId`.
    bool getImageAgentTaskPage(int pageNumber, int pageCount, const QString& token, const QString& requestId);
    /// The two deletes have no finished signal.
    bool deleteImageAgentRecord(const std::vector<int>& ids, const QString& token);
    bool deleteImageAgentGroup(const QString& groupCode, const QString& token);

    // Video translation. A call given a `requestId` is answered besides by the signal that carries it, so that one of
    // several jobs under way can tell its own answer.
    bool submitVideoTranslate(const QString& fromLang, const QString& toLang, qint64 inputAudioDurationMs,
                              int inputAudioResourceId, const QString& token, const QString& requestId = {});
    /// With `subtitleOnly`, asks for the source subtitle of the first job and answers through
    /// getVideoSubtitleProgressFinished, whose record names that job also after a refusal; false when there is no
    /// first job.
    bool getVideoTranslateProgress(const std::vector<int>& ids, const QString& token, bool subtitleOnly,
                                   const QString& requestId = {});
    /// `fileIds` are the video, its cover, the source subtitle and the target subtitle.
    bool updateVideoTranslate(int mediaProcessId, bool needDigitalHuman, const std::array<int, 4>& fileIds,
                              int voiceTemplateId, const QString& token, const QString& requestId = {});
    bool getVideoTranslateList(int pageNumber, int pageCount, const QString& token);

    // Texts from pictures and prompts
    bool imageToPrompt(const QString& imagePath, const QString& token);
    bool abstractImageInfo(const QStringList& imagePaths, const QString& token);
    bool abstractProductStyle(const QStringList& imagePaths, const QString& token);
    bool abstractImageInfo2(const QStringList& imagePaths, const QString& token);
    bool submitTitleGenerate(const QString& prompt);

    // Media processing, generations and voices
    bool submitImageErase(int inputResourceId, int inputCoverResourceId, const QString& token);
    /// Only "ImageErase" is answered, through getImageEraseInfoFinished; after a refusal or a failed request its record
    /// holds the id alone.
    bool getMediaProcessInfo(int id, const QString& processType, const QString& token);
    /// Only "VideoErase" and "FaceTransplant" are answered, each through its own signal.
    bool getUserMediaProcessList(const QString& token, const QString& processType, int pageNumber, int pageCount,
                                 int isSubtitles);
    /// Only the scope "VideoFission" is answered, through getFissionGenerateListFinished, and with a `requestId`
    /// besides through fissionGenerateListAnswered, so that a reader takes only the answer to its own page.
    bool getUserAiGenerateList(const QString& generateMediaType, const QString& scopeName, int pageNumber,
                               int pageCount, const QString& token, const QString& requestId = {});
    bool submitVoiceTemplateRecord(const QString& templateCode, int resourceId, const QString& token,
                                   const QString& templateName = {});

Q_SIGNALS:
    void submitVideoTranslateFinished(int code, const QString& msg, int id, const QString& processCode);
    void getVideoSubtitleProgressFinished(int code, const QString& msg, const VideoTranslateProgressRes& respondData);
    void getVideoTranslateProgressFinished(int code, const QString& msg,
                                           const std::vector<VideoTranslateProgressRes>& respondData);
    void updateVideoTranslateFinished(int code, const QString& msg);
    void videoTranslateProgressAnswered(const QString& requestId, int code, const QString& msg,
                                        const std::vector<VideoTranslateProgressRes>& respondData);
    void videoTranslateSubmitted(const QString& requestId, int code, const QString& msg, int id);
    void videoTranslateUpdated(const QString& requestId, int code, const QString& msg);
    void getVideoTranslateListFinished(int code, const QString& msg, const QStringList& ids);
    void submitImageAgentTaskFinished(int code, const QString& msg, int id, const QString& genId);
    void getImageAgentTaskInfoFinished(int code, const QString& msg, const PictureAgentTaskInfo& info);
    void getImageAgentTaskListFinished(int code, const QString& msg, const std::vector<PictureAgentTaskList>& lists);
    void submitImageAgentTask2Finished(int code, const QString& msg, const std::vector<int>& ids,
                                       const QString& groupCode, const QString& genId);
    void getImageAgentTaskList2Finished(int code, const QString& msg, const std::vector<PictureAgentGroupList>& groups);
    void imageAgentGroupPageAnswered(const QString& requestId, int code, const QString& msg,
                                     const std::vector<PictureAgentGroupList>& groups);
    void imageAgentTaskPageAnswered(const QString& requestId, int code, const QString& msg,
                                    const std::vector<PictureAgentTaskList>& tasks);
    void imageToPromptFinished(int code, const QString& msg, const QString& prompt);
    void getCloudFontListFinished(int code, const QString& msg, const std::vector<CloudFontInfo>& lists);
    void getMaterialsTypeFinished(int code, const QString& msg, const std::vector<MaterialClassifyInfo>& infoList);
    void getFissionGenerateListFinished(int code, const QString& msg, const std::vector<VideoFissionTaskList>& tasks);
    void fissionGenerateListAnswered(const QString& requestId, int code, const QString& msg,
                                     const std::vector<VideoFissionTaskList>& tasks);
    void getVideoEraseListFinished(int code, const QString& msg, const QStringList& ids);
    void getFaceTransplantListFinished(int code, const QString& msg, const QStringList& ids);
    void getI2VExampleFinished(int code, const QString& msg, const std::vector<I2VExampleInfo>& exampleInfos);
    void submitTitleGenerateFinished(int code, const QString& msg, const QStringList& titles,
                                     const QStringList& introductions);
    void submitImageEraseFinished(int code, const QString& msg, int id, const QString& processCode);
    void getImageEraseInfoFinished(int code, const QString& msg, const ImageEraseProcessInfo& info);
    void abstractImageInfoFinished(int code, const QString& msg, const ArticleImageInfo& info);
    void abstractProductStyleFinished(int code, const QString& msg, const QStringList& titles,
                                      const QStringList& descriptions);
    void abstractImageInfo2Finished(int code, const QString& msg, const ArticleImageInfo2& info);
    void createCloudFileFinished(int code, const QString& msg, int newId);
    void createCloudFolderFinished(int code, const QString& msg, int newId);
    void getCloudFileListFinished(int code, const QString& msg, const CloudFileListResult& result);
    void deleteCloudFileFinished(int code, const QString& msg, bool success);
    void moveCloudFileFinished(int code, const QString& msg, bool success);
    void renameCloudFileFinished(int code, const QString& msg);
    void getCloudSpaceBasicInfoFinished(int code, const QString& msg, const CloudSpaceBasicInfo& info);
    void sendEmailCodeFinished(int code, const QString& msg, int expiresIn);
    void registerWithEmailFinished(int code, const QString& msg, const QString& uuid);
    void submitVoiceTemplateRecordFinished(int code, const QString& msg, const QString& data);
    /// The service's code, or the client's own for a call that got no reply to read (cloud::kFailCode,
    /// cloud::kTimeoutCode).
    void httpError(int code, const QString& msg);

private:
    friend class cloud::Singleton<U7VideoHttpCallAsync>;
    struct PendingCall {
        HttpCallAsyncEnum kind;
        QString customId;
        /// The job that a poll asks about, so that a refusal or a failed request still names it.
        int jobId = 0;
        /// The continuation of the call that its caller gave through Ask.
        std::shared_ptr<cloud::AsyncReply> reply{};
    };

    U7VideoHttpCallAsync();
    ~U7VideoHttpCallAsync() override;

    /// The queue, listened to anew when the engine has been restarted. Needs the lock held.
    HttpAsyncRequestManager& Queue();
    /// `requestId` stands for the custom id of the call where the service is sent none.
    bool Post(HttpCallAsyncEnum kind, const cloud::ApiCall& call, int jobId = 0, const QString& requestId = {});
    bool PostImages(HttpCallAsyncEnum kind, const QString& path, const QStringList& imagePaths, const QString& token);
    /// Queues the request and records what it is under one lock, so that no reply can come between the two.
    bool Enqueue(const PendingCall& call, const std::function<QString(HttpAsyncRequestManager&)>& add);

    void onRequestSucc(const QString& taskId, const QByteArray& data);
    void onRequestFail(const QString& taskId, const QString& errorString, int errorCode);
    void onRequestTimeout(const QString& taskId);
    /// Of kind Unanswered for the tasks of the queue's other users.
    PendingCall TakePendingCall(const QString& taskId);
    void HttpCallbackDispatch(const PendingCall& call, const cloud::ReplyEnvelope& reply);
    void EmitAnswer(const PendingCall& call, const cloud::ReplyEnvelope& reply, const QString& genId);

    QMutex m_mutex;
    QPointer<HttpAsyncRequestManager> m_queue;
    std::map<QString, PendingCall> m_pendingCalls;
};
