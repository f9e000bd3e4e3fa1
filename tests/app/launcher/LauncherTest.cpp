/*
 * Starts the real program as a child process, with a chosen command line, environment and set of
 * files, and judges it from outside by its exit code, output, log, window titles, requests to a
 * service and the files it leaves. Tests that need a draft first make one in this process through
 * U7ProjectManager, inside a session that ends before the program starts. Program copies the
 * environment and starts in its constructor, so variables, files and services have to be in place
 * before that line. Its destructor kills the program, so the end of a scope also ends the run.
 */
#include "Program.h"

#include "clipmodel/DraftFolder.h"
#include "clipmodel/U7Material.h"
#include "editing/U7Cutter.h"
#include "session/U7ProjectManager.h"
#include "shell/SessionFile.h"
#include "support/AppSession.h"
#include "support/CloudService.h"
#include "support/Media.h"

#include <QJsonDocument>
#include <QStandardPaths>
#include <gmock/gmock.h>

using namespace test;

namespace {

// An exit status keeps only eight bits on this platform, so 255 is also how an exit with -1
// arrives. It cannot be mixed up with the -1 of ExitCode(), which stands for no normal end.
constexpr int kRefused = 255;
const QString kGateTitle = "设备检查错误";

// Joins the bodies of the batches, so that a caller can look for an event without knowing which
// request carried it. With no request the result is empty and holds no event.
QByteArray EventsSentTo(const CloudService& service)
{
    QByteArray events;
    for (const LoggedRequest& request : service.Requests("/point/pcBatchView"))
        events += request.body;
    return events;
}

/// Whether the process has a graphics driver mapped.
bool LoadedTheDriver(qint64 process)
{
    // The maps file lists each library mapped into the process, and Mesa's drivers have names that
    // end in _dri.so.
    return ReadFile(QString("/proc/%1/maps").arg(process)).contains("_dri.so");
}

/// A drafts folder of its own that holds the draft "旅行"; empty when it could not be made.
QString RootWithADraft()
{
    const QString root = ScratchPath("草稿箱");
    // Lives until the return, so no session of this process is open on the draft when the caller
    // starts the program.
    const AppSession session;
    U7ProjectManager::SetDefaultRoot(root);
    if (!U7ProjectManager::Instance().CreateProject("旅行", {}))
        return {};
    U7ProjectManager::Instance().CloseProject();
    return root;
}

} // namespace

TEST(Launcher, AnyOtherCommandLineGetsTheUsage)
{
    // Among these are a wrong order (-s before -p), a -b without its value, an option in the wrong
    // case and an edition without a draft. In the last line, either N is the backend and -s has no
    // name, or -s takes the option's name and N is left over.
    for (const char* line : {"--help", "-p D", "-s N -p D", "-p D -s N -x Y", "-p D -s N -b", "-P D -s N", "-b EC",
                             "--render-backend=opengl D", "-p D -s --render-backend N"}) {
        Program veldra(QString(line).split(' '));
        // Waits for the end, so the output read next is complete.
        EXPECT_EQ(veldra.ExitCode(), kRefused) << line;
        EXPECT_EQ(veldra.readAllStandardOutput(),
                  "Usage: " + veldra.program().toUtf8() +
                      " -p Project_Dir -s Scene_Name [--render-backend=d3d11|opengl]\n");
    }
    // Eight refused starts must not have made even the default drafts folder.
    EXPECT_FALSE(QDir(U7ProjectManager::DefaultProjectRoot()).exists());
}

TEST(Launcher, OneDraftsFolderInPlaceOfTheDraftsFolderIsToldWhatTheOptionTakes)
{
    const QString root = RootWithADraft();
    ASSERT_FALSE(root.isEmpty());
    Program veldra({"-p", root + "/旅行", "-s", "旅行"});
    EXPECT_EQ(veldra.ExitCode(), kRefused);
    EXPECT_EQ(QString::fromUtf8(veldra.readAllStandardOutput()),
              root +
                  "/旅行 is the folder of one draft: -p takes the folder that holds the drafts, and -s the name of a "
                  "draft in it.\n");
}

