#pragma once

#include "api/CloudRecords.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

class CloudWaits;
class PictureDownloads;
class QThread;
class QUrl;
class U7VideoHttpCall;
struct SrtResultBatch;
struct SrtResultInfo;
namespace cloud {
class AccountClient;
class CatalogueDoor;
class CloudSpaceDoor;
class FileClient;
class GenerationClient;
class ImageAgentDoor;
class MediaJobDoor;
class MediaProcessClient;
class PictureTextDoor;
class VideoTranslationDoor;
class VoiceClient;
} // namespace cloud

/// The sign-up promotion; all empty unless the service has one.
struct RegisterActivity {
    bool hasActivity = false;
    QString fullBannerUrl;
    QString leftBannerUrl;
    QString fullButtonText;
};

/// The application singleton: the engine runs while it lives, it holds the user's session, and the pages reach the
/// cloud through it. It lives on the GUI thread. The session may be read and the cloud called from any thread, except
/// by the calls that may ask for a login.
class U7VideoApp : public QObject {
    Q_OBJECT

public:
    /// The first call starts the engine.
    static U7VideoApp* GetU7VideoApp();
    static void Destroy();

    /// Starts the queued cloud calls and the signals that answer them.
    void Initialize();
    U7VideoHttpCall* GetHttpCall() const { return m_http.get(); }
    static std::string GetVersion();
    /// Offers the download when the service knows a later version.
    void CheckVersion();

    /// @name The session
    /// Its file lies below `folder`; an empty one is the drafts root.
    /// @{
    bool IsLoggedIn() const;
    /// Empty when nobody is logged in.
    QString GetUserToken() const;
    bool GetUserAccountInfo(QString& name, QString& token, QString& refreshToken, QImage& avatar) const;
    /// Asks for a login first if need be; empty when the user declines. A null parent is the editor's window.
    QString GetUserTokenWithTryLogin(QWidget* parent = nullptr);
    /// Runs the login dialog, after logging that usage event. False when this build has none, which the user is told.
    /// The dialog is on show at once; the promotion's banner comes to it when the service has named it.
    bool RunLoginDialog(QWidget* parent, const std::string& event = {}, bool onTop = false);
    /// Restores the session. A file that is damaged or has expired is deleted.
    bool ReadToken(const QString& folder = {});
    void SaveToken(const QString& folder = {});
    void DoLogout(const QString& folder);
    void Logout() { DoLogout({}); }
    /// Answers through `loginSuccess`.
    void GetCurUserInfo(const QString& token);
    void UpdateCurUserInfo();
    /// @}

    /// The code of a login answer that the service agreed to without giving a token, which is no login.
    static constexpr int kLoginWithoutSession = -2;

    /// @name Logging in
    /// Those that return a text wait for the service on the calling thread, which is a worker's, never the GUI thread;
    /// the text is empty on success. The others answer through the signal of their name.
    /// @{
    QString SendPhoneVerifyCode(const QString& phone);
    QString PhoneCodeVerify(const QString& phone, const QString& code);
    QString PhonePasswordRegister(const QString& phone, const QString& code, const QString& username,
                                  const QString& password);
    QString ResetPasswdWithPhone(const QString& phone, const QString& code, const QString& newPassword);
    /// The session that it opens is opened on the GUI thread, before anything that the worker posts there after it.
    QString PhoneVerifyLoginOrRegister(const QString& phone, const QString& code);
    void PhonePasswordLogin(const QString& username, const QString& password);
    /// One poll of the QR code on show.
    void QRCodeLogin(int sceneId, const QString& ticket);
    void ParvaneLogin(const QString& token, const QString& version);
    void UserRegister(const QString& username, const QString& phone, const QString& password);
    static QString GetParvaneToken();
    /// Asks whether to quit rather than log in, and on "yes" ends the process at once.
    void confirmExit();
    /// What the process does before it ends at once: saves the open draft and removes the temporary files.
    void LeaveWork();
    /// @}

