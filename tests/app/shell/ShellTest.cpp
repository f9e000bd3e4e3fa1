#include "clipmodel/U7Material.h"
#include "compositor/PreviewReferenceLine.h"
#include "kit/GenerationTaskManager.h"
#include "shell/U7AppConfig.h"
#include "shell/U7Application.h"
#include "shell/U7Controller.h"
#include "shell/U7DeviceUtility.h"
#include "shell/U7FileTimeUtil.h"
#include "shell/U7PasswordResetEntry.h"
#include "shell/U7VideoApp.h"
#include "shell/U7VoiceActing.h"

#include "support/AppSession.h"
#include "support/CloudService.h"
#include "support/Media.h"
#include "support/Sandbox.h"
#include "support/Wait.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>
#include <QVBoxLayout>
#include <gmock/gmock.h>

using namespace test;

/// Takes the place of the browser and the file manager.
class Desktop : public QObject {
    Q_OBJECT

public:
    // The handler is found by its slot name at run time, so renaming Open without changing this
    // string compiles and then opens nothing.
    Desktop()
    {
        for (const char* scheme : kSchemes)
            QDesktopServices::setUrlHandler(scheme, this, "Open");
    }
    // Gives the schemes back, so that a later test does not send its addresses to an object that
    // is gone.
    ~Desktop() override
    {
        for (const char* scheme : kSchemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }

    Q_SLOT void Open(const QUrl& url) { opened.append(url.toString()); }

    QStringList opened;

private:
    static constexpr const char* kSchemes[] = {"http", "https", "file"};
};

TEST(Application, HooksTakeTheMouseFromTheWidgetsUntilTheyAreRemoved)
{
    QPushButton button;
    button.resize(200, 100);
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&button));
    const QSignalSpy clicked(&button, &QPushButton::clicked);
    U7Application* application = U7Application::Instance();
    QList<int> seen;
    // The hooks get a global x. Taking off the button's own global left edge makes the numbers
    // independent of where the window was placed.
    const auto note = [&](int x) { seen.append(x - button.mapToGlobal(QPoint()).x()); };

    // The press comes before the hooks, so the button is already down. If the release reached it,
    // it would emit clicked, which is what the count of 0 below rules out.
    QTest::mousePress(button.windowHandle(), Qt::LeftButton, {}, {10, 10});
    application->installMouseMoveCB(note);
    // This hook removes itself while it is running. The captured string is read after that, which
    // works only if the application keeps the callable alive until the call returns.
    application->installMouseReleaseCB([&, kept = QString("held by the hook")](int x) {
        application->uninstallMouseMoveCB();
        application->uninstallMouseReleaseCB();
        EXPECT_EQ(kept, "held by the hook");
        note(x);
    });
    QTest::mouseMove(button.windowHandle(), {50, 10});
    QTest::mouseRelease(button.windowHandle(), Qt::LeftButton, {}, {50, 10});
    // One 50 comes from the move and one from the release, both at x = 50 within the button.
    EXPECT_EQ(seen, QList<int>({50, 50}));
    EXPECT_EQ(clicked.size(), 0);

    QTest::mouseClick(button.windowHandle(), Qt::LeftButton, {}, {20, 20});
    EXPECT_EQ(clicked.size(), 1);
}

TEST(Application, TabSwitchesPanelsInTheEditorsWindowOnly)
{
    const QSignalSpy switched(U7Application::Instance(), &U7Application::switchPanel);
    // Two windows with two keys each make four presses, of which a single one may switch panels.
    // The object name is what tells the windows apart.
    for (const char* name : {"Other", "MainWindow"}) {
        QWidget window;
        window.setObjectName(name);
        window.show();
        QTest::keyClick(window.windowHandle(), Qt::Key_Tab);
        QTest::keyClick(window.windowHandle(), Qt::Key_Backtab, Qt::ShiftModifier);
    }
    EXPECT_EQ(switched.size(), 1);
}

TEST(Application, TabInAFieldOfTheEditorsWindowMovesOnAndSwitchesNoPanel)
{
    const QSignalSpy switched(U7Application::Instance(), &U7Application::switchPanel);
    QWidget window;
    window.setObjectName("MainWindow");
    auto* layout = new QVBoxLayout(&window);
    auto* first = new QLineEdit(&window);
    auto* second = new QLineEdit(&window);
    layout->addWidget(first);
    layout->addWidget(second);
    window.show();
    // Keyboard focus needs an active window, and the test does not wait for the window system to
    // grant it.
    QApplication::setActiveWindow(&window);
    first->setFocus();
    const QSignalSpy finished(first, &QLineEdit::editingFinished);
    // Through the window, as the keys of a real keyboard come.
    for (const Qt::Key key : {Qt::Key_1, Qt::Key_2})
        QTest::keyClick(window.windowHandle(), key);
    QTest::keyClick(window.windowHandle(), Qt::Key_Tab);
    EXPECT_EQ(first->text(), "12");
    // Leaving the first field by Tab ends its editing exactly once. A Tab delivered twice, or
    // swallowed by the panel switch, would show here or in the focus check.
    EXPECT_EQ(finished.size(), 1);
    EXPECT_EQ(QApplication::focusWidget(), second);
    EXPECT_EQ(switched.size(), 0);
}

