#include "Home.h"

#include "account/AccountDialogs.h"
#include "clipmodel/DraftFolder.h"
#include "clipmodel/MediaLinkManager.h"
#include "clipmodel/SceneDocument.h"
#include "clips/U7TemplateClip.h"
#include "clips/U7TemplateUtil.h"
#include "editor/MainWindow.h"
#include "resources/ai/AiVoiceResultWidget.h"
#include "resources/ai/PageMusicAiVoiceWidget.h"
#include "session/AssetLibraryManager.h"
#include "shell/PageSubType.h"
#include "shell/PageType.h"
#include "shell/SessionFile.h"
#include "shell/U7VideoApp.h"
#include "shell/U7VoiceActing.h"
#include "shell/controls/VoiceListWidget.h"

#include "support/AppEditor.h"
#include "support/AppPrompts.h"
#include "support/CloudService.h"
#include "support/Draft.h"
#include "support/EngineTemplates.h"
#include "support/Sandbox.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProgressDialog>
#include <QPushButton>

#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <ostream>

using namespace test;

namespace {

/// How long a request of the cloud client waits for its answer.
constexpr std::chrono::seconds kCallLimit{10};

constexpr char kPromotion[] = "/system/getRegisterActivity";
constexpr char kVersion[] = "/system/getWindowsAppLatestVersion";
constexpr char kProfile[] = "/user/userInfo";
constexpr char kVoices[] = "/aiVoice/getVoiceTemplateList";
constexpr char kVoiceStates[] = "/aiVoice/getVoiceGenerateInfo";
constexpr char kCloneTemplate[] = "/aiVoice/createVoiceTemplate";
constexpr char kMaterial[] = "/material/getMaterialInfo";

/// The start window over the editor's real window, against a service that takes every request and never answers.
class SilentService {
public:
    enum class Start { LoggedOut, StoredSession, LoggedIn };

    /// `silent` false leaves the service answering as it does by default.
    explicit SilentService(Start start, bool silent = true)
    {
        // The dialogs of the account, as the launcher has them.
        RegisterAccountDialogs();
        const QString token = service.SignIn();
        if (start == Start::StoredSession)
            EXPECT_TRUE(SessionFile::Write(SessionFile::PathIn({}), {"tester", {}, {}, token}));
        if (start == Start::LoggedIn)
            session.LogIn(token);
        if (silent)
            service.Script(CloudService::kAnyPath, {.hang = true, .times = Fault::kAlways});
    }

    /// Opens the start window, over the editor's window.
    void ShowHome()
    {
        home.emplace(QString(), [] { return std::make_unique<MainWindow>(); });
    }
    MainWindow* Editor() const { return static_cast<MainWindow*>(home->window.Editor()); }
    /// Opens a new draft in the editor.
    void OpenEditor()
    {
        home->Click("widget_create");
        EXPECT_TRUE(WaitUntil([&] { return Editor() && Editor()->isVisible() && !home->window.isVisible(); }));
    }

    /// Each path has been asked for that many times at least.
    bool Asked(const QList<std::pair<QString, int>>& paths) const
    {
        return WaitUntil(
            [&] {
                return std::ranges::all_of(
                    paths, [&](const auto& path) { return service.Requests(path.first).size() >= path.second; });
            },
            kCallLimit * 6);
    }

    QStringList AskedPaths() const
    {
        QStringList paths;
        for (const LoggedRequest& request : service.Requests())
            paths << request.path;
        return paths;
    }

