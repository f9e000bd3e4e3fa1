// A new user's first hour, through the window: a QR login, a face video, a picture and a video of three shots
// imported, the local AI features on clips, a result of each cloud page placed after them, the film saved, closed,
// opened again from the start window and exported, on each render backend and in each language.
#include "TimelineHands.h"

#include "account/AccountDialogs.h"
#include "ai/fission/DocGenerateTabWidget.h"
#include "ai/fission/GenResultTabWidget.h"
#include "ai/fission/GoodsInfoForm.h"
#include "ai/fission/MaterialTabWidget.h"
#include "ai/fission/ParseDocTabWidget.h"
#include "ai/fission/VideoFissionWidget.h"
#include "ai/fission/VideoRangeSelectDialog.h"
#include "ai/fission/VideoResultItem.h"
#include "ai/fission/VideoResultWidget.h"
#include "aimodels/U7FacePrivacyAnalyzer.h"
#include "aimodels/U7ModelStore.h"
#include "clips/U7DecalClip.h"
#include "clips/U7VideoClip.h"
#include "compositor/U7VideoOutputBase.h"
#include "editor/MainWindow.h"
#include "editor/dialogs/ExportSuccessDialog.h"
#include "home/DraftItem.h"
#include "home/HomeNavigation.h"
#include "home/InitialWidget.h"
#include "kit/Translations.h"
#include "properties/PropertyWidget.h"
#include "resources/CloudManagerItem.h"
#include "resources/ItemGrid.h"
#include "resources/ManagerAiItem.h"
#include "resources/ai/AiTextToAudioResultWidget.h"
#include "resources/ai/AiTextToVideoResultWidget.h"
#include "resources/ai/PageAIMusicGen.h"
#include "resources/ai/PageAISubtitle2.h"
#include "resources/ai/PageAdvancedT2IWidget.h"
#include "resources/ai/PageI2VWidget.h"
#include "resources/ai/PageT2MWidget.h"
#include "resources/ai/T2IResultWidget.h"
#include "session/U7ProjectManager.h"
#include "shell/Features.h"
#include "shell/PageSubType.h"
#include "shell/PageType.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/ProcessButtonWidget.h"
#include "support/AppCloudPages.h"
#include "support/AppEditor.h"
#include "support/AppSession.h"
#include "support/CloudService.h"
#include "support/EngineFaces.h"
#include "support/Media.h"
#include "support/ModelServer.h"
#include "support/Sandbox.h"
#include "support/ThreadChecker.h"
#include "support/Wait.h"
#include "support/Watchdog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

using namespace test;
using namespace std::chrono_literals;

namespace {

constexpr char kModels[] = "/pc-ext/";
constexpr int kFilmFrames = 60 * 30;

struct Setting {
    U7RenderBackend backend;
    Language language;
};

/// What `./dev run --stand-in` gives the editor besides the service's addresses, and the backend chosen as the README
/// says, for as long as it lives.
class Environment {
public:
    explicit Environment(U7RenderBackend backend)
    {
        qputenv("U7_RENDER_BACKEND", backend == U7RenderBackend::OpenGL ? "opengl" : "d3d11");
        qputenv("U7_CHAT_MODEL", "stand-in-vision-model");
    }
    ~Environment()
    {
        qunsetenv("U7_RENDER_BACKEND");
        qunsetenv("U7_CHAT_MODEL");
    }
    Q_DISABLE_COPY_MOVE(Environment)
};

QPushButton* VisibleButton(QWidget* parent, const QString& text)
{
    for (QPushButton* button : parent->findChildren<QPushButton*>()) {
        if (button->text() == text && button->isVisibleTo(parent))
            return button;
    }
    return nullptr;
}

/// Presses the button of that Chinese text, in the interface's language.
void Press(QWidget* parent, const char* text)
{
    QPushButton* button = VisibleButton(parent, Tr(text));
    ASSERT_TRUE(button) << text;
    QTest::mouseClick(button, Qt::LeftButton);
}

QList<ManagerItem*> TilesOf(QWidget* page)
{
    auto* grid = qobject_cast<ItemGrid*>(page);
    grid = grid ? grid : page->findChild<ItemGrid*>();
    return grid ? grid->Items() : QList<ManagerItem*>();
}

ManagerAiItem* FinishedTile(QWidget* list)
{
    for (ManagerItem* tile : TilesOf(list)) {
        auto* item = qobject_cast<ManagerAiItem*>(tile);
        if (item && item->state() == ItemState::Finished)
            return item;
    }
    return nullptr;
}

/// One frame of a film at that time, at 320 x 180.
QImage FrameAt(const QString& file, double seconds)
{
    const QByteArray png = Ffmpeg({"-ss", QString::number(seconds, 'f', 3), "-i", file, "-frames:v", "1", "-vf",
                                   "scale=320:180", "-f", "image2pipe", "-vcodec", "png", "-"});
    return QImage::fromData(png, "PNG");
}

/// Of a part given in fractions of the picture.
double Brightness(const QImage& picture, const QRectF& part)
{
    const QRect area(int(part.x() * picture.width()), int(part.y() * picture.height()),
                     std::max(1, int(part.width() * picture.width())),
                     std::max(1, int(part.height() * picture.height())));
    double sum = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            sum += qGray(picture.pixel(x, y));
    }
    return sum / (area.width() * area.height());
}

