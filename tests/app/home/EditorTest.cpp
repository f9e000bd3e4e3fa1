#include "Home.h"

#include "clipmodel/DraftFolder.h"
#include "editor/MainWindow.h"
#include "editor/PreviewWidget.h"
#include "editor/dialogs/ExportSuccessDialog.h"
#include "home/FeatureTiles.h"
#include "home/Tile.h"
#include "properties/pages/DefaultWidget.h"
#include "properties/text/ReadAloudPages.h"
#include "resources/PageVideoCompressWidget.h"
#include "shell/U7Controller.h"
#include "shell/controls/UploadFileWidget.h"

#include "clips/U7VideoClip.h"
#include "support/AppEditor.h"
#include "support/CloudService.h"
#include "support/Media.h"
#include "support/Sandbox.h"
#include "support/StreamServer.h"

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

using namespace test;

namespace {

/// The start window over the editor's real window, as the launcher makes them.
class WithTheEditor : public testing::TestWithParam<Language> {
protected:
    MainWindow* Editor() const { return static_cast<MainWindow*>(home.window.Editor()); }
    bool EditorIsUp() const
    {
        return WaitUntil([&] { return Editor() && Editor()->isVisible() && !home.window.isVisible(); });
    }
    bool StartIsBack() const
    {
        return WaitUntil([&] { return home.window.isVisible() && !Editor()->isVisible(); });
    }
    /// The tour's bubble as the screen shows it: its colour, unless something covers it there.
    static bool ShowsBubbleAt(const QWidget* bubble, QPoint point)
    {
        const QPoint global = bubble->mapToGlobal(point);
        const QRgb seen = bubble->screen()->grabWindow(0, global.x(), global.y(), 1, 1).toImage().pixel(0, 0);
        return qAbs(qRed(seen) - 49) + qAbs(qGreen(seen) - 93) + qAbs(qBlue(seen) - 175) < 30;
    }
    /// A grid of points of a widget as the screen shows them, the native windows over it included.
    static std::vector<QRgb> SeenOn(const QWidget* widget)
    {
        const QPoint origin = widget->mapToGlobal(QPoint());
        const QImage seen =
            widget->screen()->grabWindow(0, origin.x(), origin.y(), widget->width(), widget->height()).toImage();
        std::vector<QRgb> points;
        for (int row = 1; row < 8; ++row)
            for (int column = 1; column < 8; ++column)
                points.push_back(seen.pixel(seen.width() * column / 8, seen.height() * row / 8));
        return points;
    }
    /// Each point of the dimmed picture is the bare one, darker by the same share everywhere.
    static bool IsDimmed(const std::vector<QRgb>& dimmed, const std::vector<QRgb>& bare)
    {
        const auto close = [](int seen, int from) { return qAbs(seen - from * 105 / 255) <= 3; };
        for (std::size_t i = 0; i < dimmed.size(); ++i) {
            if (!close(qRed(dimmed[i]), qRed(bare[i])) || !close(qGreen(dimmed[i]), qGreen(bare[i])) ||
                !close(qBlue(dimmed[i]), qBlue(bare[i])))
                return false;
        }
        return true;
    }

    /// Answers the next box with its default button, once it is up in Qt's own look, over a window on show, and has
    /// the keyboard.
    static void AnswerInSight(const QString& text, bool& asked)
    {
        WhenDialogOpens("QMessageBox", [text, &asked](QWidget& dialog) {
            asked = true;
            auto& box = dynamic_cast<QMessageBox&>(dialog);
            const QWidget* over = box.parentWidget();
            EXPECT_TRUE(over && over->isVisible() && !over->isMinimized() && over->windowOpacity() > 0);
            EXPECT_TRUE(WaitUntil([&] { return box.isActiveWindow(); }));
            EXPECT_FALSE(box.isMinimized());
            EXPECT_EQ(box.text(), text);
            QTest::mouseClick(box.defaultButton() ? box.defaultButton() : box.buttons().first(), Qt::LeftButton);
        });
    }

    AppSession session{GetParam()};
    Home home{{}, [] { return std::make_unique<MainWindow>(); }};
    const QString root = U7ProjectManager::DefaultProjectRoot() + '/';
};

INSTANTIATE_TEST_SUITE_P(In, WithTheEditor, testing::Values(Language::Chinese, Language::English));

} // namespace