TEST(Launcher, StartsWithNoServiceInEitherLanguageAndEndsWithItsWindow)
{
    for (const auto& [language, title] : {std::tuple{"", "Veldra"}, {"en", "Sorne"}}) {
        // Has to come before the program is constructed, which is when it gets its copy of the
        // environment.
        qputenv("U7_UI_LANGUAGE", language);
        Program veldra;
        ASSERT_TRUE(veldra.Shows(title));
        // The key goes to whichever window has the keyboard; Shows() has just waited until that is
        // this one.
        veldra.Press("alt+F4");
        EXPECT_EQ(veldra.ExitCode(), 0) << qPrintable(veldra.Log());
        // Holds only once the process has ended. Checked in each pass, so a leftover is reported
        // with the language that left it.
        EXPECT_THAT(QDir::temp().entryList({"U7Temp_*"}), testing::IsEmpty());
    }
}

TEST(Launcher, OnlyADraftsEditorLoadsTheGraphicsDriver)
{
    const QString root = RootWithADraft();
    ASSERT_FALSE(root.isEmpty());
    {
        Program veldra;
        ASSERT_TRUE(veldra.Shows("Veldra"));
        // Checked once the window has the keyboard, when a driver needed for showing it would
        // already be mapped.
        EXPECT_FALSE(LoadedTheDriver(veldra.processId()));
    }
    const Program veldra({"-p", root, "-s", "旅行"});
    // Polls, because nothing has been waited for since the process was started.
    EXPECT_TRUE(WaitUntil([&] { return LoadedTheDriver(veldra.processId()); }));
}

TEST(Launcher, ADraftsEditorWithoutAGraphicsDriverSaysSoAndEndsBeforeItsWindowShows)
{
    const QString root = RootWithADraft();
    ASSERT_FALSE(root.isEmpty());
    // The driver's loader finds no driver at all.
    qputenv("__EGL_VENDOR_LIBRARY_FILENAMES", ScratchPath("none.json").toUtf8());
    Program veldra({"-p", root, "-s", "旅行"});
    ASSERT_TRUE(veldra.Shows("错误"));
    // The box and the splash under it.
    EXPECT_EQ(veldra.WindowsOnShow(), 2);
    veldra.Press("Return");
    EXPECT_EQ(veldra.ExitCode(), EXIT_FAILURE);
    EXPECT_TRUE(veldra.Log().contains("U7Cutter: D3D11 init failed, falling back to OpenGL"));
}

TEST(Launcher, TheLastEventsReachTheService)
{
    const CloudService service;
    Program veldra;
    ASSERT_TRUE(veldra.Shows("Veldra"));
    veldra.Press("alt+F4");
    // Also waits for the process to end, so the last event has had its chance to arrive before the
    // requests are read.
    ASSERT_EQ(veldra.ExitCode(), 0);
    EXPECT_TRUE(EventsSentTo(service).contains("AppInit"));
    EXPECT_TRUE(EventsSentTo(service).contains("AppExit"));
}

TEST(Launcher, ASilentServiceHoldsUpNeitherTheStartNorTheEnd)
{
    const CloudService service;
    // Each request, whatever its path, is left without an answer for the whole run.
    service.Script(CloudService::kAnyPath, {.hang = true, .times = Fault::kAlways});
    Program veldra;
    ASSERT_TRUE(veldra.Shows("Veldra"));
    veldra.Press("alt+F4");
    // waitForFinished() gives up after 30 seconds by default, so an exit held up by the service
    // comes out as -1.
    EXPECT_EQ(veldra.ExitCode(), 0);
}