/// How much a picture varies: a black or a flat frame varies not at all.
double Spread(const QImage& picture)
{
    int low = 255;
    int high = 0;
    for (int y = 0; y < picture.height(); y += 4) {
        for (int x = 0; x < picture.width(); x += 4) {
            low = std::min(low, qGray(picture.pixel(x, y)));
            high = std::max(high, qGray(picture.pixel(x, y)));
        }
    }
    return high - low;
}

bool HasHan(const QString& text)
{
    return std::ranges::any_of(text, [](QChar c) { return c.unicode() >= 0x4e00 && c.unicode() <= 0x9fff; });
}

/// What shows in the language it was written in: the schemes that the service wrote for the fission wizard, and the
/// captions of their boxes and the aspects on their cards, which are not translated.
constexpr const char* kServiceTexts[] = {"boxSubject", "boxText", "boxLabel", "changeTag"};

/// The texts on show in `root` that are in Chinese, but for what the user typed or named and the service wrote.
QStringList ChineseOnShow(QWidget* root, const QStringList& users)
{
    QStringList found;
    const auto take = [&](QWidget* widget, const QString& text) {
        if (widget->isVisible() && HasHan(text) && !std::ranges::count(kServiceTexts, widget->objectName()) &&
            std::ranges::none_of(users, [&](const QString& own) { return text.contains(own); }))
            found << QString("%1 \"%2\"").arg(widget->objectName(), text);
    };
    for (QLabel* label : root->findChildren<QLabel*>())
        take(label, label->text());
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>())
        take(button, button->text());
    return found;
}

class FirstHour : public testing::TestWithParam<Setting> {
protected:
    FirstHour()
    {
        RegisterAccountDialogs();
        RegisterVideoFissionPage();
    }
    ~FirstHour() override { Features::Pages<HomePage>::Unregister(HomePage::VideoFission); }

