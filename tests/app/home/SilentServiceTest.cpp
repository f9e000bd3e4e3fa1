#include "Home.h"

#include "account/AccountDialogs.h"
#include "clipmodel/DraftFolder.h"
#include "clipmodel/MediaLinkManager.h"
#include "clips/U7TemplateClip.h"
#include "editor/MainWindow.h"
#include "resources/ai/AiVoiceResultWidget.h"
#include "resources/ai/PageMusicAiVoiceWidget.h"
#include "shell/PageSubType.h"
#include "shell/PageType.h"
#include "shell/SessionFile.h"
#include "shell/U7VideoApp.h"
#include "shell/U7VoiceActing.h"
#include "shell/controls/VoiceListWidget.h"

#include "support/AppEditor.h"
#include "support/AppPrompts.h"
#include "support/CloudService.h"
#include "support/EngineTemplates.h"
#include "support/Sandbox.h"

#include <QProgressDialog>
#include <QPushButton>

#include <QElapsedTimer>

#include <algorithm>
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
    QElapsedTimer acting;
    acting.start();
    silent.act(app);
    EXPECT_LT(acting.elapsed(), std::chrono::milliseconds(kCallLimit).count() / 2);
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

TEST(OpeningADraftFromTheStartWindow, StopsWaitingForTheServiceWhenTheBoxIsCancelled)
{
    SilentService app(SilentService::Start::LoggedOut);
    const QString folder = DraftNamingAMaterialById();
    app.ShowHome();
    bool cancelled = false;
    QTimer canceller;
    QObject::connect(&canceller, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget()); box && !cancelled) {
            cancelled = true;
            box->cancel();
        }
    });
    canceller.start(100);
    QElapsedTimer opening;
    opening.start();
    ASSERT_TRUE(app.home->window.onOpenOrCreateProjectClicked(folder));
    EXPECT_TRUE(cancelled);
    EXPECT_LT(opening.elapsed(), std::chrono::milliseconds(kCallLimit).count() / 2);
    EXPECT_EQ(app.service.Requests(kMaterial).size(), 1);
    EXPECT_EQ(MediaLinkManager::GetInstance().GetLostMaterials().size(), 1);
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