TEST(Launcher, TheBackendComesFromTheCommandLineThenTheEnvironmentThenTheConfiguration)
{
    // The last field is the expected result. In the third case an option without a value counts as
    // not given, and " OpenGL " is taken despite its spaces and capitals. In the fourth, the
    // environment's opengl beats the configured d3d11. In the last, d3d11 wins over the later
    // option, the environment and the configuration.
    const struct {
        QStringList arguments;
        QByteArray inherited;
        QByteArray configured;
        bool openGl;
    } cases[] = {
        {{}, {}, {}, false},
        {{}, {}, " D3D11 ", false},
        {{"--render-backend"}, {}, " OpenGL ", true},
        {{}, "opengl", "d3d11", true},
        {{"--render-backend", "opengl"}, "d3d11", {}, true},
        {{"--render-backend=d3d11", "--render-backend", "opengl"}, "opengl", "opengl", false},
    };
    const QString root = U7ProjectManager::DefaultProjectRoot();
    for (const auto& [arguments, inherited, configured, openGl] : cases) {
        // The mark of an earlier pass would end the wait below at once, before this pass's program
        // had chosen its backend.
        QFile::remove(root + "/.firstLoad");
        WriteFile(root + "/appConfig.json", R"({"renderBackend": ")" + configured + "\"}");
        // Unset rather than set to empty, so that the case without a variable really has none.
        inherited.isEmpty() ? qunsetenv("U7_RENDER_BACKEND") : qputenv("U7_RENDER_BACKEND", inherited);
        const Program veldra(arguments);
        ASSERT_TRUE(WaitUntil([] { return !U7ProjectManager::IsAppFirstLoad(); }));
        // The log must have the message exactly when OpenGL is not expected: two equal truth
        // values fail.
        EXPECT_NE(veldra.Log().contains("Skipping OpenGL version gate"), openGl) << qPrintable(arguments.join(' '));
    }
}

TEST(Launcher, ADraftOnTheCommandLineBringsItsEditionAndTheSessionAboveItsFolder)
{
    const CloudService service;
    const QString token = service.SignIn();
    // The space and the Chinese characters check that the path comes through the command line
    // whole.
    const QString folder = ScratchPath("外部/草稿 箱");
    QDir().mkpath(folder);
    ASSERT_TRUE(SessionFile::Write(SessionFile::PathIn(ScratchPath("外部")), {"tester", {}, {}, token}));

    // The backend option stands between -p and -s on purpose: it may split the draft's own
    // options.
    const Program veldra({"-p", folder, "--render-backend", "opengl", "-s", "旅行", "-b", "EC"});
    ASSERT_TRUE(WaitUntil([&] { return !service.Requests("/user/userInfo").isEmpty(); }));
    // A copy, since the list of requests it is taken from is gone after this line.
    const auto headers = service.Requests("/user/userInfo").first().headers;
    EXPECT_EQ(headers["access-token"], token);
    EXPECT_EQ(headers["branch-code"], "EC");
    EXPECT_FALSE(veldra.Log().contains("Skipping OpenGL version gate"));
}

TEST(Launcher, ADraftOnTheCommandLineFindsTheLoginThatTheLastSuchStartKeptInItsFolder)
{
    const CloudService service;
    const QString token = service.SignIn();
    const QString folder = ScratchPath("草稿箱");
    QDir().mkpath(folder);
    // Where a login is kept when the drafts folder was given on the command line: the drafts folder itself.
    ASSERT_TRUE(SessionFile::Write(SessionFile::PathIn(folder), {"tester", {}, {}, token}));

    const Program veldra({"-p", folder, "--render-backend", "opengl", "-s", "旅行", "-b", "EC"});
    ASSERT_TRUE(WaitUntil([&] { return !service.Requests("/user/userInfo").isEmpty(); }));
    EXPECT_EQ(service.Requests("/user/userInfo").first().headers["access-token"], token);
}

TEST(Launcher, ADraftOnTheCommandLineAsksAboutItsAutoSaveOverTheSplash)
{
    const QString root = ScratchPath("草稿箱");
    QString sceneFile;
    {
        const AppSession session;
        U7ProjectManager::SetDefaultRoot(root);
        ASSERT_TRUE(U7ProjectManager::Instance().CreateProject("旅行", {}));
        // Asked for while the project is open, because the path is needed after it has been
        // closed.
        sceneFile = DraftFolder(U7ProjectManager::Instance().GetProjectPath()).FindProjectJson();
        U7ProjectManager::Instance().CloseProject();
    }
    // As a killed program leaves it: an autosave that differs from the draft.
    WriteFile(root + "/旅行/.autosave/autosave.json", ReadFile(sceneFile) + "\n");

    const Program veldra({"-p", root, "-s", "旅行"});
    ASSERT_TRUE(veldra.Shows("发现自动保存文件"));
    // The question and the splash under it; alone, the desktop may keep the question out of sight.
    EXPECT_EQ(veldra.WindowsOnShow(), 2);
    veldra.Press("Return");
    EXPECT_TRUE(veldra.Shows("Veldra"));
}