    void SetUp() override
    {
        Step("logging in on the start window");
        U7ProjectManager::MarkNewUserOnboardingFinished();
        // This edition asks for a login as soon as its start window shows.
        LogInWithTheNextDialog();
        home.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&home));
        ASSERT_TRUE(WaitUntil([] { return U7VideoApp::GetU7VideoApp()->IsLoggedIn(); }, 1min));
        ASSERT_TRUE(WaitUntil([] { return AppSession::ProfileArrived(); }));
        Step("creating a draft");
        QTest::mouseClick(home.findChild<QWidget*>("widget_create"), Qt::LeftButton);
        ASSERT_TRUE(EditorIsUp());
        hands.emplace(Editor()->timelineWidget());
        localModels = ServeModels();
    }
    void TearDown() override
    {
        Step("tearing down");
        service.Release();
        U7FacePrivacyAnalyzer::Instance()->Shutdown();
    }

    MainWindow* Editor() const { return static_cast<MainWindow*>(home.Editor()); }
    bool EditorIsUp() const
    {
        return WaitUntil([&] { return Editor() && Editor()->isVisible() && !home.isVisible(); });
    }
    static void Settle()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    static U7Cutter& Cutter() { return U7Cutter::Instance(); }
    static int End() { return int(Cutter().GetTimeLength().frameNum()); }
    /// The whole film and some room after it in the view, as the zoom slider gives it.
    void Zoom() const
    {
        hands->scene->SetStepMs(TimeScale::LevelToFit(Frame(kFilmFrames + 300), hands->Viewport()->width()));
        Settle();
    }

    /// The local models, from the shared folder of real ones where a stand-in would show nothing; empty when they
    /// are all there, else why the local AI steps are skipped.
    QString ServeModels() const
    {
        const auto serve = [&](const QString& name, const QString& file) { service.ServeFile(kModels + name, file); };
        serve(U7ShotSplitModelStore::kModelFile, MakeStandInModel(U7ShotSplitModelStore::kModelFile));
        const QString detector = SharedModelAs(U7FacePrivacyModelStore::kYuNetFile);
        const QString upscaler = SharedModelAs(U7EnhanceModelStore::kModelFile);
        if (detector.isEmpty() || upscaler.isEmpty() || Astronaut().isEmpty())
            return "the real face detector, upscaler or photograph is not in the shared models folder beside the "
                   "source tree";
        serve(U7FacePrivacyModelStore::kYuNetFile, detector);
        serve(U7FacePrivacyModelStore::kEmbedFile, MakeStandInModel(U7FacePrivacyModelStore::kEmbedFile));
        serve(U7EnhanceModelStore::kModelFile, upscaler);
        for (const char* model :
             {U7BeautyRetouchModelStore::kLandmarkerFile, U7BeautyRetouchModelStore::kPersonDetFile}) {
            const QString real = SharedModelAs(model);
            if (real.isEmpty())
                return QString("the real %1 is not in the shared models folder beside the source tree").arg(model);
            serve(model, real);
        }
        for (const char* model : {U7BeautyRetouchModelStore::kParsingFile, U7BeautyRetouchModelStore::kPoseFile})
            serve(model, MakeStandInModel(model));
        return {};
    }

    /// Logs in with the next login dialog: the Chinese interface's QR code, which the stand-in's user scans, or the
    /// English one's e-mail and password.
    void LogInWithTheNextDialog()
    {
        if (GetParam().language == Language::English) {
            service.SignIn("tester", "Secret123");
            WhenDialogOpens("LoginEmailDialog", [this](QWidget& dialog) {
                dialog.findChild<QLineEdit*>("lineEdit_username")->setText("tester");
                dialog.findChild<QLineEdit*>("lineEdit_passwd")->setText("Secret123");
                for (QCheckBox* agreement : dialog.findChildren<QCheckBox*>())
                    agreement->setChecked(true);
                QTest::mouseClick(dialog.findChild<QPushButton*>("login_btn_2"), Qt::LeftButton);
                EndUnlessLoggedIn(dialog);
            });
            return;
        }
        // The code is asked for once the promotion's banner has come or given up.
        WhenDialogOpens("UserLoginDialog", [&](QWidget& dialog) {
            if (WaitUntil([&] { return !service.Requests("/wxqrlogin/generateQRCode").isEmpty(); }, 1min))
                EXPECT_TRUE(service.ScanQrCodes("tester"));
            EndUnlessLoggedIn(dialog);
        });
    }
    /// The login dialog runs a loop of its own, and this edition's start window opens it again for as long as it shows
    /// and nobody has logged in, which would hold the test until its time ran out were the login never to end: the
    /// test ends in its failure instead.
    void EndUnlessLoggedIn(QWidget& shown)
    {
        const QPointer<QWidget> dialog = &shown;
        if (WaitUntil([&] { return !dialog || !dialog->isVisible(); }, 1min))
            return;
        ADD_FAILURE() << "the login dialog is still open";
        home.hide();
        qobject_cast<QDialog*>(dialog.data())->reject();
    }

    /// With the page's import button and the file dialog; a file imported before keeps its tile.
    ManagerItem* Import(const QString& file)
    {
        Step("importing " + QFileInfo(file).fileName().toStdString());
        QWidget* page = Editor()->switchPage(PageType::Media, PageSubType::Local_Media);
        for (ManagerItem* tile : TilesOf(page)) {
            if (tile->GetMaterial()->GetFilePath() == file)
                return tile;
        }
        const qsizetype before = TilesOf(page).size();
        session.prompts.files << QStringList{file};
        Press(page, "导入");
        if (!WaitUntil([&] { return TilesOf(page).size() > before; }, 1min))
            return nullptr;
        return TilesOf(page).last();
    }
    /// Dragged onto a new track at the top, at the end of the film; returns the new clip.
    U7TrackClip* Place(ManagerItem* item)
    {
        if (!item)
            return nullptr;
        Step("placing " + item->GetText().toStdString());
        const std::size_t before = Cutter().GetClips().size();
        const std::unique_ptr<QMimeData> data(item->MakeDragData());
        // The drag fetches a result of the service; the drop waits for it, as the timeline asks.
        if (const auto* cloud = qobject_cast<CloudManagerItem*>(item))
            EXPECT_TRUE(WaitUntil([&] { return cloud->isClipReady(); })) << item->GetText().toStdString();
        Zoom();
        hands->Drop(*data, {hands->XOf(End()), 2});
        Zoom();
        if (!WaitUntil([&] { return Cutter().GetClips().size() > before; }, 20s)) {
            ADD_FAILURE() << "not placed: " << item->GetMaterial()->GetFilePath().toStdString() << " of type "
                          << int(item->GetMaterial()->GetType()) << " exists "
                          << QFileInfo::exists(item->GetMaterial()->GetFilePath()) << "; the timeline says "
                          << hands->scene->PromptText().toStdString();
            return nullptr;
        }
        U7TrackClip* placed = nullptr;
        for (U7TrackClip* clip : Cutter().GetClips()) {
            if (!placed || clip->GetTrackPos() > placed->GetTrackPos())
                placed = clip;
        }
        return placed;
    }
    void Select(U7TrackClip* clip) const
    {
        Zoom();
        hands->Seek(int(clip->GetTrackPos().frameNum() + clip->GetDuration().frameNum() / 2));
        hands->Click(clip);
        Settle();
    }
    template <class Widget>
    Widget* InWindow(const char* name) const
    {
        Settle();
        return Editor()->findChild<Widget*>(name);
    }
    /// A title button of the property panel's pages.
    void OpenPage(const char* title) const
    {
        Settle();
        QPushButton* button = VisibleButton(Editor()->findChild<PropertyWidget*>(), Tr(title));
        ASSERT_TRUE(button) << title;
        QTest::mouseClick(button, Qt::LeftButton);
        Settle();
    }
    /// On its box, where a click toggles it.
    static void Tick(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2)); }

    /// In English, notes what shows in Chinese.
    void Audit(QWidget* root)
    {
        if (GetParam().language == Language::English)
            untranslated << ChineseOnShow(root, {"海边的日落", "猫", "夏日海边", "月", ".mp4", ".png"});
    }

    /// @name Local AI
    /// @{
    void CoverTheFace(U7TrackClip* clip)
    {
        Step("covering the face");
        Select(clip);
        auto* privacy = InWindow<QCheckBox>("facePrivacySwitch");
        ASSERT_TRUE(privacy);
        Tick(privacy);
        ASSERT_TRUE(
            WaitUntil([&] { return U7FacePrivacyAnalyzer::Instance()->HasReadyResult(clip->GetIDString()); }, 2min));
        // Solid, which leaves no doubt in a frame.
        InWindow<QComboBox>("facePrivacyStyle")->setCurrentIndex(2);
    }
    void Beautify(U7TrackClip* clip)
    {
        Step("beautifying");
        Select(clip);
        ASSERT_NO_FATAL_FAILURE(OpenPage("美颜"));
        auto* beauty = InWindow<QCheckBox>("beautySwitch");
        ASSERT_TRUE(beauty);
        Tick(beauty);
        ASSERT_TRUE(WaitUntil([] { return U7BeautyRetouchModelStore::ModelsReady(); }, 1min));
        ParamMap stored;
        clip->GetParameters(stored, false);
        EXPECT_EQ(stored["beauty_enabled"], "1");
    }
    void UltraHd(U7TrackClip* clip)
    {
        Step("Ultra HD");
        Select(clip);
        auto* level = InWindow<QComboBox>("enhanceLevelComboBox");
        auto* enhance = InWindow<QCheckBox>("enhanceCheckBox");
        ASSERT_TRUE(level && enhance);
        Tick(enhance);
        level->setCurrentIndex(1);
        const auto levelOf = [clip] {
            if (auto* video = dynamic_cast<U7VideoClip*>(clip))
                return video->GetEnhanceLevel();
            auto* sticker = dynamic_cast<U7DecalClip*>(clip);
            return sticker ? sticker->GetEnhanceLevel() : -1;
        };
        ASSERT_TRUE(WaitUntil([&] { return levelOf() == 2; }, 2min)) << levelOf();
    }
    void SplitShots(U7TrackClip* clip)
    {
        Step("splitting the shots");
        Zoom();
        const QPoint middle = hands->BlockOf(clip).center();
        const int track = clip->GetTrack()->GetIndex();
        QContextMenuEvent event(QContextMenuEvent::Mouse, middle, hands->Viewport()->mapToGlobal(middle));
        QApplication::sendEvent(hands->Viewport(), &event);
        QWidget* menu = QApplication::activePopupWidget();
        ASSERT_TRUE(menu);
        QAction* split = nullptr;
        for (QAction* entry : menu->findChildren<QAction*>()) {
            if (entry->text() == Tr("智能镜头分离"))
                split = entry;
        }
        menu->hide();
        ASSERT_TRUE(split);
        split->trigger();
        ASSERT_TRUE(WaitUntil([&] { return Cutter().GetTrack(track)->GetClips().size() == 3; }, 1min))
            << Draft::Layout();
    }
    /// @}

    /// @name Cloud pages
    /// @{
    template <class Page>
    Page* Show(PageType category, PageSubType tab) const
    {
        auto* page = qobject_cast<Page*>(Editor()->switchPage(category, tab));
        EXPECT_TRUE(page);
        return page;
    }
    ManagerItem* GenerateVideo()
    {
        Step("generating a video");
        auto* page = Show<PageI2VWidget>(PageType::AI, PageSubType::AI_GenVideo);
        if (!page)
            return nullptr;
        if (!page->findChild<QWidget*>("stackedWidget")->isVisible())
            Press(page, "生成视频");
        const bool refMode = page->findChild<QWidget*>("page_single")->isVisible();
        page->findChild<QTextEdit*>(refMode ? "textEdit_single" : "textEdit_two")->setPlainText("海边的日落");
        // Past the guard against a double click.
        RunEventsFor(550ms);
        Press(page, "开始生成");
        auto* results = page->findChild<AII2VResultWidget*>();
        EXPECT_TRUE(WaitUntil([&] { return FinishedTile(results) != nullptr; }, 1min));
        Audit(page);
        return FinishedTile(results);
    }
    ManagerItem* GeneratePicture()
    {
        Step("generating a picture");
        auto* page = Show<PageAdvancedT2IWidget>(PageType::AI, PageSubType::AI_Draw);
        if (!page)
            return nullptr;
        Press(page, "生成图片");
        page->content()->findChild<QTextEdit*>("mTextEdit")->setPlainText("猫");
        RunEventsFor(550ms);
        Press(page->content(), "开始生成");
        EXPECT_TRUE(WaitUntil([&] { return FinishedTile(page->results()) != nullptr; }, 1min));
        ManagerAiItem* picture = FinishedTile(page->results());
        Audit(page);
        EXPECT_TRUE(picture && WaitUntil([&] { return !picture->getCoverImage().isNull(); }));
        return picture;
    }
    ManagerItem* GenerateMusic()
    {
        Step("generating music");
        auto* page = Show<PageT2MWidget>(PageType::AI, PageSubType::AIMusicGen_Audio);
        if (!page)
            return nullptr;
        Press(page, "AI音乐");
        Press(page, "纯音乐");
        page->findChild<PageAIMusicGenBGM*>()->findChild<QTextEdit*>("textEdit_prompt")->setPlainText("夏日海边");
        Press(page, "开始生成");
        auto* results = page->findChild<AiTextToAudioResultWidget*>();
        EXPECT_TRUE(WaitUntil([&] { return FinishedTile(results) != nullptr; }, 1min));
        Audit(page);
        return FinishedTile(results);
    }
    /// Of the clip's speech, in that language of the page's list, or as spoken for none.
    void Transcribe(U7TrackClip* clip, int language = 0)
    {
        Step("transcribing");
        const int clips = int(Cutter().GetClips().size());
        Select(clip);
        auto* page = Show<PageAISubtitle2>(PageType::Text, PageSubType::Subtitle);
        ASSERT_TRUE(page);
        page->findChild<QComboBox*>("comboBox_transLang")->setCurrentIndex(language);
        QTest::mouseClick(page->findChild<ProcessButtonWidget*>()->MainButton(), Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return int(Cutter().GetClips().size()) > clips; }, 1min));
        Audit(page);
    }
    /// From the start window: a product video and its picture, the analysis of both, the first scheme, its video, saved
    /// where the user says. Returns the saved file; empty, with the test failed, where the road ends.
    QString Fission()
    {
        Step("the fission wizard: analysing the product");
        QTest::mouseClick(home.findChild<QWidget*>("widget_video_fission"), Qt::LeftButton);
        Settle();
        auto* wizard = home.findChild<VideoFissionWidget*>();
        if (!wizard || !WaitUntil([&] { return wizard->isVisible(); })) {
            ADD_FAILURE() << "no fission wizard on the start window";
            return {};
        }
        MaterialTabWidget* material = wizard->materialTab();
        session.prompts.files << QStringList{MakePicture("fission/cup.png", {64, 48}, 3)};
        material->findChild<QPushButton*>("goodsUpload")->click();
        material->findChild<QPushButton*>("goodsAnalyze")->click();
        if (!WaitUntil([&] { return !material->goodsForm()->isBusy(); }, 1min)) {
            ADD_FAILURE() << "the product analysis did not end";
            return {};
        }
        // The range dialog takes the whole video once it knows its length.
        QTimer::singleShot(0, [] {
            VideoRangeSelectDialog* range = nullptr;
            if (!WaitUntil([&] {
                    range = qobject_cast<VideoRangeSelectDialog*>(QApplication::activeModalWidget());
                    return range && range->findChild<QPushButton*>("rangeConfirm")->isEnabled();
                })) {
                ADD_FAILURE() << "no range dialog with a known length";
                // Closed, so that the test ends in its failure rather than in the dialog's own loop.
                if (range)
                    range->reject();
                return;
            }
            range->findChild<QPushButton*>("rangeConfirm")->click();
        });
        Step("the fission wizard: choosing the product video's range");
        session.prompts.files << QStringList{MakeVideo("fission/product.mp4", {.frames = 150, .sound = "sine=440"})};
        material->findChild<QPushButton*>("browseButton")->click();
        material->findChild<QPushButton*>("primaryBtn")->click();

        ParseDocTabWidget* schemes = wizard->parseDocTab();
        if (!WaitUntil([&] { return schemes->findChildren<QPushButton*>("chooseButton").size() > 1; }, 1min)) {
            ADD_FAILURE() << "no schemes: " << session.prompts.texts.join('|').toStdString();
            return {};
        }
        Audit(schemes);
        Step("the fission wizard: generating the video");
        schemes->findChildren<QPushButton*>("chooseButton").at(1)->click();
        wizard->docGenerateTab()->findChild<QPushButton*>("genBtn")->click();
        const auto row = [&] { return wizard->genResultTab()->results()->items().value(0); };
        if (!WaitUntil([&] { return row() && !row()->video()->localPath().isEmpty(); }, 1min)) {
            ADD_FAILURE() << "the fission video did not come: "
                          << (row() ? row()->video()->statusText().toStdString() : "no row");
            return {};
        }
        Audit(wizard);
        const QString saved = ScratchPath("fission/saved.mp4");
        session.prompts.files << QStringList{saved};
        QTest::mouseClick(row()->video()->findChild<QWidget*>("m_downloadLabel"), Qt::LeftButton);
        EXPECT_TRUE(WaitUntil([&] { return QFileInfo(saved).size() > 0; }, 1min));
        QTest::mouseClick(home.findChild<QWidget*>("widget_home"), Qt::LeftButton);
        return saved;
    }

    /// Saves and leaves the editor for the start window.
    void Leave()
    {
        Step("saving and leaving the editor");
        QTest::keyClick(Editor(), Qt::Key_S, Qt::ControlModifier);
        Editor()->close();
        ASSERT_TRUE(WaitUntil([&] { return home.isVisible() && !Editor()->isVisible(); }));
    }
    /// Opens the draft from the start window's list.
    void OpenFromHome(const QString& folder)
    {
        Step("opening the draft from the start window");
        DraftItem* draft = nullptr;
        ASSERT_TRUE(WaitUntil([&] {
            for (DraftItem* item : home.findChildren<DraftItem*>()) {
                if (item->Folder() == folder)
                    draft = item;
            }
            return draft != nullptr;
        }));
        const QPointer<QWidget> thumbnail = draft->findChild<QWidget*>("thumbnail");
        QTest::mousePress(thumbnail, Qt::LeftButton);
        if (thumbnail)
            QTest::mouseRelease(thumbnail, Qt::LeftButton);
        ASSERT_TRUE(EditorIsUp());
        ASSERT_EQ(Cutter().GetProjectPath(), folder);
        hands.emplace(Editor()->timelineWidget());
    }
    void Reopen()
    {
        const QString folder = Cutter().GetProjectPath();
        ASSERT_NO_FATAL_FAILURE(Leave());
        ASSERT_NO_FATAL_FAILURE(OpenFromHome(folder));
    }

    const Environment environment{GetParam().backend};
    CloudService service;
    const CommerceEdition edition;
    AppSession session{GetParam().language};
    InitialWidget home{{}, [] { return std::make_unique<MainWindow>(); }};
    std::optional<TimelineHands> hands;
    QString localModels;
    QStringList untranslated;
};