TEST_P(WithTheEditor, ADraftIsMadeToldAboutClosedExportedFromTheListAndOpenedAgain)
{
    home.Click("widget_create");
    ASSERT_TRUE(EditorIsUp());

    // The tour, over the whole window: its second bubble lies partly over the monitor.
    ASSERT_TRUE(WaitUntil([&] { return Editor()->findChild<QWidget*>("onboardingBubble"); }));
    const auto* monitor = Editor()->findChild<PreviewWidget*>();
    ASSERT_TRUE(monitor);
    std::vector<QRgb> dimmedMonitor;
    for (int step = 1; step <= 3; ++step) {
        QWidget* bubble = Editor()->findChild<QWidget*>("onboardingBubble");
        ASSERT_TRUE(bubble);
        EXPECT_TRUE(WaitUntil([&] { return ShowsBubbleAt(bubble, {bubble->width() / 2, 3}); })) << "step " << step;
        if (step == 1)
            dimmedMonitor = SeenOn(monitor);
        QTest::mouseClick(bubble->findChildren<QPushButton*>().last(), Qt::LeftButton);
    }
    EXPECT_TRUE(WaitUntil([&] { return !Editor()->findChild<QWidget*>("onboardingBubble"); }));
    // The shades lay over the monitor the same picture that it shows once they are gone, only darker.
    EXPECT_TRUE(WaitUntil([&] { return IsDimmed(dimmedMonitor, SeenOn(monitor)); }));
    EXPECT_FALSE(U7ProjectManager::ShouldShowNewUserOnboarding());

    const U7Material video(ResourceType::Video, MakeVideo("film.mp4", {.frames = 45}), "film");
    U7Cutter::Instance().AddClip(&video);
    U7Controller::GetU7Controller()->PreviewCutter(Frame(30));
    U7Cutter::Instance().ChangeResolutionRatio(U7PreviewSetting::RatioType::Ratio9x16);
    Editor()->close();
    ASSERT_TRUE(StartIsBack());
    ASSERT_EQ(home.Names().size(), 1);
    const QString draft = home.Names().first();
    EXPECT_EQ(home.Items().first()->findChildren<QLabel*>().last()->text(), "00:00:01.15");

    const QString renamed = "夏日 旅行";
    home.Rename(draft, renamed);
    ASSERT_EQ(home.Names(), QStringList{renamed});
    const QString film = ScratchPath("成片/夏日.mp4");
    WhenDialogOpens("ExportPropertyDialog", [&](QWidget& dialog) {
        dialog.findChild<QLineEdit*>("lineEdit")->setText("夏日");
        dialog.findChild<QLineEdit*>("lineEdit_2")->setText(QFileInfo(film).path());
        dialog.findChild<QComboBox*>("comboBox_resolution")->setCurrentText("480P");
        QTest::mouseClick(dialog.findChild<QPushButton*>("pushButton_export"), Qt::LeftButton);
    });
    home.Choose(renamed, Home::kExport);
    ASSERT_TRUE(WaitUntil([&] { return home.window.findChild<ExportSuccessDialog*>(); }));
    EXPECT_NEAR(Probe(film)["format"].toObject()["duration"].toString().toDouble(), 1.5, 0.05);
    EXPECT_TRUE(home.window.isVisible());
    EXPECT_FALSE(Editor()->isVisible());

    home.ClickOn(renamed, "thumbnail");
    ASSERT_TRUE(EditorIsUp());
    EXPECT_EQ(U7Cutter::Instance().GetProjectPath(), root + renamed);
    EXPECT_EQ(U7Cutter::Instance().GetTimeLength(), Frame(45));
    // It opens at its start, where the monitor's clock says it is, whatever time it was left or exported at.
    EXPECT_EQ(U7Cutter::Instance().GetCurTime(), Frame(0));
    EXPECT_EQ(Editor()->findChild<QLabel*>("label_CurrentTime")->text(), U7Time().toString());
    EXPECT_EQ(session.prompts.texts, QStringList());

    // A new draft after it has the size and ratio of its own in the draft's details, not those of the last one.
    Editor()->newProject();
    QStringList details;
    for (const QLabel* label : Editor()->findChild<DefaultWidget*>()->findChildren<QLabel*>())
        details << label->text();
    EXPECT_TRUE(details.contains("1920x1080")) << details.join(' ').toStdString();
    EXPECT_FALSE(details.contains("9:16")) << details.join(' ').toStdString();
    Editor()->close();
    EXPECT_TRUE(StartIsBack());
}