TEST(Launcher, AskedToEndItKeepsTheOpenDraftAndItsPictureForTheList)
{
    const QString root = ScratchPath("草稿箱");
    QString folder;
    {
        const AppSession session;
        U7ProjectManager::SetDefaultRoot(root);
        ASSERT_TRUE(U7ProjectManager::Instance().CreateProject("旅行", {}));
        folder = U7ProjectManager::Instance().GetProjectPath();
        const U7Material video(ResourceType::Video, MakeVideo("film.mp4", {.frames = 30}), "film");
        ASSERT_TRUE(U7Cutter::Instance().AddClip(&video));
        ASSERT_TRUE(U7ProjectManager::Instance().SaveProject());
        U7ProjectManager::Instance().CloseProject();
        U7ProjectManager::SetDefaultRoot({});
    }
    // As the empty draft's first save left it.
    QImage black(64, 36, QImage::Format_RGB32);
    black.fill(Qt::black);
    ASSERT_TRUE(black.save(DraftFolder(folder).ThumbnailFile()));

    Program veldra({"-p", root, "-s", "旅行"});
    ASSERT_TRUE(veldra.Shows("Veldra"));
    // The title says nothing of the film being drawn, so the editor gets some time before it is
    // asked to end.
    RunEventsFor(std::chrono::seconds(2));
    veldra.terminate();
    ASSERT_TRUE(veldra.waitForFinished());
    // terminate() sends SIGTERM, and Qt reports an end by signal as CrashExit. The draft is thus
    // kept although the process still dies of the signal.
    EXPECT_EQ(veldra.exitStatus(), QProcess::CrashExit);
    const QImage picture(DraftFolder(folder).ThumbnailFile());
    ASSERT_FALSE(picture.isNull());
    // The middle of the bottom left quarter: in a picture of 64 by 36 this is the pixel (16, 27).
    const QRgb seen = picture.pixel(picture.width() / 4, picture.height() * 3 / 4);
    // Adds up the differences in red and blue and allows for small shifts in colour; green is not
    // compared.
    EXPECT_LT(qAbs(qRed(seen) - qRed(kBottomLeft)) + qAbs(qBlue(seen) - qBlue(kBottomLeft)), 40)
        << qPrintable(QColor(seen).name());
    EXPECT_THAT(QDir::temp().entryList({"U7Temp_*"}), testing::IsEmpty());
}

TEST(Launcher, AskedToEndItKeepsASavedDraftThatHasNoTrackInEitherEdition)
{
    // A draft saved with no clip on the timeline, as a user leaves one to fill later: it is the user's all the same.
    const QString root = ScratchPath("草稿箱");
    QString sceneFile;
    {
        const AppSession session;
        U7ProjectManager::SetDefaultRoot(root);
        ASSERT_TRUE(U7ProjectManager::Instance().CreateProject("12月30日", {}));
        sceneFile = DraftFolder(U7ProjectManager::Instance().GetProjectPath()).FindProjectJson();
        U7ProjectManager::Instance().CloseProject();
        U7ProjectManager::SetDefaultRoot({});
    }
    // Both editions open the same draft in turn, so the second start also needs what the first one
    // left.
    for (const QStringList& edition : {QStringList(), QStringList{"-b", "EC"}}) {
        Program veldra(QStringList{"-p", root, "-s", "12月30日"} + edition);
        ASSERT_TRUE(veldra.Shows("Veldra")) << edition.join(' ').toStdString();
        veldra.terminate();
        ASSERT_TRUE(veldra.waitForFinished());
        EXPECT_EQ(veldra.exitStatus(), QProcess::CrashExit);
        EXPECT_TRUE(QFileInfo::exists(sceneFile)) << edition.join(' ').toStdString();
    }
    // And the list of drafts at the next start has it.
    EXPECT_EQ(DraftFolder::FindAll(root), QStringList{QFileInfo(sceneFile).path()});
}