TEST_P(FirstHour, AFilmOfEveryAiFeatureAndCloudPageSurvivesReopeningAndExportsAsMade)
{
    // The fission wizard's analysis of the product video runs the ffmpeg program.
    VELDRA_SKIP_UNDER_THREAD_CHECKER_FOR_QPROCESS();
    ASSERT_EQ(Cutter().GetOutput()->GetRenderBackend(), GetParam().backend);
    const QString faces = localModels.isEmpty() ? MakeFaceVideo("face.mp4", {{"40", "30", "260"}}, 2) : QString();

    // Each stretch follows the last, on a track of its own, so that each shows alone in its time.
    struct Stretch {
        const char* name;
        int from;
        int to;
    };
    std::vector<Stretch> parts;
    const auto place = [&](const char* name, ManagerItem* item) {
        U7TrackClip* clip = Place(item);
        EXPECT_TRUE(clip) << name;
        if (clip)
            parts.push_back({name, int(clip->GetTrackPos().frameNum()),
                             int((clip->GetTrackPos() + clip->GetDuration()).frameNum())});
        return clip;
    };

    std::vector<U7FaceBox> face;
    if (localModels.isEmpty()) {
        U7TrackClip* covered = place("face privacy", Import(faces));
        ASSERT_TRUE(covered);
        ASSERT_NO_FATAL_FAILURE(CoverTheFace(covered));
        face = U7FacePrivacyAnalyzer::BoxesAtTime(*U7FacePrivacyAnalyzer::Instance()->GetResult(covered->GetIDString()),
                                                  1000, {}, false);
        ASSERT_EQ(face.size(), 1u);
        U7TrackClip* beautified = place("beauty", Import(faces));
        ASSERT_TRUE(beautified);
        ASSERT_NO_FATAL_FAILURE(Beautify(beautified));
    } else {
        std::printf("The face privacy, beauty and Ultra HD steps are skipped: %s\n", qPrintable(localModels));
    }
    U7TrackClip* still = place("picture", Import(MakePicture("picture.png", {160, 90}, 7)));
    ASSERT_TRUE(still);
    if (localModels.isEmpty())
        ASSERT_NO_FATAL_FAILURE(UltraHd(still));
    U7TrackClip* shots = place("shot split", Import(MakeThreeShotVideo("shots.mp4", 1)));
    ASSERT_TRUE(shots);
    ASSERT_NO_FATAL_FAILURE(SplitShots(shots));
    U7TrackClip* spoken = place("subtitles", Import(SpokenVideo()));
    ASSERT_TRUE(spoken);
    ASSERT_NO_FATAL_FAILURE(Transcribe(spoken));
    ASSERT_NO_FATAL_FAILURE(Transcribe(spoken, 2));
    EXPECT_EQ(service.Requests("/voiceToSrt/addSrtAsync").value(1).headers["tolang"], "en");

    ASSERT_TRUE(place("text to video", GenerateVideo()));
    ASSERT_TRUE(Place(GenerateMusic()));

    // The fission wizard is on the start window, and its video comes back in through the media page.
    const QString draftFolder = Cutter().GetProjectPath();
    ASSERT_NO_FATAL_FAILURE(Leave());
    const QString fission = Fission();
    ASSERT_FALSE(fission.isEmpty());
    ASSERT_NO_FATAL_FAILURE(OpenFromHome(draftFolder));
    ASSERT_TRUE(place("fission", Import(fission)));
    U7TrackClip* last = place("text to picture", GeneratePicture());
    ASSERT_TRUE(last);

    // The picture at the end makes it a film of a minute.
    Zoom();
    hands->TrimTo(last, kFilmFrames - int(last->GetTrackPos().frameNum()));
    parts.back().to = int((last->GetTrackPos() + last->GetDuration()).frameNum());
    EXPECT_NEAR(End(), kFilmFrames, 15) << Draft::Layout();
    EXPECT_EQ(session.prompts.texts.join('|').toStdString(), "");

    Audit(Editor());
    EXPECT_EQ(untranslated.join('\n').toStdString(), "");

    const std::string made = Draft::Saved();
    const std::string layout = Draft::Layout();
    ASSERT_NO_FATAL_FAILURE(Reopen());
    EXPECT_EQ(Draft::Layout(), layout);
    EXPECT_EQ(Draft::Saved(), made);
    for (const U7TrackClip* clip : Cutter().GetClips()) {
        if (clip->GetType() != ResourceType::Text)
            EXPECT_TRUE(QFileInfo::exists(clip->GetFilepath())) << clip->GetFilepath().toStdString();
    }

    const QString film =
        ScratchPath(QString("first-hour-%1-%2.mp4").arg(int(GetParam().backend)).arg(int(GetParam().language)));
    Step("exporting");
    Export(*Editor(), film);
    ASSERT_TRUE(Editor()->findChild<ExportSuccessDialog*>());
    EXPECT_EQ(session.prompts.texts.join('|').toStdString(), "");
    // Besides the picture and the sound, the film's cover. The picture is the 480P of the draft's 16:9 canvas.
    QStringList kinds;
    QSize picture;
    for (const QJsonValue stream : Probe(film)["streams"].toArray()) {
        const bool cover = stream["disposition"]["attached_pic"].toInt() == 1;
        kinds << stream["codec_type"].toString() + (cover ? " cover" : "");
        if (kinds.last() == "video")
            picture = {stream["width"].toInt(), stream["height"].toInt()};
    }
    kinds.sort();
    EXPECT_EQ(kinds.join(", ").toStdString(), "audio, video, video cover");
    EXPECT_EQ(Cutter().GetPreviewSettings().width, 1920);
    EXPECT_EQ(Cutter().GetPreviewSettings().height, 1080);
    EXPECT_EQ(picture, QSize(854, 480));
    EXPECT_NEAR(ProbedSeconds(film), double(End()) / 30, 0.2);

    Step("reading the exported film");
    // Each part shows in its time, neither black nor flat; the split shots each in theirs.
    for (const Stretch& part : parts) {
        const int length = part.to - part.from;
        for (const int at : {part.from + length / 6, part.from + length / 2, part.to - length / 6}) {
            const QImage frame = FrameAt(film, double(at) / 30);
            ASSERT_FALSE(frame.isNull()) << part.name << " " << at;
            EXPECT_GT(Spread(frame), 60) << part.name << " at frame " << at;
        }
    }
    if (!face.empty()) {
        // The face is covered where that was asked, and only there.
        const QRectF middle(face[0].x + face[0].width / 3, face[0].y + face[0].height / 3, face[0].width / 3,
                            face[0].height / 3);
        EXPECT_LT(Brightness(FrameAt(film, double(parts[0].from) / 30 + 1), middle), 20);
        EXPECT_GT(Brightness(FrameAt(film, double(parts[1].from) / 30 + 1), middle), 80);
    }
}

std::string Name(const testing::TestParamInfo<Setting>& info)
{
    return std::string(info.param.backend == U7RenderBackend::OpenGL ? "OpenGL" : "Direct3D11") +
           (info.param.language == Language::English ? "English" : "Chinese");
}

INSTANTIATE_TEST_SUITE_P(On, FirstHour,
                         testing::Values(Setting{U7RenderBackend::OpenGL, Language::Chinese},
                                         Setting{U7RenderBackend::OpenGL, Language::English},
                                         Setting{U7RenderBackend::D3D11, Language::Chinese},
                                         Setting{U7RenderBackend::D3D11, Language::English}),
                         Name);

} // namespace