TEST_P(WithTheEditor, TheTourDimsTheDraftsFrameOnTheMonitorAndItFollowsTheDraft)
{
    // The numbered picture's top left and bottom right quarters, and how the shades show them.
    const auto showsQuarters = [&](int dimmedTo) {
        return WaitUntil([&] {
            const QImage seen = MonitorOf(*Editor());
            const auto near = [&](QPoint point, QRgb bare) {
                const QRgb pixel = seen.pixel(point);
                return qAbs(qRed(pixel) - qRed(bare) * dimmedTo / 255) +
                           qAbs(qGreen(pixel) - qGreen(bare) * dimmedTo / 255) +
                           qAbs(qBlue(pixel) - qBlue(bare) * dimmedTo / 255) <
                       20;
            };
            return !seen.isNull() && near({seen.width() / 8, seen.height() / 4}, kTopLeft) &&
                   near({seen.width() * 7 / 8, seen.height() * 7 / 8}, kBottomRight);
        });
    };
    constexpr int kDimmed = 105;
    constexpr int kBare = 255;
    home.Click("widget_create");
    ASSERT_TRUE(EditorIsUp());
    ASSERT_TRUE(WaitUntil([&] { return Editor()->findChild<QWidget*>("onboardingBubble"); }));
    const U7Material video(ResourceType::Video, MakeVideo("film.mp4", {.frames = 45}), "film");
    U7Cutter::Instance().AddClip(&video);
    EXPECT_TRUE(showsQuarters(kDimmed));

    // Opened again with the tour still to be finished, as on a first start.
    const QString draft = QFileInfo(U7Cutter::Instance().GetProjectPath()).fileName();
    Editor()->close();
    ASSERT_TRUE(StartIsBack());
    home.ClickOn(draft, "thumbnail");
    ASSERT_TRUE(EditorIsUp());
    QWidget* bubble = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (bubble = Editor()->findChild<QWidget*>("onboardingBubble")); }));
    EXPECT_TRUE(showsQuarters(kDimmed));
    QTest::mouseClick(bubble->findChildren<QPushButton*>().first(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return !Editor()->findChild<QWidget*>("onboardingBubble"); }));
    EXPECT_TRUE(showsQuarters(kBare));
}

TEST_P(WithTheEditor, AfterACrashTheAutoSaveQuestionComesUpInSightAndBringsTheClipBack)
{
    U7ProjectManager::MarkNewUserOnboardingFinished();
    home.Click("widget_create");
    ASSERT_TRUE(EditorIsUp());
    const QString folder = U7ProjectManager::Instance().GetProjectPath();
    const U7Material video(ResourceType::Video, MakeVideo("film.mp4", {.frames = 45}), "film");
    U7Cutter::Instance().AddClip(&video);
    ASSERT_TRUE(U7ProjectManager::Instance().AutoSave());
    // The draft's folder as the program leaves it when it is killed here: the clip is only in the autosave.
    QMap<QString, QByteArray> atTheCrash;
    for (QDirIterator walk(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); walk.hasNext();) {
        const QString path = walk.next();
        atTheCrash[path] = ReadFile(path);
    }
    Editor()->close();
    ASSERT_TRUE(StartIsBack());
    for (const auto& [path, bytes] : atTheCrash.asKeyValueRange())
        WriteFile(path, bytes);

    const Prompts onScreen;
    bool asked = false;
    AnswerInSight(QCoreApplication::translate("U7ProjectManager", "是否使用自动保存文件？"), asked);
    home.ClickOn(QFileInfo(folder).fileName(), "thumbnail");
    EXPECT_TRUE(asked);
    ASSERT_TRUE(EditorIsUp());
    EXPECT_EQ(U7Cutter::Instance().GetTimeLength(), Frame(45));
}

