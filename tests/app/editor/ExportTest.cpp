#include "clips/U7TemplateClip.h"
#include "clips/U7VideoClip.h"
#include "compositor/U7VideoOutputBase.h"
#include "editor/DraftOutput.h"
#include "editor/dialogs/CoverSelectDialog.h"
#include "editor/dialogs/ExportPropertyDialog.h"
#include "editor/dialogs/ExportSuccessDialog.h"
#include "foundation/DownloadWorker.h"
#include "foundation/DraftWorkHold.h"
#include "kit/Prompts.h"
#include "properties/PropertyWidget.h"
#include "services/U7FileDownloadWorker.h"
#include "session/U7ProjectManager.h"
#include "session/U7TemplateScene.h"
#include "shell/controls/NumberField.h"
#include "shell/controls/ProgressDialog.h"
#include "support/AppEditor.h"
#include "support/CloudService.h"
#include "support/LogCapture.h"
#include "support/Media.h"
#include "support/Sandbox.h"
#include "support/Wait.h"

#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>

using namespace test;
using namespace std::chrono_literals;

namespace {

void Click(QWidget& dialog, const char* button)
{
    QTest::mouseClick(dialog.findChild<QPushButton*>(button), Qt::LeftButton);
}

class Export : public testing::Test {
protected:
    Export() { editor.Add(MakeVideo("film.mp4", {.frames = 25})); }

    bool Succeeded() const { return editor.window.findChild<ExportSuccessDialog*>(); }