    CloudService service;
    AppSession session;
    std::optional<Home> home;
};

struct SilentCase {
    const char* name;
    SilentService::Start start;
    /// What the user does.
    std::function<void(SilentService&)> act;
    /// The requests that it makes, each waited out to its limit in turn: a path and how many times it is asked for.
    QList<std::pair<QString, int>> asked;
};

/// Presses `button` and closes the login box that it opens; the box shows before the service has named its banner.
void LogInThrough(QWidget* button)
{
    ASSERT_TRUE(button);
    bool opened = false;
    WhenDialogOpens("QDialog", [&](QWidget& login) {
        opened = true;
        static_cast<QDialog&>(login).reject();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(opened);
}

void ShowDubbingPage(SilentService& app)
{
    app.ShowHome();
    app.OpenEditor();
    QWidget* page = app.Editor()->switchPage(PageType::Audio, PageSubType::AIBubbling_Audio);
    ASSERT_TRUE(qobject_cast<PageMusicAiVoiceWidget*>(page));
}

const SilentCase kCases[] = {
    {"TheStartWithoutASession",
     SilentService::Start::LoggedOut,
     [](SilentService& app) { app.ShowHome(); },
     {{kVersion, 1}, {kPromotion, 1}}},
    {"TheStartWithAStoredSession",
     SilentService::Start::StoredSession,
     [](SilentService& app) { app.ShowHome(); },
     {{kVersion, 1}, {kProfile, 1}}},
    {"LoggingOutInTheAccountArea",
     SilentService::Start::LoggedIn,
     [](SilentService& app) {
         app.ShowHome();
         // The question is answered "yes", and the promotion is asked for the user who is now logged out.
         app.home->Click("logWidget");
         EXPECT_FALSE(U7VideoApp::GetU7VideoApp()->IsLoggedIn());
     },
     {{kPromotion, 1}}},
    {"LoggingInInTheAccountArea",
     SilentService::Start::LoggedOut,
     [](SilentService& app) {
         app.ShowHome();
         LogInThrough(app.home->Button("logWidget"));
     },
     // The start window's promotion, then the login box's banner.
     {{kPromotion, 2}}},
    {"LoggingInFromTheEditorsTitleBar",
     SilentService::Start::LoggedOut,
     [](SilentService& app) {
         app.ShowHome();
         app.OpenEditor();
         LogInThrough(app.Editor()->findChild<QPushButton*>("loginBtn"));
     },
     {{kPromotion, 2}}},
    {"OpeningTheEditor",
     SilentService::Start::LoggedIn,
     [](SilentService& app) {
         app.ShowHome();
         app.OpenEditor();
     },
     {{kProfile, 2}}},
    {"TheDubbingPageAndItsVoices", SilentService::Start::LoggedIn, ShowDubbingPage, {{kVoices, 4}}},
    {"ThePollOfASpeechBeingMade",
     SilentService::Start::LoggedIn,
     [](SilentService& app) {
         ShowDubbingPage(app);
         Q_EMIT U7VoiceActing::GetU7VoiceActing()->startGenerateVoiceAssets({41});
     },
     {{kVoiceStates, 1}}},
    {"CloningAVoice",
     SilentService::Start::LoggedIn,
     [](SilentService& app) {
         ShowDubbingPage(app);
         auto* voices =
             app.Editor()->findChild<PageMusicAiVoiceWidget*>()->findChild<VoiceListWidget*>("mVoiceListWidget");
         ASSERT_TRUE(voices);
         QTest::mouseClick(voices->findChild<QPushButton*>("pushButton_add"), Qt::LeftButton);
     },
     // The voices' requests go one after another: the page's and its list's, then the new template.
     {{kVoices, 4}, {kCloneTemplate, 1}}},
};

class SilentServiceCase : public testing::TestWithParam<SilentCase> {};

void PrintTo(const SilentCase& silent, std::ostream* out)
{
    *out << silent.name;
}

} // namespace

TEST_P(SilentServiceCase, LeavesTheWindowAnsweringWhileEachCallWaitsOutItsLimit)
{
    const SilentCase& silent = GetParam();
    SilentService app(silent.start);
    // Making the windows takes its time on the GUI thread; a call that waited there would hold the action up for its
    // whole limit.
    const HeldUpTime acting;
    silent.act(app);
    EXPECT_LT(acting.Elapsed(), std::chrono::milliseconds(kCallLimit) / 2);
    const Heartbeat heartbeat;
    ASSERT_TRUE(app.Asked(silent.asked)) << qPrintable(app.AskedPaths().join(' '));
    // The last of them waits out its limit, and the time-outs are told.
    RunEventsFor(kCallLimit + std::chrono::seconds(1));
    EXPECT_EQ(heartbeat.NestedBeats(), 0);
    EXPECT_LT(heartbeat.LongestGap(), std::chrono::milliseconds(500));
}

INSTANTIATE_TEST_SUITE_P(, SilentServiceCase, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

/// A closed draft whose one clip names its video by a cloud id alone.
QString DraftNamingAMaterialById()
{
    U7ProjectManager& projects = U7ProjectManager::Instance();
    EXPECT_TRUE(projects.CreateProject("云素材", {}));
    const QString folder = projects.GetProjectPath();
    const QString scene = DraftFolder(folder).FindProjectJson();
    projects.CloseProject();
    WriteFile(scene, R"({"doc":{"tracks":[{"type":1,"clips":[)"
                     R"({"duration":1000,"trackPos":0,"type":1,"subType":2,"resource_id":11}]}]}})");
    return folder;
}

QString OpenedClipsAddress()
{
    const std::vector<U7TrackClip*> clips = U7Cutter::Instance().GetClips();
    return clips.size() == 1 ? clips.front()->GetMaterial().GetOriginalFilePath() : QString("no single clip");
}

/// Of each clip, or of each clip inside a template clip.
QStringList OpenedAddresses()
{
    QStringList addresses;
    for (U7TrackClip* clip : U7Cutter::Instance().GetClips()) {
        auto* scene = dynamic_cast<U7TemplateClip*>(clip);
        for (const U7TrackClip* each : scene ? scene->GetSubSceneContainer()->GetClips() : std::vector{clip})
            addresses << each->GetMaterial().GetOriginalFilePath();
    }
    return addresses;
}

struct DraftOpening {
    const char* name;
    /// Makes the editor's window, which takes its time on the GUI thread, and leaves it as the opening finds it.
    std::function<void(SilentService&)> prepare;
    std::function<bool(SilentService&, const QString& folder)> open;
};

const DraftOpening kOpenings[] = {
    {"FromTheStartWindow",
     [](SilentService& app) {
         app.OpenEditor();
         ASSERT_TRUE(app.Editor()->showInitialWidget());
     },
     [](SilentService& app, const QString& folder) { return app.home->window.onOpenOrCreateProjectClicked(folder); }},
    {"InTheEditorOnShow",
     [](SilentService& app) {
         app.OpenEditor();
         // Revealed, with the splash gone.
         ASSERT_TRUE(WaitUntil([] {
             return std::ranges::none_of(QApplication::topLevelWidgets(), [](const QWidget* window) {
                 return window->windowType() == Qt::SplashScreen && window->isVisible();
             });
         }));
     },
     [](SilentService& app, const QString& folder) { return app.Editor()->openProject(folder); }},
};

class OpeningADraft : public testing::TestWithParam<DraftOpening> {};

void PrintTo(const DraftOpening& opening, std::ostream* out)
{
    *out << opening.name;
}

} // namespace

TEST_P(OpeningADraft, LooksItsCloudMaterialUpWhileTheWindowGoesOnAndLosesItToASilentService)
{
    SilentService app(SilentService::Start::LoggedOut);
    const QString folder = DraftNamingAMaterialById();
    app.ShowHome();
    GetParam().prepare(app);
    const Heartbeat heartbeat;
    ASSERT_TRUE(GetParam().open(app, folder));
    // The lookup waited out its limit meanwhile.
    EXPECT_EQ(app.service.Requests(kMaterial).size(), 1);
    EXPECT_LT(heartbeat.LongestGap(), std::chrono::milliseconds(500));
    EXPECT_GT(heartbeat.Beats(), 100);
    EXPECT_EQ(U7Cutter::Instance().GetProjectPath(), folder);
    EXPECT_EQ(MediaLinkManager::GetInstance().GetLostMaterials().size(), 1);
}

TEST_P(OpeningADraft, GivesItsCloudMaterialTheAddressThatTheServiceAnswers)
{
    SilentService app(SilentService::Start::LoggedOut, false);
    const QString address = app.service.SampleUrl("video.mp4");
    app.service.Answer(
        kMaterial,
        {{"data", QJsonObject{{"materialInfo", QJsonObject{{"sourceFile", QJsonObject{{"previewUrl", address}}}}}}}});
    const QString folder = DraftNamingAMaterialById();
    app.ShowHome();
    GetParam().prepare(app);
    ASSERT_TRUE(GetParam().open(app, folder));
    EXPECT_EQ(app.service.Requests(kMaterial).size(), 1);
    EXPECT_EQ(OpenedClipsAddress(), address);
    EXPECT_FALSE(MediaLinkManager::GetInstance().HasLostMaterial());
}

namespace {

/// Cancels the first progress box that shows, once `ready` holds: a busy machine may show the box before the question
/// it waits for has reached the service.
struct BoxCanceller {
    explicit BoxCanceller(std::function<bool()> ready)
    {
        QObject::connect(&timer, &QTimer::timeout, [this, ready = std::move(ready)] {
            auto* box = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
            if (box && !cancelled && ready()) {
                cancelled = true;
                box->cancel();
            }
        });
        timer.start(100);
    }

    QTimer timer;
    bool cancelled = false;
};

} // namespace

TEST(OpeningADraftFromTheStartWindow, StopsWaitingForTheServiceWhenTheBoxIsCancelled)
{
    SilentService app(SilentService::Start::LoggedOut);
    const QString folder = DraftNamingAMaterialById();
    app.ShowHome();
    const BoxCanceller canceller([&] { return !app.service.Requests(kMaterial).isEmpty(); });
    QElapsedTimer opening;
    opening.start();
    ASSERT_TRUE(app.home->window.onOpenOrCreateProjectClicked(folder));
    EXPECT_TRUE(canceller.cancelled);
    EXPECT_LT(opening.elapsed(), std::chrono::milliseconds(kCallLimit).count() / 2);
    EXPECT_EQ(app.service.Requests(kMaterial).size(), 1);
    EXPECT_EQ(MediaLinkManager::GetInstance().GetLostMaterials().size(), 1);
}

TEST(OpeningADraftFromTheStartWindow, KeepsEachCloudMaterialThroughACancelledBoxAndASaveForTheNextOpenToFind)
{
    SilentService app(SilentService::Start::LoggedOut);
    U7ProjectManager& projects = U7ProjectManager::Instance();
    const QString folder = DraftNamingAMaterialById();
    const QString scene = DraftFolder(folder).FindProjectJson();
    const QString video = app.service.SampleUrl("video.mp4");
    const QString sound = app.service.SampleUrl("sound.mp3");
    const QString sticker = app.service.SampleUrl("picture.png");
    // The media list's material, a video, a sticker by its id and one by its address, a generated voice, and a video
    // inside the draft's own copy of a template.
    WriteFile(scene, R"({"medias":[{"id":"12","filepath":"","type":"MEDIA_ASSET","subtype":"NETWORK_MEDIA"}],)"
                     R"("doc":{"tracks":[{"type":1,"index":0,"clips":[)"
                     R"({"duration":1000,"trackPos":0,"type":1,"subType":2,"resource_id":11},)"
                     R"({"duration":1000,"trackPos":1000,"type":3,"subType":2,"resource_id":13},)"
                     R"({"duration":1000,"trackPos":2000,"type":3,"subType":2,"resource_id":-1,"media_path":")" +
                         sticker.toUtf8() +
                         R"("}]},{"type":2,"index":1,"clips":[)"
                         R"({"duration":1000,"trackPos":0,"type":2,"subType":4,"resource_id":41}]},)"
                         R"({"type":7,"index":2,"clips":[{"duration":1000,"trackPos":0,"type":7,"resource_id":-1,)"
                         R"("media_path":"tpl_2_0.cpl","properties":{"video_replaced":"","video_info":""}}]}]}})");
    SceneDocument content;
    content.tracks = {{.type = static_cast<int>(ResourceType::Video),
                       .clips = {{.type = static_cast<int>(ResourceType::Video),
                                  .subType = static_cast<int>(ResourceSubType::Network),
                                  .duration = 1000,
                                  .resource_id = 14}}}};
    ASSERT_TRUE(KeepTemplateClipContent(folder, 2, 0, content));
    app.ShowHome();
    const BoxCanceller canceller([&] { return !app.service.Requests(kMaterial).isEmpty(); });
    ASSERT_TRUE(app.home->window.onOpenOrCreateProjectClicked(folder));
    ASSERT_TRUE(canceller.cancelled);
    // The media list's lookup was cut short; the clips' were never asked.
    EXPECT_EQ(app.service.Requests(kMaterial).size(), 1);
    EXPECT_EQ(OpenedAddresses(),
              QStringList({"/unavailable-cloud-resource/11", "/unavailable-cloud-resource/13", sticker,
                           "/unavailable-cloud-resource/41", "/unavailable-cloud-resource/14"}));
    ASSERT_TRUE(projects.SaveProject());

    const QJsonObject saved = QJsonDocument::fromJson(ReadFile(scene)).object();
    const QJsonArray medias = saved["medias"].toArray();
    ASSERT_EQ(medias.size(), 1);
    EXPECT_EQ(medias[0]["id"], "12");
    EXPECT_EQ(medias[0]["filepath"], "");
    QStringList clips;
    for (const QJsonValue track : saved["doc"]["tracks"].toArray()) {
        for (const QJsonValue clip : track["clips"].toArray())
            clips << QString::number(clip["resource_id"].toInt()) + ' ' + clip["media_path"].toString();
    }
    EXPECT_EQ(clips, QStringList({"11 ", "13 ", "-1 " + sticker, "41 ", "-1 tpl_2_0.cpl"}));
    U7TemplateUtil::ResourceMap packed;
    QString unpacked;
    const std::optional<SceneDocument> kept =
        U7TemplateUtil::ReadCPL(DraftFolder(folder).TemplateFolder() + "/tpl_2_0.cpl", packed, unpacked);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->tracks.at(0).clips.at(0).resource_id, 14);
    EXPECT_EQ(kept->tracks.at(0).clips.at(0).media_path, "");

    app.service.Release();
    const auto material = [](const QString& address) {
        return QJsonObject{
            {"data", QJsonObject{{"materialInfo", QJsonObject{{"sourceFile", QJsonObject{{"previewUrl", address}}}}}}}};
    };
    // Asked in the order of the draft: the media list's, then the clips' track by track.
    for (const QString& address : {video, video, sticker, video})
        app.service.Answer(kMaterial, material(address));
    app.service.Answer(
        kVoiceStates,
        {{"data", QJsonObject{{"voiceGenerateList",
                               QJsonArray{QJsonObject{{"generateStatus", "Complete"},
                                                      {"resultVoice", QJsonObject{{"previewUrl", sound}}}}}}}}});
    ASSERT_TRUE(app.Editor()->openProject(folder));
    EXPECT_EQ(OpenedAddresses(), QStringList({video, sticker, sticker, sound, video}))
        << qPrintable(app.AskedPaths().join(' '));
    EXPECT_FALSE(MediaLinkManager::GetInstance().HasLostMaterial());
    const std::vector<AssetInfo> listed =
        AssetLibraryManager::GetInstance().GetAssets(AssetType::MEDIA_ASSET, AssetSourceType::NETWORK_MEDIA);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed.front().path, video);
    EXPECT_EQ(listed.front().resourceId, 12);
}