TEST_P(WithTheEditor, ADamagedDraftIsReportedInSightAndLeavesTheUserAtTheStart)
{
    U7ProjectManager::MarkNewUserOnboardingFinished();
    home.Click("widget_create");
    ASSERT_TRUE(EditorIsUp());
    const QString folder = U7ProjectManager::Instance().GetProjectPath();
    const U7Material still(ResourceType::Decal, MakePicture("still.png"), "still");
    U7Cutter::Instance().AddClip(&still);
    Editor()->close();
    ASSERT_TRUE(StartIsBack());
    WriteFile(DraftFolder(folder).FindProjectJson(), "{");

    const Prompts onScreen;
    bool asked = false;
    AnswerInSight(QCoreApplication::translate("MainWindow", "草稿文件加载失败，请检查草稿文件是否已损坏"), asked);
    home.ClickOn(QFileInfo(folder).fileName(), "thumbnail");
    EXPECT_TRUE(asked);
    EXPECT_TRUE(StartIsBack());
}

TEST_P(WithTheEditor, EveryTileMakesADraftAndBringsUpItsTool)
{
    U7ProjectManager::MarkNewUserOnboardingFinished();
    const auto click = [&](QWidget* grid, int index) {
        Tile* tile = grid->findChildren<Tile*>().at(index);
        tile->show();
        QTest::mouseClick(tile, Qt::LeftButton);
        tile->hide();
    };
    auto* tiles = home.window.findChild<FunctionWidget2*>();
    auto* recommended = home.window.findChild<RecommendFuncWidget*>();
    const QString film = MakeVideo("film.mp4");

    click(tiles, FunctionWidget2::VideoCompress);
    EXPECT_FALSE(Editor()) << "no file was chosen";
    session.prompts.files = {{film}};
    click(tiles, FunctionWidget2::VideoCompress);
    ASSERT_TRUE(EditorIsUp());
    const auto* compress = Editor()->findChild<PageVideoCompressWidget*>();
    ASSERT_TRUE(compress);
    EXPECT_TRUE(compress->isVisible());
    EXPECT_EQ(compress->findChild<UploadFileWidget*>()->getUploadedFile(), film);
    Editor()->close();
    ASSERT_TRUE(StartIsBack());

    click(tiles, FunctionWidget2::VoiceClone);
    ASSERT_TRUE(EditorIsUp());
    ASSERT_TRUE(U7Cutter::Instance().GetClip(0, 0));
    EXPECT_EQ(U7Cutter::Instance().GetSelectedClips(ResourceType::Text).size(), 1u);
    EXPECT_TRUE(WaitUntil([&] {
        const auto* clone = Editor()->findChild<VoiceClonePropertySub*>();
        return clone && clone->isVisible();
    }));
    Editor()->close();
    ASSERT_TRUE(StartIsBack());

    // Their tools come with later pages of the editor: a new draft is open all the same.
    const std::pair<QWidget*, int> others[] = {
        {tiles, FunctionWidget2::Bubbling},
        {tiles, FunctionWidget2::VideoGen},
        {tiles, FunctionWidget2::RemoveWaterMarker},
        {recommended, RecommendFuncWidget::DigitalHuman},
        {recommended, RecommendFuncWidget::ArticleVideo},
        {recommended, RecommendFuncWidget::VideoTranslation},
    };
    for (const auto& [grid, index] : others) {
        click(grid, index);
        ASSERT_TRUE(EditorIsUp()) << index;
        EXPECT_TRUE(U7Cutter::Instance().GetProjectPath().startsWith(root));
        Editor()->close();
        ASSERT_TRUE(StartIsBack());
    }
    EXPECT_EQ(home.Names().size(), 1) << "only the voice's draft has a clip";
    EXPECT_EQ(session.prompts.texts, QStringList());
}