    AppEditor editor;
    const QString file = ScratchPath("out/影片.mov");
};

TEST_F(Export, AnExistingFileIsReplacedOnlyWithConsent)
{
    WriteFile(file, "precious");
    editor.prompts.buttons = {1, 0};
    editor.Export(file);
    EXPECT_EQ(ReadFile(file), "precious");
    EXPECT_FALSE(Succeeded());

    editor.Export(file, [](QWidget& dialog) {
        dialog.findChild<QComboBox*>("comboBox_bitrate")->setCurrentIndex(3);
        dialog.findChild<QLineEdit*>("lineEdit_bitRate")->setText("7");
    });
    EXPECT_TRUE(Succeeded());
    EXPECT_EQ(DecodeFrames(file).size(), 25);
    EXPECT_EQ(editor->GetExportSetting().customizedBitRate, 100);
}

TEST_F(Export, TheProposedNameIsFreeForTheContainerChosenAndAChosenNameStays)
{
    const auto name = [](QWidget& dialog) { return dialog.findChild<QLineEdit*>("lineEdit")->text(); };
    const auto choose = [](QWidget& dialog, const QString& container) {
        dialog.findChild<QComboBox*>("comboBox_format")->setCurrentText(container);
    };
    QString stamp;
    QString folder;
    WhenDialogOpens("ExportPropertyDialog", [&](QWidget& dialog) {
        stamp = name(dialog);
        folder = dialog.findChild<QLineEdit*>("lineEdit_2")->text();
        Click(dialog, "pushButton_cancel");
    });
    editor.window.DoExport(&editor.window);
    ASSERT_FALSE(stamp.isEmpty());
    WriteFile(folder + '/' + stamp + ".mov", "precious");
    WriteFile(folder + '/' + stamp + "(1).mp4", "precious");

    // The draft remembers the container of its last export.
    U7ExportSetting setting = editor->GetExportSetting();
    setting.format = ExportFormat::Mov;
    editor->SetExportSetting(setting);
    QStringList proposed;
    WhenDialogOpens("ExportPropertyDialog", [&](QWidget& dialog) {
        proposed << name(dialog);
        choose(dialog, "mp4");
        proposed << name(dialog);
        choose(dialog, "mov");
        proposed << name(dialog);
        dialog.findChild<QLineEdit*>("lineEdit")->setText(stamp);
        choose(dialog, "mp4");
        choose(dialog, "mov");
        proposed << name(dialog);
        Click(dialog, "pushButton_export");
        if (dialog.isVisible())
            Click(dialog, "pushButton_cancel");
    });
    editor.prompts.buttons = {1};
    editor.window.DoExport(&editor.window);
    EXPECT_EQ(proposed, (QStringList{stamp + "(1)", stamp, stamp + "(1)", stamp}));
    // The name the user gave is asked about, and kept from harm when declined.
    EXPECT_EQ(editor.prompts.texts.size(), 1);
    EXPECT_EQ(ReadFile(folder + '/' + stamp + ".mov"), "precious");
    EXPECT_FALSE(Succeeded());
}

TEST_F(Export, AFailureIsReportedAndTheMonitorGoesOn)
{
    editor.Export(WriteFile(ScratchPath("file"), "x") + "/film.mp4");
    EXPECT_EQ(editor.prompts.texts.size(), 1);
    EXPECT_FALSE(Succeeded());
    editor->Preview(Frame(7));
    EXPECT_TRUE(editor.MonitorShows(7));
}

TEST_F(Export, AFailureSaysWhetherAMediaFileCouldNotBeReadOrTheFilmNotWritten)
{
    {
        const FullDisk disk(10);
        editor.Export(file);
    }
    // It opens and states its length, but its samples hold nothing.
    const U7TrackClip* broken = editor.Add(EmptySamples(MakeVideo("broken.mp4", {.frames = 30})));
    ASSERT_TRUE(broken);
    editor.Export(file);
    EXPECT_EQ(editor.prompts.texts,
              (QStringList{QString("无法写入“%1”，请检查文件夹是否可写、磁盘空间是否充足").arg(file),
                           QString("无法读取“%1”，文件可能已损坏或不完整").arg(broken->GetFilepath())}));
    EXPECT_FALSE(Succeeded());
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(Export, ADraftWhoseVideoNoLongerOpensFailsItsExportAndNamesTheFile)
{
    const QString cut = MakeVideo("cut.mp4", {.frames = 60});
    editor.Add(cut);
    U7ProjectManager& drafts = U7ProjectManager::Instance();
    const QString folder = drafts.GetProjectPath();
    ASSERT_TRUE(drafts.SaveProject());
    drafts.CloseProject();
    // Cut in half, its index at the end lost: it no longer opens at all.
    ASSERT_TRUE(QFile::resize(cut, QFileInfo(cut).size() / 2));
    ASSERT_EQ(drafts.OpenProject(folder, {}), U7Scene::LoadError::None);
    editor.Export(file);
    EXPECT_EQ(editor.prompts.texts, QStringList{QString("无法读取“%1”，文件可能已损坏或不完整").arg(cut)});
    EXPECT_FALSE(Succeeded());
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(Export, AClipWhoseFileWasReplacedByAShorterOneFailsItsExportAndNamesTheFile)
{
    const QString media = MakeVideo("replaced.mp4", {.frames = 60, .sound = "sine=440"});
    editor.Add(media);
    // Written over in place with a whole video of half the length.
    QFile shorter(MakeVideo("shorter.mp4", {.frames = 30, .sound = "sine=440"}));
    ASSERT_TRUE(shorter.open(QIODevice::ReadOnly));
    QFile replaced(media);
    ASSERT_TRUE(replaced.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(replaced.write(shorter.readAll()), shorter.size());
    replaced.close();
    editor.Export(file);
    EXPECT_EQ(editor.prompts.texts, QStringList{QString("无法读取“%1”，文件可能已损坏或不完整").arg(media)});
    EXPECT_FALSE(Succeeded());
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(Export, ARetouchThatCannotRunIsToldOnceAClipAndTheFilmIsMadeWithoutIt)
{
    // No beauty model is installed under this home.
    const QString face = MakeVideo("face.mp4", {.frames = 25});
    // One after the other, after the film, each shown for 25 frames.
    for (int clip = 1; clip <= 2; ++clip)
        editor.Set(editor.Add(face, Frame(25 * clip)), {{"beauty_enabled", "1"}, {"beauty_whiten", "60"}});
    editor.Export(file);
    EXPECT_TRUE(Succeeded());
    EXPECT_TRUE(QFileInfo::exists(file));
    ASSERT_EQ(editor.prompts.texts.size(), 1);
    const QStringList told = editor.prompts.texts[0].split('\n');
    ASSERT_EQ(told.size(), 2) << editor.prompts.texts[0].toStdString();
    for (const QString& line : told)
        EXPECT_TRUE(line.startsWith(QString("未能为“%1”应用美颜：").arg(face))) << line.toStdString();
}

/// No program on the path that opens a folder, nor a desktop or a browser that names one, until the test ends.
void NothingCanOpenAFolder()
{
    const QString nowhere = ScratchPath("no programs");
    QDir().mkpath(nowhere);
    for (const char* name : {"PATH", "BROWSER", "DEFAULT_BROWSER", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION"}) {
        const QByteArray before = qgetenv(name);
        const bool was = qEnvironmentVariableIsSet(name);
        WhenThisTestEnds([name, before, was] { was ? qputenv(name, before) : qunsetenv(name); });
        qunsetenv(name);
    }
    qputenv("PATH", nowhere.toUtf8());
}

TEST_F(Export, OpeningTheFolderWhereNothingCanOpenItSaysWhereTheFilmIs)
{
    NothingCanOpenAFolder();
    editor.Export(file);
    auto* done = editor.window.findChild<ExportSuccessDialog*>();
    ASSERT_TRUE(done);
    Click(*done, "_openBtn");
    EXPECT_EQ(editor.prompts.texts, QStringList{"没有能打开文件夹的程序，文件在：\n" + QFileInfo(file).absolutePath()});
}

TEST_F(Export, OpenFolderActsAsItsButtonGoesDown)
{
    NothingCanOpenAFolder();
    editor.Export(file);
    QPointer done = editor.window.findChild<ExportSuccessDialog*>();
    ASSERT_TRUE(done);
    QTest::mousePress(done->findChild<QPushButton*>("_openBtn"), Qt::LeftButton);
    EXPECT_TRUE(WaitUntil([&] { return !done; })) << "the notice stays while the button is held";
    EXPECT_EQ(editor.prompts.texts, QStringList{"没有能打开文件夹的程序，文件在：\n" + QFileInfo(file).absolutePath()});
}

TEST_F(Export, TheBoxThatSaysWhereTheFilmIsHoldsNeitherTheEditorNorTheNotice)
{
    NothingCanOpenAFolder();
    editor.Export(file);
    QPointer done = editor.window.findChild<ExportSuccessDialog*>();
    ASSERT_TRUE(done);
    // Qt's own boxes, as the user meets them.
    const Prompts real;
    // A box that held the editor would never let the click return.
    QTimer unblock;
    unblock.callOnTimeout([] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    unblock.start(2000);
    done->findChild<QPushButton*>("_openBtn")->click();
    EXPECT_TRUE(WaitUntil([&] { return !done; }));
    QPointer<QMessageBox> box;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* shown = qobject_cast<QMessageBox*>(window); shown && shown->isVisible())
            box = shown;
    }
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), "没有能打开文件夹的程序，文件在：\n" + QFileInfo(file).absolutePath());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(box->isModal());
    editor->Preview(Frame(7));
    EXPECT_TRUE(editor.MonitorShows(7));
    box->close();
    EXPECT_TRUE(WaitUntil([&] { return !box; }));
}

TEST_F(Export, ACancelLeavesNoFile)
{
    WhenDialogOpens("ProgressDialog", [](QWidget& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
    editor.Export(file);
    EXPECT_TRUE(QFileInfo(file).dir().isEmpty());
    EXPECT_FALSE(Succeeded());
    EXPECT_TRUE(editor.prompts.texts.isEmpty());
}

TEST_F(Export, TheWindowGoesOnAnsweringWhileTheBoxShowsTheFilmGrow)
{
    editor.Add(MakeVideo("more.mp4", {.frames = 50}));
    // What the box says each time the window's own timer comes round while it is up.
    QList<int> shown;
    QTimer look;
    look.callOnTimeout([&] {
        if (auto* box = qobject_cast<ProgressDialog*>(QApplication::activeModalWidget()))
            shown << box->GetValue();
    });
    look.start(10);
    // From when the box shows: the steps of the export come between the window's beats.
    std::optional<Heartbeat> beat;
    WhenDialogOpens("ProgressDialog", [&](QWidget&) { beat.emplace(); });
    editor.Export(file);
    ASSERT_TRUE(beat);
    const auto longestGap = beat->LongestGap();
    EXPECT_LT(longestGap, 500ms) << "longest gap " << longestGap.count() << " ms";
    EXPECT_TRUE(Succeeded());
    EXPECT_EQ(DecodeFrames(file).size(), 50);
    ASSERT_GE(shown.size(), 3);
    EXPECT_TRUE(std::ranges::is_sorted(shown));
    EXPECT_LT(shown.front(), 50);
    EXPECT_TRUE(std::ranges::any_of(shown, [](int percent) { return percent > 0 && percent < 100; }));
}

TEST_F(Export, ACancelOnceTheFilmIsUnderWayLeavesNoFileAndTheMonitorGoesOn)
{
    editor.Add(MakeVideo("more.mp4", {.frames = 50}));
    QTimer look;
    look.callOnTimeout([&] {
        auto* box = qobject_cast<ProgressDialog*>(QApplication::activeModalWidget());
        if (box && box->GetValue() > 5) {
            look.stop();
            QTest::keyClick(box, Qt::Key_Escape);
        }
    });
    look.start(5);
    editor.Export(file);
    EXPECT_FALSE(look.isActive()) << "the box never showed the film under way";
    EXPECT_TRUE(QFileInfo(file).dir().isEmpty());
    EXPECT_FALSE(Succeeded());
    EXPECT_TRUE(editor.prompts.texts.isEmpty());
    editor->Preview(Frame(7));
    EXPECT_TRUE(editor.MonitorShows(7));
}

TEST_F(Export, AnEditThatArrivesByItselfWhileTheFilmIsWrittenLandsOnlyAfterIt)
{
    editor.Add(MakeVideo("more.mp4", {.frames = 50}));
    const QString longer = MakeVideo("longer.mp4", {.frames = 75});
    const int tracks = editor->GetTrackCount();
    // A clip that a download or a task places when it is done: it comes while the box shows the film under way.
    bool added = false;
    QTimer look;
    look.callOnTimeout([&] {
        auto* box = qobject_cast<ProgressDialog*>(QApplication::activeModalWidget());
        if (!box || box->GetValue() <= 5)
            return;
        look.stop();
        DraftWorkHold::WhenFree(editor.Cutter(), [&] {
            editor.Add(longer);
            added = true;
        });
        EXPECT_FALSE(added);
    });
    look.start(5);
    editor.Export(file);
    EXPECT_FALSE(look.isActive()) << "the box never showed the film under way";
    EXPECT_TRUE(Succeeded());
    EXPECT_EQ(DecodeFrames(file).size(), 50);
    ASSERT_TRUE(WaitUntil([&] { return added; }));
    EXPECT_EQ(editor->GetTrackCount(), tracks + 1);
}

/// A film at 4K, which software GL draws and the encoder writes in a good part of a second for each step.
class HeavyExport : public Export {
protected:
    void ExportAt4K()
    {
        editor.Export(file, [](QWidget& dialog) { Choose(dialog, "comboBox_resolution", "4K"); });
    }

    static void Choose(QWidget& dialog, const char* box, const QString& choice)
    {
        dialog.findChild<QComboBox*>(box)->setCurrentText(choice);
    }
};

TEST_F(HeavyExport, TheWindowKeepsItsBeatWhileEachStepTakesLong)
{
    std::optional<Heartbeat> beat;
    QElapsedTimer took;
    WhenDialogOpens("ProgressDialog", [&](QWidget&) {
        beat.emplace();
        took.start();
    });
    ExportAt4K();
    ASSERT_TRUE(beat);
    // Else the film would not be heavy enough to show a frozen window.
    ASSERT_GT(took.elapsed(), 1000) << "the export took only " << took.elapsed() << " ms";
    EXPECT_LT(beat->LongestGap(), 500ms) << "longest gap " << beat->LongestGap().count() << " ms";
    EXPECT_EQ(beat->NestedBeats(), 0);
    EXPECT_TRUE(Succeeded());
    EXPECT_EQ(DecodeFrames(file).size(), 25);
}

TEST_F(HeavyExport, ACancelUnderWayEndsAfterTheFrameBeingDrawnAndLeavesNoFile)
{
    // The latest frame that the export has begun, as it tells the play time on its own thread.
    std::atomic<int> begun = -1;
    const QMetaObject::Connection told =
        QObject::connect(editor.Cutter(), &U7PreviewScene::updateTime, [&](const U7Time& time) {
            begun = std::max(begun.load(), static_cast<int>(time.frameNum()));
        });
    WhenThisTestEnds([told] { QObject::disconnect(told); });
    std::optional<Heartbeat> beat;
    int begunAtCancel = -1;
    QTimer look;
    look.callOnTimeout([&] {
        auto* box = qobject_cast<ProgressDialog*>(QApplication::activeModalWidget());
        // Once the first ten frames are in: the next ten are under way.
        if (!box || box->GetValue() < 40)
            return;
        look.stop();
        beat.emplace();
        begunAtCancel = begun;
        QTest::keyClick(box, Qt::Key_Escape);
    });
    look.start(5);
    ExportAt4K();
    ASSERT_TRUE(beat) << "the box never showed the film under way";
    // The frame being drawn is finished, and no other is begun.
    EXPECT_LE(begun - begunAtCancel, 1) << "frames begun after the cancel, from " << begunAtCancel;
    EXPECT_LT(beat->LongestGap(), 500ms) << "longest gap " << beat->LongestGap().count() << " ms";
    EXPECT_TRUE(QFileInfo(file).dir().isEmpty());
    EXPECT_FALSE(Succeeded());
    EXPECT_TRUE(editor.prompts.texts.isEmpty());
    editor->Preview(Frame(7));
    EXPECT_TRUE(editor.MonitorShows(7));
}

TEST_F(Export, ATemplateIsSavedWholeBehindTheBoxWhileTheWindowKeepsItsBeat)
{
    const QString saved = ScratchPath("模板/每日.tpl");
    QDir().mkpath(QFileInfo(saved).path());
    std::optional<Heartbeat> beat;
    WhenDialogOpens("ProgressDialog", [&](QWidget&) { beat.emplace(); });
    editor.prompts.files = {{saved}};
    DraftOutput::SaveTemplate(&editor.window);
    ASSERT_TRUE(beat);
    EXPECT_EQ(beat->NestedBeats(), 0);
    EXPECT_LT(beat->LongestGap(), 500ms) << "longest gap " << beat->LongestGap().count() << " ms";
    EXPECT_TRUE(editor.prompts.texts.isEmpty());
    const int tracks = editor->GetTrackCount();
    ASSERT_TRUE(U7TemplateScene::ImportTemplate(saved));
    ASSERT_EQ(editor->GetTrackCount(), tracks + 1);
    EXPECT_TRUE(std::ranges::any_of(editor->GetClips(), [](const U7TrackClip* clip) {
        return dynamic_cast<const U7TemplateClip*>(clip) != nullptr;
    }));
}

// A template file has no room for the scene of a template clip, which would come back empty: the save is refused
// before a file is asked for.
TEST_F(Export, ADraftHoldingATemplateClipIsNotSavedAsATemplate)
{
    const QString first = ScratchPath("模板/每日.tpl");
    QDir().mkpath(QFileInfo(first).path());
    editor.prompts.files = {{first}};
    DraftOutput::SaveTemplate(&editor.window);
    ASSERT_TRUE(QFileInfo::exists(first));
    ASSERT_TRUE(U7TemplateScene::ImportTemplate(first));

    const QString second = ScratchPath("模板/每周.tpl");
    editor.prompts.files = {{second}};
    DraftOutput::SaveTemplate(&editor.window);
    EXPECT_EQ(editor.prompts.texts.join('\n').toStdString(), "草稿中不能包含模板");
    EXPECT_EQ(editor.prompts.files.size(), 1) << "a file was asked for";
    EXPECT_FALSE(QFileInfo::exists(second));
}

// The dialog may give a name without the suffix, which the save adds: the box names the file that was tried.
TEST_F(Export, ATemplateThatCannotBeWrittenNamesTheFileWithTheSuffixItWasGiven)
{
    const QString chosen = ScratchPath("模板/每日");
    QDir().mkpath(QFileInfo(chosen).path());
    editor.prompts.files = {{chosen}};
    {
        const FullDisk disk(10);
        DraftOutput::SaveTemplate(&editor.window);
    }
    ASSERT_EQ(editor.prompts.texts.size(), 1) << editor.prompts.texts.join('\n').toStdString();
    EXPECT_EQ(editor.prompts.texts[0].toStdString(),
              QString("无法写入“%1”，请检查文件夹是否可写、磁盘空间是否充足").arg(chosen + ".tpl").toStdString());
    EXPECT_TRUE(QFileInfo(chosen).dir().isEmpty());
}

/// Made before the session, as the service must be.
struct WithCloudService {
    const CloudService service;
};

/// A draft whose one clip's medium is at a cloud address that answers as `fault` says whenever it is asked.
class CloudMediumDraft : private WithCloudService, public Export {
protected:
    static constexpr char kPath[] = "/files/cloud.mp4";
    using WithCloudService::service;

    explicit CloudMediumDraft(Fault fault, const QString& query = {})
    {
        fault.times = Fault::kAlways;
        service.Script(kPath, fault);
        address = service.ServeFile(kPath, MakeVideo("cloud.mp4")) + query;
        const U7Material cloud(ResourceType::Video, address, "cloud", ResourceSubType::Network);
        EXPECT_TRUE(editor->RelinkClipFile(editor->GetClip(0, 0), cloud));
    }

    QString address;
};

/// The address never answers, so that a template made of the draft waits for its copy.
class CloudTemplate : public CloudMediumDraft {
protected:
    CloudTemplate() : CloudMediumDraft({.hang = true}) {}
};

/// The address answers with a server error.
class RefusedCloudTemplate : public CloudMediumDraft {
protected:
    RefusedCloudTemplate() : CloudMediumDraft({.status = 500}, "?Signature=signed-field") {}
};

/// How a draft's cloud video, at an address with a signed field, stands when the draft is exported, and what the user
/// reads then of the address without that field.
struct UnfetchedVideo {
    const char* name;
    Fault fault;
    const char* told;
};

const UnfetchedVideo kUnfetchedVideos[] = {
    {"OnItsWay", {.hang = true}, "“%1”仍在下载，请在下载完成后再导出"},
    {"NotToBeHad", {.status = 500}, "无法读取“%1”，文件可能已损坏或不完整"},
    // The refusal comes a while after the ask, as from a slow service or a busy machine.
    {"RefusedLate", {.status = 500, .delayMs = 500}, "无法读取“%1”，文件可能已损坏或不完整"},
};

class UnfetchedCloudVideo : public CloudMediumDraft, public testing::WithParamInterface<UnfetchedVideo> {
protected:
    UnfetchedCloudVideo() : CloudMediumDraft(GetParam().fault, "?Signature=signed-field") {}
};

// The film is not made, and the user learns why: the file is still coming, or could not be read.
TEST_P(UnfetchedCloudVideo, AnExportFailsSayingWhyWithoutTheAddressesSignedField)
{
    U7ProjectManager& drafts = U7ProjectManager::Instance();
    const QString folder = drafts.GetProjectPath();
    ASSERT_TRUE(drafts.SaveProject());
    ASSERT_EQ(drafts.OpenProject(folder, {}), U7Scene::LoadError::None);
    const auto* video = dynamic_cast<const U7VideoClip*>(editor->GetClip(0, 0));
    ASSERT_TRUE(video);
    ASSERT_TRUE(WaitUntil([&] { return !service.Requests(kPath).isEmpty(); }));
    if (GetParam().fault.hang) {
        EXPECT_TRUE(video->AwaitsMedia());
    } else {
        // The refusal is taken in on its own time, which an ask seen by the service does not tell: until it is, the
        // file is on its way.
        ASSERT_TRUE(WaitUntil([&] { return video->MediaFetchFailed(); }));
        // What the cache told of the failure first.
        ASSERT_TRUE(WaitUntil([&] { return !editor.prompts.texts.isEmpty(); }));
        editor.prompts.texts.clear();
    }
    const LogCapture log;
    editor.Export(file);
    EXPECT_EQ(editor.prompts.texts, QStringList{QString(GetParam().told).arg(address.section('?', 0, 0))});
    const QStringList lines = log.Lines();
    EXPECT_TRUE(lines.filter("U7Muxer").join('\n').contains(address.section('?', 0, 0)))
        << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.filter("signed-field").isEmpty()) << lines.join('\n').toStdString();
    EXPECT_FALSE(Succeeded());
    EXPECT_FALSE(QFileInfo::exists(file));
}

INSTANTIATE_TEST_SUITE_P(Roads, UnfetchedCloudVideo, testing::ValuesIn(kUnfetchedVideos),
                         [](const auto& info) { return std::string(info.param.name); });

// A template lacking a medium is no template to keep: the user learns which one could not be fetched, and why.
TEST_F(RefusedCloudTemplate, ASaveWhoseMediumCannotBeFetchedFailsNamingItAndLeavesNoFile)
{
    const QString saved = ScratchPath("模板/云.tpl");
    QDir().mkpath(QFileInfo(saved).path());
    editor.prompts.files = {{saved}};
    DraftOutput::SaveTemplate(&editor.window);
    EXPECT_FALSE(service.Requests(kPath).isEmpty());
    EXPECT_TRUE(QFileInfo(saved).dir().isEmpty());
    ASSERT_EQ(editor.prompts.texts.size(), 1) << editor.prompts.texts.join('\n').toStdString();
    EXPECT_TRUE(editor.prompts.texts[0].contains("“" + address.section('?', 0, 0) + "”"))
        << editor.prompts.texts[0].toStdString();
    EXPECT_FALSE(editor.prompts.texts[0].contains("signed-field")) << editor.prompts.texts[0].toStdString();
    EXPECT_TRUE(editor.prompts.texts[0].contains("500")) << editor.prompts.texts[0].toStdString();
}

// The copy that never comes ends with the cancel, not with the download's own limit of silence.
TEST_F(CloudTemplate, ACancelWhileTheCopyOfACloudMediumComesEndsTheSaveAtOnceAndLeavesNoFile)
{
    const QString saved = ScratchPath("模板/云.tpl");
    QDir().mkpath(QFileInfo(saved).path());
    // A limit the test can wait out, should the cancel not end the download.
    DownloadWorker::Factory& workers = DownloadWorker::Current();
    const DownloadWorker::Factory before =
        std::exchange(workers, [] { return std::make_unique<U7FileDownloadWorker>(std::chrono::seconds(6)); });
    WhenThisTestEnds([&workers, before] { workers = before; });

    QElapsedTimer sinceCancel;
    QTimer look;
    look.callOnTimeout([&] {
        auto* box = qobject_cast<ProgressDialog*>(QApplication::activeModalWidget());
        if (!box || service.Requests(kPath).isEmpty())
            return;
        look.stop();
        sinceCancel.start();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    look.start(10);
    editor.prompts.files = {{saved}};
    DraftOutput::SaveTemplate(&editor.window);
    ASSERT_TRUE(sinceCancel.isValid()) << "the save never asked for the copy";
    EXPECT_LT(sinceCancel.elapsed(), 2000);
    EXPECT_TRUE(QFileInfo(saved).dir().isEmpty());
    EXPECT_TRUE(editor.prompts.texts.isEmpty()) << editor.prompts.texts.join('\n').toStdString();
}

TEST_F(Export, AChosenCoverOutlivesACancelledDialog)
{
    WhenDialogOpens("CoverSelectDialog", [](QWidget& dialog) {
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(&dialog, Qt::Key_Right);
        RunEventsFor(200ms);
        Click(dialog, "button_select");
    });
    WhenDialogOpens("ExportPropertyDialog", [](QWidget& dialog) {
        Click(dialog, "editCoverBtn");
        Click(dialog, "pushButton_cancel");
    });
    editor.window.DoExport(&editor.window);
    editor.Export(file, [](QWidget& dialog) {
        EXPECT_EQ(NumberOf(dynamic_cast<ExportPropertyDialog&>(dialog).GetCoverImage().ToQImage()), 3);
    });
}

TEST_F(Export, CtrlEExportsAlsoFromANumberBoxOfThePropertyPanel)
{
    editor->SelectTrackClip({editor->GetClip(0, 0)});
    QLineEdit* edit = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        for (NumberField* box : editor.window.findChild<PropertyWidget*>()->findChildren<NumberField*>()) {
            if (box->isVisible() && box->GetEdit()->isEnabled())
                edit = box->GetEdit();
        }
        return edit != nullptr;
    }));
    edit->setFocus();

    test::Export(*edit, file);
    EXPECT_TRUE(Succeeded());
    EXPECT_EQ(DecodeFrames(file).size(), 25);
}

TEST_F(Export, ACoverFileMustBeAPicture)
{
    CoverSelectDialog dialog(&editor.window);
    dialog.show();
    editor.prompts.files = {{WriteFile(ScratchPath("broken.png"), "x")}, {MakePicture("cover.png", {160, 90}, 9)}};
    for (const char* button : {"button_local", "pushButton_browser", "button_select"})
        Click(dialog, button);
    EXPECT_TRUE(dialog.isVisible());
    for (const char* button : {"pushButton_browser", "button_select"})
        Click(dialog, button);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(NumberOf(dialog.getCoverImage()), 9);
}

struct Shape {
    const char* name;
    QSize video;
    U7RenderBackend backend;
};

/// The backend that the editor made next takes.
class ChosenBackend {
public:
    explicit ChosenBackend(U7RenderBackend backend)
    {
        qputenv("U7_RENDER_BACKEND", backend == U7RenderBackend::OpenGL ? "opengl" : "d3d11");
    }
    ~ChosenBackend() { qunsetenv("U7_RENDER_BACKEND"); }
    Q_DISABLE_COPY_MOVE(ChosenBackend)
};

/// Where the whole of a picture of that size goes in the frame, as large as it fits and centred.
QRect FittedIn(const QImage& frame, QSize video)
{
    const QSizeF fitted = QSizeF(video).scaled(QSizeF(frame.size()), Qt::KeepAspectRatio);
    return QRectF(QPointF((frame.width() - fitted.width()) / 2, (frame.height() - fitted.height()) / 2), fitted)
        .toRect();
}

/// The mean colour of the few pixels around a point.
QRgb Around(const QImage& frame, QPoint point)
{
    int red = 0, green = 0, blue = 0, count = 0;
    for (int y = point.y() - 2; y <= point.y() + 2; ++y) {
        for (int x = point.x() - 2; x <= point.x() + 2; ++x) {
            const QRgb pixel = frame.pixel(std::clamp(x, 0, frame.width() - 1), std::clamp(y, 0, frame.height() - 1));
            red += qRed(pixel), green += qGreen(pixel), blue += qBlue(pixel), ++count;
        }
    }
    return qRgb(red / count, green / count, blue / count);
}

/// Whether the frame holds the whole of the marked picture `number` of that size, as large as it fits and centred,
/// with black around it: its number across the top, its four quarters and the white band along its bottom.
testing::AssertionResult ShowsWhole(const QImage& frame, QSize video, int number)
{
    const QRect place = FittedIn(frame, video);
    if (const int shown = NumberOf(frame.copy(place)); shown != number)
        return testing::AssertionFailure() << "the top of the picture reads " << shown << " instead of " << number;
    const struct {
        const char* name;
        QPointF at;
        QRgb colour;
    } probes[] = {
        {"the top left quarter", {0.25, 0.3}, kTopLeft},
        {"the top right quarter", {0.75, 0.3}, kTopRight},
        {"the bottom left quarter", {0.25, 0.7}, kBottomLeft},
        {"the bottom right quarter", {0.75, 0.7}, kBottomRight},
        {"the band along the bottom", {0.5, 1 - 1.0 / 32}, qRgb(255, 255, 255)},
    };
    for (const auto& probe : probes) {
        const QPoint at(place.x() + int(probe.at.x() * place.width()), place.y() + int(probe.at.y() * place.height()));
        const QRgb seen = Around(frame, at);
        if (std::abs(qRed(seen) - qRed(probe.colour)) + std::abs(qGreen(seen) - qGreen(probe.colour)) +
                std::abs(qBlue(seen) - qBlue(probe.colour)) >
            60)
            return testing::AssertionFailure()
                   << probe.name << " at " << at.x() << "," << at.y() << " of the picture at " << place.x() << ","
                   << place.y() << " " << place.width() << "x" << place.height() << " is "
                   << QColor(seen).name().toStdString();
    }
    // The bars beside or above and below it are black.
    QImage bars = frame.convertToFormat(QImage::Format_RGB32);
    QPainter(&bars).fillRect(place.adjusted(-2, -2, 2, 2), Qt::black);
    for (int y = 0; y < bars.height(); y += 2) {
        for (int x = 0; x < bars.width(); x += 2) {
            if (qGray(bars.pixel(x, y)) > 24)
                return testing::AssertionFailure() << "outside the picture, " << x << "," << y << " is not black";
        }
    }
    return testing::AssertionSuccess();
}

class WholePicture : public testing::TestWithParam<Shape> {
protected:
    ChosenBackend backend{GetParam().backend};
    AppEditor editor;
};

TEST_P(WholePicture, ShowsOnTheMonitorAndInTheFilmUncut)
{
    const QSize video = GetParam().video;
    const QString band = QString("drawbox=y=ih-ih/16:w=iw:h=ih/16:color=white:t=fill");
    ASSERT_TRUE(editor.Add(MakeVideo("shape.mp4", {.size = video, .frames = 12, .options = {"-vf", band}})));
    ASSERT_EQ(editor->GetOutput()->GetRenderBackend(), GetParam().backend);

    editor->Preview(Frame(5));
    if (!WaitUntil([&] { return ShowsWhole(editor.Monitor(), video, 5); }))
        ADD_FAILURE() << "On the monitor, " << ShowsWhole(editor.Monitor(), video, 5).message();

    const QString film = ScratchPath("film.mp4");
    editor.Export(film);
    QSize size;
    for (const QJsonValue stream : Probe(film)["streams"].toArray()) {
        if (stream["codec_type"] == "video" && stream["disposition"]["attached_pic"].toInt() == 0)
            size = {stream["width"].toInt(), stream["height"].toInt()};
    }
    ASSERT_FALSE(size.isEmpty());
    const std::vector<QImage> frames = DecodeFrames(film, size);
    ASSERT_EQ(frames.size(), 12u);
    for (const int at : {1, 10})
        EXPECT_TRUE(ShowsWhole(frames[at], video, at)) << "in the film's frame " << at;
}

std::string ShapeName(const testing::TestParamInfo<Shape>& info)
{
    return std::string(info.param.name) + (info.param.backend == U7RenderBackend::OpenGL ? "OpenGL" : "Direct3D11");
}

// The canvas is 16:9, upright for an upright first video; 21:9 is wider than it. A landscape picture takes the canvas
// width and an upright one its height.
INSTANTIATE_TEST_SUITE_P(Of, WholePicture,
                         testing::Values(Shape{"TwentyOneToNine", {420, 180}, U7RenderBackend::OpenGL},
                                         Shape{"TwentyOneToNine", {420, 180}, U7RenderBackend::D3D11},
                                         Shape{"NineToSixteen", {180, 320}, U7RenderBackend::OpenGL}),
                         ShapeName);

} // namespace
TEST_F(Export, TheDialogShowsTheWholeCover)
{
    // Twice as wide as high, in one colour that the plate behind it does not have.
    QImage wide(400, 200, QImage::Format_RGBA8888);
    wide.fill(QColor(200, 40, 40));
    QRect shown;
    WhenDialogOpens("ExportPropertyDialog", [&](QWidget& dialog) {
        U7Image cover = U7Image::FromQImage(wide);
        dynamic_cast<ExportPropertyDialog&>(dialog).SetCoverImage(cover);
        const QImage preview = dialog.findChild<QWidget*>("widget_page")->grab().toImage();
        for (int y = 0; y < preview.height(); ++y)
            for (int x = 0; x < preview.width(); ++x)
                if (qRed(preview.pixel(x, y)) > 150 && qGreen(preview.pixel(x, y)) < 80)
                    shown |= QRect(x, y, 1, 1);
        Click(dialog, "pushButton_cancel");
    });
    editor.window.DoExport(&editor.window);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_NEAR(static_cast<double>(shown.width()) / shown.height(), 2.0, 0.05)
        << shown.width() << " x " << shown.height();
}

TEST_F(Export, TheFolderReadsFromItsStartAndWhollyInItsTip)
{
    QString folder;
    QString tip;
    int cursor = -1;
    WhenDialogOpens("ExportPropertyDialog", [&](QWidget& dialog) {
        const auto* field = dialog.findChild<QLineEdit*>("lineEdit_2");
        folder = field->text();
        cursor = field->cursorPosition();
        tip = field->toolTip();
        Click(dialog, "pushButton_cancel");
    });
    editor.window.DoExport(&editor.window);
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_EQ(cursor, 0);
    EXPECT_EQ(tip, folder);
}