    /// @name Generation
    /// Each registers a job with GenerationTaskManager, whose id comes back in the answering signal.
    /// @{
    /// `loginRefused`, when given, tells whether the service refused the login: that submission alone gets no
    /// answering signal.
    QString TextToVideoSubmitGenerate(const QString& token, int count, const QString& prompt,
                                      const QString& generateType, const QString& modelName, const QString& time,
                                      const QString& startImage, const QString& endImage, const QString& ratio,
                                      const QString& quality, const QString& style, const QString& frameMode = {},
                                      const QList<int>& imageResourceIds = {}, bool* loginRefused = nullptr);
    QString TextToImageAgentSubmitGenerate(const QString& token, int count, const QString& prompt,
                                           const QString& resolution, const QStringList& imageResourceIds,
                                           const QString& ratio, const QString& quality);
    QString imageToVideoAgentSubmitGenerate(const QString& token, const QString& prompt, const QString& ratio,
                                            const QString& quality, const QString& modelName,
                                            const QString& refResourceType, const QStringList& imageResources);
    void submitMediaProcessDigitalHumanSubmitGenerate(const QString& mediaType, int mediaResourceId,
                                                      int mediaCoverResourceId, int faceResourceId, int voiceTemplateId,
                                                      const QString& content, const QString& prompt,
                                                      const QString& token);
    void submitSunoAPI(const QString& token, int count, const QString& prompt, const QString& lyrics, bool custom,
                       bool backgroundMusic, const QString& style);
    /// @}

    /// @name The typed clients of the service, by area
    /// Each call waits for its reply on the calling thread and answers with a record; see the client.
    /// @{
    cloud::GenerationClient Generations() const;
    cloud::MediaProcessClient MediaProcessing() const;
    cloud::VoiceClient Voices() const;
    cloud::FileClient Files() const;
    cloud::AccountClient Accounts() const;
    /// @}

    /// @name The asynchronous calls of the service, by area
    /// Each call answers its caller's continuation alone, on the thread of the caller's context; see the door.
    /// @{
    cloud::ImageAgentDoor ImageAgent() const;
    cloud::PictureTextDoor PictureTexts() const;
    cloud::MediaJobDoor MediaJobs() const;
    cloud::VideoTranslationDoor VideoTranslation() const;
    cloud::CloudSpaceDoor CloudSpace() const;
    cloud::CatalogueDoor Catalogues() const;
    /// @}

    /// @name Media processing and tools
    /// @{
    void submitMediaProcess(const QString& processType, int inputResourceId, int inputCoverResourceId,
                            const QString& targetScale, const QString& token);
    void submitMediaProcessFaceTransplant(const QString& processType, const QString& inputMediaType, int inputMediaId,
                                          int inputCoverId, int faceImageId, const QString& token);
    void submitTransferTask(const QString& videoUrl, qint64 start, qint64 end, const QString& style, bool preview);
    /// Answers through getStyleListFinished.
    void getStyleList();
    /// Empty after an error.
    QStringList Translate(const QStringList& texts, const QString& from, const QString& to);
    void submitFeedback(const QString& token, const QString& content, const QString& contact, const QString& version,
                        const QString& sessionId);
    /// @}

    /// @name Calls that may ask for a login
    /// @{
    bool AudioToStr(const QString& audioFile, int trackIndex, int clipIndex, const QString& from, const QString& to);
    /// The speech-recognition calls that take the caller's token, so that they may wait on a worker; the answer of a
    /// submission comes through submitAudioToStrFinished.
    bool AudioToStr(const QString& token, const QString& audioFile, int trackIndex, int clipIndex, const QString& from,
                    const QString& to);
    /// The state of one speech-recognition job.
    SrtResultInfo SubtitleResult(const QString& token, const QString& taskId);
    /// The states of several.
    SrtResultBatch SubtitleResults(const QString& token, const QStringList& taskIds);
    void createVoiceTemplate();
    /// @}