// Hundreds of videos stacked on as many tracks, each of a file of its own and shown twice: the window's thread neither
// looks into those files one after another nor waits while the play thread decodes, frame after frame, the videos
// that the top one hides.
TEST(HugeDraft, OfStackedVideosOpensFromTheStartWithoutHoldingUpTheWindow)
{
    constexpr int kTracks = 500;
    const AppSession session;
    const QString video = MakeVideo("stacked.mp4");
    QByteArrayList tracks;
    for (int track = 0; track < kTracks; ++track) {
        const QString copy = ScratchPath(QString("stacked/%1.mp4").arg(track));
        QDir().mkpath(QFileInfo(copy).path());
        ASSERT_TRUE(QFile::copy(video, copy));
        QByteArrayList clips;
        for (const QByteArray start : {"0", "1000"}) {
            clips << R"({"type":1,"subType":1,"resource_id":-1,"duration":1000,"trackPos":)" + start +
                         R"(,"media_path":")" + copy.toUtf8() + R"("})";
        }
        tracks << R"({"type":1,"clips":[)" + clips.join(',') + "]}";
    }
    const QString name = "叠加";
    WriteFile(U7ProjectManager::DefaultProjectRoot() + '/' + name + '/' + name + ".json",
              R"({"doc":{"tracks":[)" + tracks.join(',') + "]}}");
    Home home{{}, [] { return std::make_unique<MainWindow>(); }};
    ASSERT_EQ(home.Names(), QStringList{name});

    const Heartbeat heartbeat;
    home.ClickOn(name, "thumbnail");
    ASSERT_TRUE(WaitUntil([&] { return home.window.Editor() && home.window.Editor()->isVisible(); }));
    EXPECT_EQ(U7Cutter::Instance().GetClips().size(), 2u * kTracks);
    for (const int frame : {15, 40, 5}) {
        U7Controller::GetU7Controller()->PreviewCutter(Frame(frame));
        RunEventsFor(std::chrono::milliseconds(500));
    }
    // Making the editor's window for the first time takes a share of it, whatever the draft.
    EXPECT_LT(heartbeat.LongestGap(), std::chrono::seconds(2));
}

// A draft of two cloud videos, the first at an address that gives a byte a second, the second at one that answers
// only later: it opens from the start at once and the window goes on, both clips shown as lost at their recorded
// places, and the second shows its frames on the monitor once its file has come.
TEST(CloudVideoDraft, OpensFromTheStartWhileItsFilesComeAndShowsEachOnceItHasCome)
{
    const AppSession session;
    const CloudService service;
    const StreamServer trickle;
    const QString path = "/files/later.mp4";
    const QString later = service.ServeFile(path, MakeVideo("later.mp4"));
    service.Script(path, {.hold = true});
    QByteArrayList clips;
    for (const QString& address : {trickle.Url("/trickle/1000/1/slow.mp4"), later}) {
        clips << R"({"type":1,"subType":2,"resource_id":-1,"duration":1000,"trackPos":)" +
                     QByteArray::number(clips.size() * 1000) + R"(,"media_path":")" + address.toUtf8() + R"("})";
    }
    const QString name = "云端";
    WriteFile(U7ProjectManager::DefaultProjectRoot() + '/' + name + '/' + name + ".json",
              R"({"doc":{"tracks":[{"type":1,"clips":[)" + clips.join(',') + "]}]}}");
    Home home{{}, [] { return std::make_unique<MainWindow>(); }};
    ASSERT_EQ(home.Names(), QStringList{name});

    const Heartbeat heartbeat;
    home.ClickOn(name, "thumbnail");
    ASSERT_TRUE(WaitUntil([&] { return home.window.Editor() && home.window.Editor()->isVisible(); }));
    const auto& editor = *static_cast<MainWindow*>(home.window.Editor());
    // The tour of a first start, which dims the monitor, is skipped.
    QWidget* bubble = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (bubble = editor.findChild<QWidget*>("onboardingBubble")); }));
    QTest::mouseClick(bubble->findChildren<QPushButton*>().first(), Qt::LeftButton);
    const auto clip = [](int index) {
        return dynamic_cast<const U7VideoClip*>(U7Cutter::Instance().GetClip(0, index));
    };
    ASSERT_TRUE(clip(0) && clip(1));
    for (const int frame : {15, 40, 5}) {
        U7Controller::GetU7Controller()->PreviewCutter(Frame(frame));
        RunEventsFor(std::chrono::milliseconds(500));
    }
    EXPECT_TRUE(clip(0)->AwaitsMedia() && clip(1)->AwaitsMedia());
    EXPECT_EQ(U7Cutter::Instance().GetTimeLength(), Frame(60));

    service.Release(path);
    ASSERT_TRUE(WaitUntil([&] { return !clip(1)->IsMaterialLost(); }));
    U7Controller::GetU7Controller()->PreviewCutter(Frame(42));
    EXPECT_TRUE(WaitUntil([&] { return NumberOf(MonitorOf(editor)) == 12; }));
    EXPECT_TRUE(clip(0)->AwaitsMedia());
    EXPECT_LT(heartbeat.LongestGap(), std::chrono::seconds(1));
}
