#include "CommandLine.h"
#include "LeakSuppressions.h"
#include "OpenGlGate.h"
#include "PlatformApplication.h"
#include "PlatformCrash.h"
#include "PlatformFonts.h"
#include "PlatformGlContext.h"
#include "account/AccountDialogs.h"
#include "ai/fission/VideoFissionWidget.h"
#include "ai/image/agent/PictureAgent2Widget.h"
#include "ai/image/firstagent/FirstPictureAgentPage.h"
#include "editor/MainWindow.h"
#include "home/InitialWidget.h"
#include "kit/Prompts.h"
#include "kit/Theme.h"
#include "kit/Translations.h"
#include "render/U7RenderDeviceFactory.h"
#include "session/FirstPicturesAhead.h"
#include "session/U7ProjectManager.h"
#include "shell/SplashScreen.h"
#include "shell/U7AppConfig.h"
#include "shell/U7Application.h"
#include "shell/U7CERUtility.h"
#include "shell/U7Controller.h"
#include "shell/U7VideoApp.h"
#include "text/U7FontDatabase.h"
#include "transport/U7HttpCallUtil.h"

#include <QDir>
#include <QScopeGuard>

#include <cstdio>
#include <future>

namespace {

constexpr int kCannotStart = -1;

int Run(const CommandLine& command)
{
    SplashScreen splash(SplashScreen::Occasion::Starting);
    splash.Show(Tr("加载中..."));

    U7VideoApp::GetU7VideoApp()->Initialize();
    // A draft's editor starts its render device at once, and the graphics driver takes a while to load: it loads while
    // the window is made. Not sooner: the libraries that the splash and the engine load would wait for the driver's to
    // be loaded. The start window alone never loads it.
    if (!command.projectFolder.isEmpty() && U7RenderDeviceFactory::ResolvePreferredBackend() == U7RenderBackend::D3D11)
        platform::BeginOpeningOffScreenDisplay();
    U7CERUtility::NoteEngineStarted();
    // Asked to end, by the session ending or by another program: the draft is kept as leaving the editor keeps it.
    platform::OnTerminationRequest([](int signal) {
        U7VideoApp::GetU7VideoApp()->LeaveWork();
        platform::EndAsSignalled(signal);
    });
    // After the windows, which use both to the last.
    const auto singletons = qScopeGuard([] {
        U7Controller::Destroy();
        U7VideoApp::Destroy();
    });

    // A draft's editor makes its font chooser with its panels, and the chooser lists the installed fonts, which a first
    // start reads from every font file: they are read while the window is made. Ended before the engine.
    std::future<void> fonts;
    if (!command.projectFolder.isEmpty())
        fonts = std::async(std::launch::async, [] { U7FontDatabase::GetInstance()->EnsureSystemFonts(); });

    const QString folder = command.projectFolder.isEmpty() ? QString() : QDir(command.projectFolder).absolutePath();
    // And its first pictures are decoded meanwhile, for its clips to take over. Ended before the engine too.
    std::future<void> pictures;
    if (!folder.isEmpty())
        pictures = std::async(std::launch::async,
                              [draft = folder + '/' + command.sceneName] { DecodeFirstPicturesAhead(draft); });
    RegisterAccountDialogs();
    RegisterImageAgentPages();
    RegisterFirstPictureAgentPage();
    RegisterVideoFissionPage();
    InitialWidget home(folder, [] { return std::make_unique<MainWindow>(); });
    QObject::connect(&home, &QDialog::finished, [] { QCoreApplication::exit(EXIT_SUCCESS); });
    if (folder.isEmpty()) {
        splash.close();
        home.show();
    } else {
        // While the draft loads, nothing else is on show to put a question over, such as whether to take its autosave.
        home.OpenSceneInProject(folder, command.sceneName);
        splash.close();
    }
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv)
{
    if (platform::IsCrashReporter(argv[0]))
        return U7CERUtility::ReportCrash(argc, argv);
    U7CERUtility::InstallCrashHandlers();

    const auto command = CommandLine::Parse(QStringList(argv + 1, argv + argc));
    if (!command) {
        std::printf("Usage: %s -p Project_Dir -s Scene_Name [--render-backend=d3d11|opengl]\n", argv[0]);
        return kCannotStart;
    }
    if (const QString misplaced = command->MisplacedDraft(); !misplaced.isEmpty()) {
        std::printf("%s\n", misplaced.toUtf8().constData());
        return kCannotStart;
    }
    if (command->renderBackend)
        qputenv("U7_RENDER_BACKEND", command->renderBackend->toUtf8());
    sVeldraBranchCode = command->edition.toStdString();
    // A drafts folder given here is the drafts root from the first file read on: the settings, the font list, the
    // first-start marker and the cloud media cache live beside the drafts, never under the edition's own root.
    if (!command->projectFolder.isEmpty())
        U7ProjectManager::SetDefaultRoot(QDir(command->projectFolder).absolutePath());

    platform::PrepareWindowedApplication();
    // Qt is not shown the arguments: it would take a draft named "-style" for an option of its own.
    int programOnly = 1;
    U7Application application(programOnly, argv);
    // No window is on show between the start window and the editor, where closing a message would end the program.
    QApplication::setQuitOnLastWindowClosed(false);
    Theme::Apply();
    InstallTranslations(U7Controller::StartsInEnglish());
    Prompts::ServeEngine();

    U7AppConfig::Instance().load();
    U7AppConfig::Instance().applyRenderBackendEnv();
    // The splash's text needs it, and it is read meanwhile. After the last change of the environment, which it reads.
    platform::BeginReadingFontConfiguration();
    return PassOpenGlGate() ? Run(*command) : kCannotStart;
}