    /// @name Files and the promotion
    /// @{
    /// Returns the id of the task in UploadTaskManager.
    QString uploadFile_v2(const QString& path);
    /// Saves a video that a service made into `folder`, under the file name of its address; `failed` hears why it could
    /// not, in words for the user. Returns at once.
    bool downloadFile(const QUrl& url, const QString& folder, std::function<void(const QString& reason)> failed = {});
    RegisterActivity GetRegisterActivity();
    /// The same without waiting, called on the GUI thread: `done` runs there once the answer has come, if `context`
    /// still lives. A call while one query is under way waits for that query's answer rather than asking again.
    void QueryRegisterActivity(QObject* context, std::function<void(const RegisterActivity&)> done);
    /// @}

Q_SIGNALS:
    /// After a login and whenever more is known of the user; after a logout, with an empty name.
    void loginSuccess(const QString& userName, const QImage& avatar);
    /// Once for each login, of any kind.
    void qrLoginSuccess(const QString& userName, const QImage& avatar);
    void phonePasswordLogin(int code, const QString& msg);
    void qrCodeLogin(int code, const QString& msg, const QString& uuid);
    void parvaneLogin(int code, const QString& msg);
    void userRegister(int code, const QString& msg);
    /// The process is about to end, without closing any window.
    void forceExit();

    // The cloud client's answers, relayed. Every listener gets them all, and keeps those with an id of its own.
    void submitImageGenerateVideoFinished(int code, const QString& msg, const QString& genId);
    void submitTextGenerateVideoFinished(int code, const QString& msg, const QString& genId);
    void submitGenerateImageFinished(int code, const QString& msg, const QString& genId);
    void submitGenerateFissionImageFinished(int code, const QString& msg, const QString& genId);
    void submitCreateVoiceTemplateFinished(int code, const QString& templateName, const QString& templateCode,
                                           const QString& text);
    void submitMediaProcessFinished(int processId, const QString& processCode);
    void submitMediaProcessFaceTransplantFinished(int processId, const QString& processCode);
    void submitMediaProcessDigitalHumanSubmitFinished(int code, int processId, const QString& genId);
    void submitTransferFinished(int code, const QString& result, const QString& msg, const QString& clientId);
    void getStyleListFinished(int code, const QString& msg, const std::vector<TransferStyleInfo>& styles);
    void submitSunoAPIFinished(int code, const QString& msg, const QString& genId);
    void submitAudioToStrFinished(int code, const QString& taskId, int trackIndex, int clipIndex);
    void submitFeedbackFinished(int code, const QString& msg);
    void eraseWaterMarkerStart(int processId);

    // Emitted by others: how the canvas and the pages agree on a drawn box without knowing each other.
    void drawRectModeStart();
    void drawRectModeEnd();
    void drawRectBboxChanged(QList<int> box, const QSize& frame);
    void drawRectBboxChangedFromWidget(QList<int> box);

private:
    struct Session {
        bool loggedIn = false;
        QString uuid;
        QString accessToken;
        QString refreshToken;
        QString userName;
        QString avatarUrl;
        QImage avatar;
    };

    U7VideoApp();
    ~U7VideoApp() override;

    void ConnectLogins();
    void ConnectRelays();

    Session CurrentSession() const;
    void ChangeSession(const std::function<void(Session&)>& change);
    /// Also asks for the user's profile.
    void BeginSession(const QString& uuid, const QString& accessToken, const QString& refreshToken);
    void AnnounceUser();
    void AnnounceLogin();
    void OnProfile(const QString& name, const QString& avatarUrl);
    void OnLoginExpired();

    std::unique_ptr<U7VideoHttpCall> m_http;
    std::unique_ptr<PictureDownloads> m_avatarLoader;
    std::unique_ptr<QThread> m_activityQuery;
    /// Those waiting for the promotion query under way; empty while none is.
    std::vector<std::pair<QPointer<QObject>, std::function<void(const RegisterActivity&)>>> m_activityWaiters;
    /// Where the login dialog's question for the promotion waits, after the cloud client so that it goes first.
    std::unique_ptr<CloudWaits> m_loginWaits;

    mutable std::mutex m_sessionMutex;
    Session m_session;
    /// Where the session was restored from, which need not be where it is saved.
    QString m_restoredFile;
    /// While the notice of an expired login, or the login dialog after it, is on show.
    bool m_handlingExpiry = false;
};