TEST(Controller, TheMonitorGoesToAMaterialAndBackToTheDraft)
{
    AppDraft draft;
    ASSERT_TRUE(draft->InitializeOutput(nullptr));
    // The clip is selected so that the later check for an empty selection proves that the switch
    // cleared it.
    draft->SelectTrackClip({draft.Add(MakeVideo("draft.mp4", {.frames = 30}))});
    // Ten times as long as the draft's 30 frames, so the length reported on the way back shows
    // whose it is.
    const U7Material material(ResourceType::Video, MakeVideo("material.mp4", {.frames = 300}), "material");
    U7Controller* controller = U7Controller::GetU7Controller();
    const QSignalSpy stopped(controller, &U7Controller::stopPreview);
    const QSignalSpy length(draft.Cutter(), &U7Cutter::mediaLengthChanged);

    // A null material is no switch: the time of the last switch stays 0 and no stop is announced.
    controller->SwitchToPreview(nullptr);
    EXPECT_EQ(controller->GetLastSwitchTime(), 0u);
    controller->SwitchToPreview(&material);
    // Repeating the switch to the same material must not stop the preview again, hence a single
    // stop for both calls.
    controller->SwitchToPreview(&material);
    EXPECT_TRUE(controller->IsPreviewingMaterial());
    EXPECT_TRUE(draft->GetSelectTrackClips().empty());
    // No play call is made here. The preview scene has to advance by itself after the switch.
    EXPECT_TRUE(WaitUntil([&] { return controller->GetPreviewScene().GetCurTime() > Frame(1); }));
    EXPECT_EQ(stopped.size(), 1);

    // Asked for while the material is still showing, this position is where the draft must stand
    // once the monitor is back.
    controller->PreviewCutter(Frame(12));
    controller->SwitchToCutter();
    EXPECT_FALSE(controller->IsPreviewingMaterial());
    EXPECT_EQ(stopped.size(), 2);
    ASSERT_EQ(length.size(), 1);
    EXPECT_EQ(length[0][0].value<U7Time>(), Frame(30));
    EXPECT_TRUE(WaitUntil([&] { return draft->GetCurTime() == Frame(12); }));
}

TEST(AppConfig, WhatTheFileLacksKeepsItsValueAndEverythingIsSavedAgain)
{
    U7AppConfig config;
    // Both start as true to separate two cases: showTransparentGrid is absent from the file and
    // keeps its value, while showSafetyZone is present as the number 1, no boolean, and ends as
    // false.
    config.showSafetyZone = config.showTransparentGrid = true;
    // The backend name is trimmed and lowered, so " Vulkan" is saved as "vulkan". In the template
    // list the 7 is dropped, and the empty line object is filled with default values.
    WriteFile(U7AppConfig::configFilePath(), R"({"rulerEnabled": true, "showSafetyZone": 1, "renderBackend": " Vulkan",
        "referenceLineTemplates": [7, {"name": "三分", "lines": [{}]}]})");
    config.load();
    // The second load meets broken JSON and must leave the values of the first one untouched.
    WriteFile(U7AppConfig::configFilePath(), "{");
    config.load();
    config.applyRenderBackendEnv();
    config.save();

    EXPECT_FALSE(qEnvironmentVariableIsSet("U7_RENDER_BACKEND"));
    // Parsed documents are compared, so key order and spacing in the saved file do not matter.
    EXPECT_EQ(QJsonDocument::fromJson(ReadFile(U7AppConfig::configFilePath())), QJsonDocument::fromJson(R"({
        "rulerEnabled": true, "showSafetyZone": false, "showTransparentGrid": true, "renderBackend": "vulkan",
        "referenceLineTemplates": [{"name": "三分", "crosshairEnabled": false,
                                    "lines": [{"vertical": true, "position": 0, "color": "#ff0066ff"}]}]})"));
}

namespace {

class CloudCalls : public testing::Test {
protected:
    // Members are built in this order and destroyed in reverse, so the service is up before the
    // session starts and outlasts it. Each test gets a fresh set, but app points to the one shared
    // instance.
    CloudService service;
    AppSession session;
    U7VideoApp* app = U7VideoApp::GetU7VideoApp();
    Desktop desktop;
};

} // namespace