INSTANTIATE_TEST_SUITE_P(, OpeningADraft, testing::ValuesIn(kOpenings),
                         [](const auto& info) { return std::string(info.param.name); });

// The import does not wait for the service on the window's thread: what the template's clips name by id is asked for
// behind the busy box first, and a silent service leaves that clip lost.
TEST(ImportingATemplate, LooksItsCloudMaterialUpWhileTheWindowGoesOnAndLosesItToASilentService)
{
    SilentService app(SilentService::Start::LoggedOut);
    app.ShowHome();
    app.OpenEditor();
    ScriptedPrompts prompts;
    prompts.files = {{TemplateNamingACloudPicture("云模板", 11)}};
    const Heartbeat heartbeat;
    app.Editor()->importTemplate();
    EXPECT_EQ(app.service.Requests(kMaterial).size(), 1);
    EXPECT_LT(heartbeat.LongestGap(), std::chrono::milliseconds(500));
    EXPECT_GT(heartbeat.Beats(), 100);
    EXPECT_EQ(prompts.texts, QStringList()) << "the import failed";
    const std::vector<U7TrackClip*> clips = U7Cutter::Instance().GetClips();
    ASSERT_EQ(clips.size(), 1u);
    const U7TrackClip* inner = dynamic_cast<const U7TemplateClip&>(*clips[0]).GetTemplateClip(0, 0);
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->GetFilepath(), "/unavailable-cloud-resource/11");
}