TEST(Launcher, ASettingIsKeptAtOnceInTheOneFileThatEveryStartReads)
{
    const QString root = ScratchPath("草稿箱");
    {
        const AppSession session;
        U7ProjectManager::SetDefaultRoot(root);
        ASSERT_TRUE(U7ProjectManager::Instance().CreateProject("旅行", {}));
        U7ProjectManager::Instance().CloseProject();
        U7ProjectManager::SetDefaultRoot({});
    }
    // The drafts root given at the start keeps the settings beside the drafts.
    const QString settings = root + "/appConfig.json";
    // Reads the file anew at each call. A missing or half-written file gives an undefined value,
    // which equals neither true nor false, so the wait goes on.
    const auto rulers = [&] { return QJsonDocument::fromJson(ReadFile(settings))["rulerEnabled"]; };

    // Each start turns the rulers over, and is killed: only the file that the next start reads can say they were on.
    for (const bool on : {true, false}) {
        Program veldra({"-p", root, "-s", "旅行"});
        ASSERT_TRUE(veldra.Shows("Veldra"));
        veldra.Press("ctrl+p");
        EXPECT_TRUE(WaitUntil([&] { return rulers() == on; })) << on;
    }
    EXPECT_FALSE(QFile::exists(U7ProjectManager::DefaultProjectRoot() + "/appConfig.json"));
}

TEST(Launcher, ADraftsRootOnTheCommandLineHoldsAllThatTheProgramKeepsBesideTheDrafts)
{
    const QString root = RootWithADraft();
    ASSERT_FALSE(root.isEmpty());
    // Making the draft may already have left these in the folder. They are removed so that
    // whatever is found later comes from the program.
    for (const QString& made : {"/fontList.json", "/.firstLoad", "/appConfig.json"})
        QFile::remove(root + made);
    QDir(root + "/.cloudMediaCache").removeRecursively();
    // The edition's own root, which a start without a drafts folder would use.
    const QString editionRoot =
        QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0) + "/veldra_cormy";

    Program veldra({"-p", root, "-s", "旅行", "-b", "EC"});
    ASSERT_TRUE(veldra.Shows("Veldra"));
    // Changes a setting, which makes the program write its configuration file.
    veldra.Press("ctrl+p");
    for (const QString& kept : {"/appConfig.json", "/fontList.json", "/.firstLoad", "/.cloudMediaCache/Video"})
        EXPECT_TRUE(WaitUntil([&] { return QFileInfo::exists(root + kept); })) << kept.toStdString();
    EXPECT_FALSE(QFileInfo::exists(editionRoot))
        << QDir(editionRoot).entryList(QDir::AllEntries | QDir::Hidden).join(' ').toStdString();
}

TEST(OpenGlGate, ADriverThatCannotRunTheProgramEndsIt)
{
    qputenv("MESA_GL_VERSION_OVERRIDE", "3.3COMPAT");
    Program veldra({"--render-backend=opengl"});
    ASSERT_TRUE(veldra.Shows(kGateTitle));
    veldra.Press("Return");
    EXPECT_EQ(veldra.ExitCode(), kRefused);
    // A refused start must still count as the first, or the next one could pass over the check.
    EXPECT_TRUE(U7ProjectManager::IsAppFirstLoad());
}

TEST(OpenGlGate, AnOldDriverGetsAWarningAndIsCheckedAgain)
{
    // With 3.3 the program ends after the message; with 4.2 the same title is only a warning, and
    // the start goes on.
    qputenv("MESA_GL_VERSION_OVERRIDE", "4.2COMPAT");
    const Program veldra({"--render-backend=opengl"});
    ASSERT_TRUE(veldra.Shows(kGateTitle));
    veldra.Press("Return");
    EXPECT_TRUE(veldra.Shows("Veldra"));
    EXPECT_TRUE(U7ProjectManager::IsAppFirstLoad());
}