TEST_F(CloudCalls, OnlyALaterVersionIsOffered)
{
    for (const char* latest : {"1.5.0.0", "1.5", "1.4.10", "", "1.5.0.1", "1.10"}) {
        // The content repeats the version, so each prompt's text tells which reply raised it.
        const QJsonObject data{
            {"latestVersion", latest}, {"latestContent", latest}, {"latestDownloadUrl", "https://example.test/get"}};
        service.Answer("/system/getWindowsAppLatestVersion", {{"code", 0}, {"data", data}});
        app->CheckVersion();
    }
    session.prompts.buttons = {1, 0};
    ASSERT_TRUE(WaitUntil([&] { return session.prompts.texts.size() >= 2; }));
    // Gives a wrongly raised third prompt time to appear before the texts are compared.
    RunEventsFor(std::chrono::milliseconds(300));
    const QString lead = "为了更好的使用体验，请尽快更新至最新版本：\n";
    EXPECT_THAT(session.prompts.texts, testing::UnorderedElementsAre(lead + "1.5.0.1", lead + "1.10"));
    EXPECT_EQ(desktop.opened, QStringList{"https://example.test/get"});
}

TEST_F(CloudCalls, AGenerationIsRegisteredUnderItsKindAndAnsweredUnderItsId)
{
    using Jobs = GenerationTaskManager;
    const QString token = service.SignIn();
    // For "TextToVideo", either a start image ("7") or a reference ({3}) makes the job
    // ImageToVideo, and "NoImage" without references leaves it TextToVideo. "TextToImageAgent"
    // stays TextToImage even with an image.
    const std::tuple<QString, QString, QList<int>, Jobs::GenerationType> cases[] = {
        {"TextToImageAgent", "7", {}, Jobs::TextToImage},
        {"TextToVideo", "NoImage", {}, Jobs::TextToVideo},
        {"TextToVideo", "NoImage", {3}, Jobs::ImageToVideo},
        {"TextToVideo", "7", {}, Jobs::ImageToVideo},
    };
    QStringList answered;
    for (const auto signal : {&U7VideoApp::submitGenerateImageFinished, &U7VideoApp::submitImageGenerateVideoFinished})
        QObject::connect(app, signal, [&](int, const QString&, const QString& id) { answered.append(id); });

    for (const auto& [kind, start, references, type] : cases) {
        // A submission blocks, and waits on a worker as the pages make it.
        const QString id = test::OnWorker([&] {
            return app->TextToVideoSubmitGenerate(token, 1, "一只猫", kind, "model", "5", start, "NoImage", "16:9",
                                                  "720p", "plain", "ReferenceFrame", references);
        });
        EXPECT_EQ(Jobs::GetInstance()->GetPrompt(type, id), "一只猫");
        EXPECT_TRUE(WaitUntil([&] { return answered.contains(id); }));
    }
    // The first request is that of the first case. Its start image appears as imageResourceIds,
    // while the "NoImage" passed after it leaves no entry.
    EXPECT_EQ(service.Requests("/aiGenerate/submitAiGenerate").first().Json()["params"].toObject(),
              QJsonObject({{"ratio", "16:9"}, {"quality", "720p"}, {"imageResourceIds", "7"}}));
}

TEST_F(CloudCalls, ATranslationIsItsTextsOrNothing)
{
    // The blocking calls wait on a worker, as the pages make them.
    EXPECT_EQ(test::OnWorker([&] { return app->Translate({"一", "二"}, "zh", "en"); }).size(), 2);
    service.Script("/text/translateList", {.code = 500});
    EXPECT_EQ(test::OnWorker([&] { return app->Translate({"一"}, "zh", "en"); }), QStringList());
}

TEST_F(CloudCalls, AnUploadHasAnIdOnlyWhenItArrived)
{
    // The uploads block, and wait on a worker as the pages make them.
    const auto upload = [](const QString& path) {
        return test::OnWorker([&] { return U7FileTimeUtil::uploadFile(path); });
    };
    const auto uploadImage = [](const QImage& image) {
        return test::OnWorker([&] { return U7FileTimeUtil::uploadImageFile(image, "a.png"); });
    };
    const QString file = WriteFile(ScratchPath("素材.bin"), "contents");
    EXPECT_EQ(service.Uploaded(upload(file)), "contents");
    // Kept as a local because storage is an iterator into it and is still used for the scripted
    // failure below.
    const auto requests = service.Requests();
    // The request that carries multipart parts is the one that delivers the bytes, and its path is
    // taken from there instead of being written out.
    const auto storage = std::ranges::find_if(requests, [](const auto& request) { return !request.parts.isEmpty(); });
    ASSERT_NE(storage, requests.end());
    const QImage picture = NumberedPicture({64, 48}, 3);
    EXPECT_EQ(NumberOf(QImage::fromData(service.Uploaded(uploadImage(picture)), "PNG")), 3);

    // Four failures give the same -1: a missing file, a null image, an HTTP error from the
    // storage, and a refusal when the upload is requested.
    EXPECT_EQ(upload(file + ".gone"), -1);
    EXPECT_EQ(uploadImage({}), -1);
    service.Script(storage->path, {.status = 500});
    EXPECT_EQ(upload(file), -1);
    service.Script("/file/requestUploadDemoPost", {.code = 500});
    EXPECT_EQ(upload(file), -1);
}

TEST_F(CloudCalls, TheResetPageIsOpenedAndItsAddressCanBeCopied)
{
    const QString url = service.Url("/resetPasswordPage?lang=en&u7-software-version=1.5.0.0&u7-software-channel=200");
    // Queued beforehand because the call below blocks in a modal box. The timer fires inside that
    // box's event loop, and the last click closes the box so that the call can return.
    QTimer::singleShot(0, [] {
        QWidget* box = QApplication::activeModalWidget();
        const auto buttons = box->findChildren<QPushButton*>();
        QTest::mouseClick(buttons.last(), Qt::LeftButton);
        EXPECT_EQ(buttons.last()->text(), "已复制");
        EXPECT_TRUE(box->isVisible());
        QTest::mouseClick(buttons.first(), Qt::LeftButton);
    });
    U7PasswordResetEntry::OpenInBrowserAndNotify(nullptr);
    EXPECT_EQ(desktop.opened, QStringList{url});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), url);
}

TEST(FileTimeUtil, TimesBecomeTexts)
{
    EXPECT_EQ(U7FileTimeUtil::parseISODataStr("2025-03-07T14:05:09.042", "MM/dd hh:mm"), "03/07 14:05");
    EXPECT_EQ(U7FileTimeUtil::parseISODataStr("yesterday", "MM/dd"), "");
    const QString file = WriteFile(ScratchPath("file"), "");
    // Both sides format the same modification time in local time, so a missing time zone
    // conversion would show on a machine that is not on UTC.
    EXPECT_EQ(U7FileTimeUtil::toString(std::filesystem::last_write_time(file.toStdString()), "%Y-%m-%d %H:%M:%S"),
              QFileInfo(file).lastModified().toString("yyyy-MM-dd hh:mm:ss").toStdString());
}

TEST(Instance, ANameCanBeClaimedOnce)
{
    // A claim lasts as long as the process, which may run this test again.
    const QString run = QUuid::createUuid().toString(QUuid::Id128);
    // The question is also the claim: the first call answers false and takes the name, so the
    // second finds it taken.
    EXPECT_FALSE(IsAnotherInstanceRunning("编辑/器" + run));
    EXPECT_TRUE(IsAnotherInstanceRunning("编辑/器" + run));
    EXPECT_FALSE(IsAnotherInstanceRunning("other" + run));
}

#include "ShellTest.moc"

// An entry is id-less text of five comma-separated fields: name, role, status, language, address.
// With fewer fields, as in "Broken", the name stays empty and the state is 2. "Ready" gives 0,
// "WaitUploadVoice" 1 and an empty status 2.
TEST(VoiceActing, ReadsTheCloudClientsEntriesWithWholeNamesAndAddresses)
{
    struct Case {
        const char* joined;
        QString name;
        bool userVoice;
        int readyState;
        QString previewUrl;
    };
    const Case cases[] = {
        {"晓晓,System,Ready,zh,http://x/a.mp3", "晓晓", false, 0, "http://x/a.mp3"},
        // Only the exact word marks a voice of the service.
        {"Mine,system,WaitUploadVoice,en,", "Mine", true, 1, ""},
        {"Other,User,,en,", "Other", true, 2, ""},
        {"Broken,System,Ready", "", false, 2, ""},
        // The client escapes commas and percent signs of the first four fields; the address is the rest.
        {"a%2Cb 100%25,User,Ready,zh,http://x/a,b.mp3", "a,b 100%", true, 0, "http://x/a,b.mp3"},
    };
    for (const Case& each : cases) {
        const U7VoiceTemplate voice = U7VoiceActing::VoiceOf(42, each.joined);
        EXPECT_EQ(voice.id, 42) << each.joined;
        EXPECT_EQ(voice.name, each.name) << each.joined;
        EXPECT_EQ(voice.userVoice, each.userVoice) << each.joined;
        EXPECT_EQ(voice.readyState, each.readyState) << each.joined;
        EXPECT_EQ(voice.previewUrl, each.previewUrl) << each.joined;
    }
}
