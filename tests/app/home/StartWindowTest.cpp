/*
 * Drives the start window and the editor that takes its place on screen, checking what the user
 * would see at each step: drafts opening and closing, the splash, dragging and sizing, pages,
 * tiles, the account area and the onboarding tour. A choice in the start window opens a draft in
 * an editor made by the given factory, and leaving that editor brings the start window's list of
 * drafts back into play. Tests that need the application declare its session before the window, so
 * the session is destroyed after it. The editors derived from BareEditor note the state on entry
 * to a load and then pass the call on.
 */
#include "Home.h"

#include "foundation/BackgroundWorkHold.h"
#include "home/FeatureTiles.h"
#include "home/NewUserOnboardingGuide.h"
#include "home/Tile.h"
#include "kit/Theme.h"
#include "shell/Features.h"
#include "shell/QuickStartPage.h"
#include "shell/SessionFile.h"
#include "shell/U7AppConfig.h"
#include "shell/U7VideoApp.h"
#include "transport/U7HttpCallUtil.h"

#include "support/CloudService.h"
#include "support/Sandbox.h"

#include <QLabel>
#include <QMoveEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <algorithm>

using namespace test;

// The second request comes while the first draft is already open. It returns true as well, yet
// only one draft is listed once the editor is left.
TEST(StartWindow, OpensOneDraftAtATime)
{
    const AppSession session;
    Home home;
    EXPECT_TRUE(home.window.onOpenOrCreateProjectClicked({}));
    EXPECT_TRUE(home.window.onOpenOrCreateProjectClicked({}));
    EXPECT_TRUE(WaitUntil([&] { return home.Editor()->tourOffered; }));
    // The comparison works both ways: the editor must be visible, and every other top-level
    // window, the start window included, must be hidden.
    for (const QWidget* window : QApplication::topLevelWidgets())
        EXPECT_EQ(window->isVisible(), window == home.Editor()) << window->metaObject()->className();
    home.Editor()->Leave();
    EXPECT_EQ(home.Names().size(), 1);
}

namespace {

// Counts only splashes that are visible; one that still exists but is hidden adds nothing.
qsizetype SplashesOnShow()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::ranges::count_if(
        windows, [](const QWidget* window) { return window->windowType() == Qt::SplashScreen && window->isVisible(); });
}

/// Notes how many splashes are on show while each draft loads.
class SplashWatchingEditor : public BareEditor {
public:
    bool openProject(const QString& folder) override
    {
        // Noted before the base class loads anything, so the count is that of the moment the load
        // begins.
        splashesWhileLoading << SplashesOnShow();
        return BareEditor::openProject(folder);
    }
    bool createProject() override
    {
        splashesWhileLoading << SplashesOnShow();
        return BareEditor::createProject();
    }

    QList<qsizetype> splashesWhileLoading;
};

} // namespace

TEST(StartWindow, ADraftChosenInItLoadsUnderTheSplashWhichGoesWithTheEditorsReveal)
{
    const AppSession session;
    Home home({}, [] { return std::make_unique<SplashWatchingEditor>(); });
    EXPECT_EQ(SplashesOnShow(), 0);
    ASSERT_TRUE(home.window.onOpenOrCreateProjectClicked({}));
    // No events are run in between, so the splash must already be gone when the call returns.
    EXPECT_EQ(SplashesOnShow(), 0);
    home.Editor()->Leave();
    ASSERT_TRUE(home.window.onOpenOrCreateProjectClicked(home.Items().front()->Folder()));
    EXPECT_EQ(SplashesOnShow(), 0);
    EXPECT_TRUE(home.Editor()->isVisible());
    // The cast holds because the factory above makes only this type. Two openings give two entries
    // of 1 in a single list, so the same editor served both, under exactly one splash each time.
    EXPECT_EQ(static_cast<SplashWatchingEditor*>(home.Editor())->splashesWhileLoading, QList<qsizetype>({1, 1}));
}

namespace {

/// Shows its window at once but reveals it only when told, and notes whether background work was held as it loaded.
class LateRevealingEditor : public BareEditor {
public:
    bool openProject(const QString& folder) override
    {
        heldWhileLoading << BackgroundWorkHold::Active();
        return BareEditor::openProject(folder);
    }
    bool createProject() override
    {
        heldWhileLoading << BackgroundWorkHold::Active();
        return BareEditor::createProject();
    }
    // Emits no windowRevealed. The test emits it by hand, which opens a gap between the window
    // showing and its first frame.
    void showWhenPreviewReady() override { show(); }

    QList<bool> heldWhileLoading;
};

} // namespace

TEST(StartWindow, BackgroundWorkWaitsFromTheChoiceOfADraftUntilItsFirstFrameShows)
{
    const AppSession session;
    Home home({}, [] { return std::make_unique<LateRevealingEditor>(); });
    ASSERT_TRUE(home.window.onOpenOrCreateProjectClicked({}));
    auto* editor = static_cast<LateRevealingEditor*>(home.Editor());
    // The draft is loaded and the call has returned, but the hold lasts until windowRevealed.
    EXPECT_TRUE(BackgroundWorkHold::Active());
    Q_EMIT editor->windowRevealed();
    EXPECT_FALSE(BackgroundWorkHold::Active());
    // Read while the draft is still open, so that the same one can be opened again below.
    const QString folder = U7Cutter::Instance().GetProjectPath();
    editor->Leave();

    // Left before the frame showed, and a draft that does not open.
    ASSERT_TRUE(home.window.onOpenOrCreateProjectClicked(folder));
    EXPECT_TRUE(BackgroundWorkHold::Active());
    editor->Leave();
    EXPECT_FALSE(BackgroundWorkHold::Active());
    // The folder does not exist, so the opening fails, and this path has to end the hold too, with
    // no reveal or leaving to do it.
    EXPECT_FALSE(home.window.onOpenOrCreateProjectClicked(folder + "-gone"));
    EXPECT_FALSE(BackgroundWorkHold::Active());
    // Three entries for three choices: the new draft, the reopened one and the one that failed.
    // The failing one got as far as the editor's load, with the hold already in place.
    EXPECT_EQ(editor->heldWhileLoading, QList<bool>({true, true, true}));
}

TEST(StartWindow, ADraftNamedAtTheStartOpensWithoutIt)
{
    const AppSession session;
    const QString folder = ScratchPath("草稿箱");
    // Made directly and without being shown, so the last check can tell that opening the draft
    // does not bring this window up.
    InitialWidget home(folder, [] { return std::make_unique<BareEditor>(); });
    ASSERT_TRUE(U7ProjectManager::Instance().CreateProject("旅行", {}));
    // Closed again, so that the call below has to open the draft itself and does not find it
    // already open.
    U7ProjectManager::Instance().CloseProject();

    home.OpenSceneInProject(folder, "旅行");
    EXPECT_EQ(U7Cutter::Instance().GetProjectPath(), folder + "/旅行");
    EXPECT_TRUE(home.Editor()->isVisible());
    EXPECT_FALSE(home.isVisible());
}

TEST(StartWindow, EveryWayOfClosingSavesTheConfiguration)
{
    const AppSession session;
    const std::function<void(Home&)> ways[] = {
        [](Home& home) { home.Click("pushButton_close"); },
        [](Home& home) { home.window.close(); },
    };
    for (const auto& close : ways) {
        Home home;
        const QSignalSpy finished(&home.window, &QDialog::finished);
        // Each pass makes an editor and leaves it, because a window that never had one saves
        // nothing on closing, as the end of the test shows.
        home.Click("widget_create");
        home.Editor()->Leave();
        close(home);
        EXPECT_EQ(finished.size(), 1);
        EXPECT_FALSE(home.Editor());
        // Removing succeeds only if the file exists, so this both proves the save and clears the
        // way for the next pass.
        EXPECT_TRUE(QFile::remove(U7AppConfig::configFilePath()));
    }
    // With no editor there is nothing new to save.
    Home().Click("pushButton_close");
    EXPECT_FALSE(QFile::exists(U7AppConfig::configFilePath()));
}

/// Escape is meant for a menu or a picker that has just closed, not for the program.
TEST(StartWindow, EscapeLeavesItOpen)
{
    const AppSession session;
    Home home;
    const QSignalSpy finished(&home.window, &QDialog::finished);
    home.window.activateWindow();
    // A child gets the keyboard focus only in an active window, so the second half of the test
    // depends on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&home.window));
    QTest::keyClick(&home.window, Qt::Key_Escape);
    // And from whatever child has the keyboard, which passes a key it has no use for on to the window.
    QAbstractButton* button = home.Button("pushButton_min");
    ASSERT_TRUE(button);
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Escape);
    // Lets anything that the keys have queued run before the window is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.size(), 0);
    EXPECT_TRUE(home.window.isVisible());
}

namespace {

/// Where a top-level window last asked to be put, and where the window manager last said that it is. Its answers
/// come in the order of the requests, so once it has answered the last one, nothing older is still on its way.
class Placement : public QObject {
public:
    // The window must have its native handle by now, so it has to have been shown first. Both
    // objects are watched, since the widget tells of the requests and the handle of the answers.
    explicit Placement(QWidget& window) : m_window(window)
    {
        window.installEventFilter(this);
        window.windowHandle()->installEventFilter(this);
    }

    /// The window manager has put the window where it last asked, at this size.
    bool Answered(const QSize& size) const { return m_reported == QRect(m_asked, size); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const bool fromWindowManager = watched == m_window.windowHandle();
        // A move that is not spontaneous comes from the program's own call, so it counts as a
        // request and not as an answer.
        if (event->type() == QEvent::Move && watched == &m_window && !event->spontaneous())
            m_asked = static_cast<QMoveEvent*>(event)->pos();
        // Place and size arrive in separate events and in either order; each updates its own half
        // of the rectangle and leaves the other as it was.
        if (event->type() == QEvent::Move && fromWindowManager)
            m_reported.moveTopLeft(static_cast<QMoveEvent*>(event)->pos());
        if (event->type() == QEvent::Resize && fromWindowManager)
            m_reported.setSize(static_cast<QResizeEvent*>(event)->size());
        // The filter only watches: every event goes on to the window.
        return false;
    }

private:
    QWidget& m_window;
    QPoint m_asked;
    // Empty at first, so Answered cannot hold for a real size until the handle has reported that
    // size.
    QRect m_reported;
};

} // namespace

TEST(StartWindow, ADragRestoresItFromTheMaximisedSize)
{
    const AppSession session;
    Home home;
    QWindow* window = home.window.windowHandle();
    // Taken before maximising, as this is the size that the drag has to bring back.
    const QSize normal = home.window.size();
    home.Click("pushButton_max");
    // The window manager may report the new size well before the new place.
    ASSERT_TRUE(WaitUntil([&] { return home.window.geometry() == home.window.screen()->availableGeometry(); }));

    // Each step goes where the pointer is, whatever the window's place by then: a release elsewhere would come
    // with one more move, which is one more step of the drag.
    const Placement placement(home.window);
    // Both points are kept in screen coordinates and turned into the window's own only at each
    // step. With the maximised window at (0, 0) the press is at (600, 15) and the pointer goes to
    // (610, 60); if the window then moves to (300, 45), the release at the same screen point is
    // (310, 15) in the window.
    const QPoint pressedAt = window->mapToGlobal(QPoint(600, 15));
    const QPoint pointer = pressedAt + QPoint(10, 45);
    QTest::mousePress(window, Qt::LeftButton, {}, window->mapFromGlobal(pressedAt));
    QTest::mouseMove(window, window->mapFromGlobal(pointer));
    QTest::mouseRelease(window, Qt::LeftButton, {}, window->mapFromGlobal(pointer));
    // The state, the size and the place may settle at different moments, so all of them must hold
    // at once.
    EXPECT_TRUE(WaitUntil([&] {
        return placement.Answered(normal) && !home.window.isMaximized() && home.window.size() == normal;
    })) << (home.window.isMaximized() ? "maximised, " : "")
        << home.window.width() << 'x' << home.window.height();
}

TEST(StartWindow, OnASmallScreenTheWholeWindowFitsWithTheRoomItsContentsNeed)
{
    const AppSession session;
    Home home;
    const QRect room = home.window.screen()->availableGeometry();
    if (room.size() != QSize(1024, 600))
        GTEST_SKIP() << "Runs alone, on the small screen that a run of it alone gets";
    RunEventsFor(std::chrono::milliseconds(200));
    EXPECT_TRUE(room.contains(home.window.frameGeometry()))
        << home.window.frameGeometry().width() << 'x' << home.window.frameGeometry().height();
    // The least size that the layout needs, margins included. A window forced below it would
    // squeeze or cut its contents even though it fits the screen.
    const QSize least = home.window.layout()->totalMinimumSize();
    EXPECT_LE(least.width(), home.window.width());
    EXPECT_LE(least.height(), home.window.height());
}

TEST(StartWindow, OffersThePagesOfItsEditionThatExist)
{
    const AppSession session;
    // A tile counts as visible only if its window is on show too, so this needs a window that has
    // been shown.
    const auto offered = [](const Home& home) {
        QStringList names;
        for (const Tile* entry : home.window.findChild<HomeNavigation*>()->findChildren<Tile*>()) {
            if (entry->isVisible())
                names << entry->objectName();
        }
        return names;
    };
    // The temporary window lives until the end of the whole statement, so its tiles are still
    // there while they are listed.
    EXPECT_EQ(offered(Home()), QStringList{"widget_home"});
    sVeldraBranchCode = "EC";
    EXPECT_EQ(offered(Home()), QStringList({"widget_home", "widget_video_agent"}));

    QList<QWidget*> made;
    // The pages' makers live no longer than this test.
    const struct Unregister {
        // The makers refer to the local list of pages. This object is declared after that list and
        // before the last window, so the window goes first, then the makers, then the list.
        ~Unregister()
        {
            Features::Pages<HomePage>::Unregister(HomePage::ProductImages);
            Features::Pages<HomePage>::Unregister(HomePage::VideoFission);
        }
    } unregister;
    for (const HomePage page : {HomePage::ProductImages, HomePage::VideoFission})
        Features::Pages<HomePage>::Register(page,
                                            [&](QWidget* parent) { return made.emplace_back(new QWidget(parent)); });
    const Home home;
    EXPECT_EQ(offered(home),
              QStringList({"widget_home", "widget_video_agent", "widget_picture_agent", "widget_video_fission"}));
    // A page is made at the first click on its entry and kept. Two clicks on the picture entry,
    // with another page in between, make one widget, and the page that has not been chosen is not
    // made yet.
    for (const char* entry : {"widget_picture_agent", "widget_video_agent", "widget_picture_agent"})
        home.Click(entry);
    ASSERT_EQ(made.size(), 1);
    EXPECT_TRUE(made[0]->isVisible());
    home.Click("widget_video_fission");
    home.Click("widget_home");
    home.Click("widget_video_fission");
    // Going home and back reuses the second page as well, so the count stops at two.
    ASSERT_EQ(made.size(), 2);
    EXPECT_TRUE(made[1]->isVisible());
    EXPECT_FALSE(made[0]->isVisible());
}

TEST(StartWindow, ShowsTheStoredUserOfflineAndLogsOutWhenAskedTwice)
{
    AppSession session;
    // As seconds since 1970, an exp of 1e12 lies over 31,000 years ahead, so the stored session
    // does not count as expired.
    const QString token = QByteArray(R"({"exp": 1e12})").toBase64();
    ASSERT_TRUE(SessionFile::Write(SessionFile::PathIn({}), {"小明", {}, {}, token}));
    const Home home;
    const auto* name = home.window.findChild<QLabel*>("label_username");
    // The answers to the two questions, in order: the first leaves the user logged in, the second
    // logs out.
    session.prompts.buttons = {1, 0};
    home.Click("logWidget");
    EXPECT_EQ(name->text(), "小明");
    home.Click("logWidget");
    EXPECT_EQ(name->text(), "登录/注册");
    // Logging out removes the stored session as well, so the next start cannot bring the user
    // back.
    EXPECT_FALSE(QFile::exists(SessionFile::PathIn({})));
}

TEST(StartWindow, IsOnShowBeforeThePromotionArrivesAndOffersItOnce)
{
    constexpr char kPath[] = "/system/getRegisterActivity";
    const CloudService service;
    const AppSession session;
    QStringList offers;
    Features::Account().promotion = [&](QWidget* parent, const RegisterActivity& activity) {
        offers << activity.fullButtonText;
        return new QDialog(parent);
    };
    // The answer is held back until Release, which leaves time to see that the window is up and
    // nothing has been offered.
    service.Script(kPath, {.body = R"({"data": {"hasActivity": true, "activityInfo": {"fullButtonText": "注册"}}})",
                           .hold = true});
    const Home home;
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kPath).size() == 1; }));
    EXPECT_EQ(offers, QStringList());
    service.Release(kPath);
    ASSERT_TRUE(WaitUntil([&] { return offers == QStringList{"注册"}; }));

    U7VideoApp::GetU7VideoApp()->Logout();
    // Gives a second request the time to reach the service; none may come after the logout.
    RunEventsFor(std::chrono::milliseconds(200));
    EXPECT_EQ(service.Requests(kPath).size(), 1);
}

TEST(StartWindow, TheECommerceEditionAsksForALoginUntilThereIsOne)
{
    const CloudService service;
    const AppSession session;
    sVeldraBranchCode = "EC";
    service.SignIn("tester", "secret");
    U7VideoApp* app = U7VideoApp::GetU7VideoApp();
    int dialogs = 0;
    Features::Account().login = [&](QWidget* parent, const QString&) {
        auto* dialog = new QDialog(parent);
        // Connected before the login below is started, so its success cannot be missed.
        QObject::connect(app, &U7VideoApp::qrLoginSuccess, dialog, &QDialog::accept);
        // The first two dialogs are turned down as soon as events run, and each refusal brings the
        // next one. The third logs in, which accepts it and ends the asking, so the count stays at
        // 3.
        if (++dialogs < 3)
            QTimer::singleShot(0, dialog, &QDialog::reject);
        else
            app->PhonePasswordLogin("tester", "secret");
        return dialog;
    };
    const Home home;
    ASSERT_TRUE(WaitUntil([&] { return app->IsLoggedIn(); }));
    EXPECT_EQ(dialogs, 3);
    // The login was also written to the session file, with the token now in use.
    EXPECT_EQ(SessionFile::Read(SessionFile::PathIn({}))->token, app->GetUserToken());
}

TEST(QuickFunctions, ATileMakesADraftAndSetsItsToolGoing)
{
    struct ToolPage : QWidget, QuickStartPage {
        void QuickStart(const QString& videoFile) override { started << videoFile; }
        QStringList started;
    } page;
    BareEditor::page = &page;
    AppSession session;
    Home home;
    const auto click = [&](FunctionWidget2::FuncType function) {
        // The value of the function is used as an index, so the tiles must be created in the order
        // of the enumeration.
        Tile* tile = home.window.findChild<FunctionWidget2*>()->findChildren<Tile*>().at(function);
        // The tile is shown for the click alone and hidden again, so a second click on the same
        // one finds it hidden as expected here.
        EXPECT_TRUE(tile->isHidden());
        tile->show();
        QTest::mouseClick(tile, Qt::LeftButton);
        tile->hide();
    };

    // No file has been scripted yet, so the choice comes back empty and no draft may be made for
    // it.
    click(FunctionWidget2::VideoCompress);
    EXPECT_FALSE(home.Editor()) << "no file was chosen";
    session.prompts.files = {{"chosen.mp4"}};
    click(FunctionWidget2::VideoCompress);
    home.Editor()->Leave();
    click(FunctionWidget2::VoiceClone);

    // One entry for each tile that went through, in the order of the clicks. Both land in one list
    // because the editor is kept between drafts.
    EXPECT_EQ(home.Editor()->asked, QStringList({"page 8/30", "properties 25"}));
    // Compressing passes on the chosen file; cloning a voice asks for none and starts with an
    // empty name.
    EXPECT_EQ(page.started, QStringList({"chosen.mp4", ""}));
    EXPECT_EQ(U7Cutter::Instance().GetSelectedClips(ResourceType::Text).size(), 1u);
}

TEST(StartWindow, ATileShowsItsPictureOnceShownAndAHiddenOneWhenItIsShown)
{
    const AppSession session;
    Home home;
    const auto picture = [](const Tile* tile) {
        const QList<QLabel*> labels = tile->findChildren<QLabel*>();
        // The picture is the label that scales its contents. Without such a label the result is a
        // null image.
        const auto scaled =
            std::ranges::find_if(labels, [](const QLabel* label) { return label->hasScaledContents(); });
        return scaled == labels.end() ? QImage() : (*scaled)->pixmap().toImage();
    };
    const auto* banner = home.window.findChild<Tile*>("widget_create");
    ASSERT_TRUE(banner && banner->isVisible());
    EXPECT_EQ(picture(banner), QPixmap(Theme::Icon("homePage/start_new.png")).toImage());

    Tile* hidden = home.window.findChild<FunctionWidget2*>()->findChildren<Tile*>().at(FunctionWidget2::VideoCompress);
    ASSERT_TRUE(hidden->isHidden());
    hidden->show();
    const QImage shown = picture(hidden);
    // Two null images compare equal, so without this check a missing picture and a missing icon
    // file would pass together.
    EXPECT_FALSE(shown.isNull());
    EXPECT_EQ(shown, QPixmap(Theme::Icon("homePage/video_compress.png")).toImage());
}

TEST(FunctionStrip, HasAnArrowAtEachEndBeyondWhichThereIsMore)
{
    FunctionWidget strip;
    strip.setFixedWidth(300);
    strip.show();
    const auto arrows = strip.findChildren<QToolButton*>();
    // The first arrow is the left one, the second the right one. Both must match at the same
    // moment, and the wait allows for a scroll or a new layout to finish.
    const auto shows = [&](bool left, bool right) {
        return WaitUntil([&] { return arrows[0]->isVisible() == left && arrows[1]->isVisible() == right; });
    };
    ASSERT_TRUE(shows(false, true));
    // At a width of 300 one click reaches the far end, so the arrows swap. At 900 everything fits
    // and neither is left.
    QTest::mouseClick(arrows[1], Qt::LeftButton);
    ASSERT_TRUE(shows(true, false));
    strip.setFixedWidth(900);
    EXPECT_TRUE(shows(false, false));
}

namespace {

// Starts each test at the first step of the tour, over a shown editor of 800 by 600. The widgets
// belong to the editor, so it must be declared before them; the guide is held by a pointer that
// turns null when it deletes itself.
class Tour : public testing::Test {
protected:
    Tour()
    {
        editor.resize(800, 600);
        import->setGeometry(20, 40, 100, 30);
        editor.timeline = new QWidget(&editor);
        editor.timeline->setGeometry(0, 400, 800, 200);
        editor.exportButton = new QWidget(&editor);
        editor.exportButton->setGeometry(720, 5, 70, 24);
        editor.show();
        guide->presentStep1Import(import, "第一步");
        bubble = editor.findChild<QWidget*>("onboardingBubble");
    }

    /// The part of the window that no shade covers.
    QRect Lit() const
    {
        // Starts from the whole window and takes away each visible shade. With the shades around
        // an anchor, its rectangle is left; with none on show, the whole window is.
        QRegion lit(editor.rect());
        // Only direct children have their geometry in the editor's own coordinates.
        for (const QWidget* child : editor.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child->isVisible() && child->objectName() == "onboardingShade")
                lit -= child->geometry();
        }
        return lit.boundingRect();
    }
    QPushButton* Skip() const { return bubble->findChildren<QPushButton*>().first(); }
    QPushButton* Next() const { return bubble->findChildren<QPushButton*>().last(); }

    AppSession session;
    BareEditor editor;
    QWidget* import = new QWidget(&editor);
    QPointer<NewUserOnboardingGuide> guide = new NewUserOnboardingGuide(&editor);
    QWidget* bubble = nullptr;
};

} // namespace

TEST_F(Tour, LightsEachAnchorInTurnAndIsThenOverForGood)
{
    import->move(30, 50);
    // The import button was moved after its step was presented, so the first pass also checks that
    // the light follows its anchor.
    for (const QWidget* anchor : {import, editor.timeline, editor.exportButton}) {
        EXPECT_EQ(Lit(), anchor->geometry());
        EXPECT_TRUE(editor.rect().contains(bubble->geometry()));
        EXPECT_FALSE(bubble->geometry().intersects(anchor->geometry()));
        EXPECT_EQ(Skip()->isVisible(), anchor != editor.exportButton);
        EXPECT_EQ(Next()->text(), anchor == editor.exportButton ? "完成" : "下一步");
        // Checked before every click, so only finishing the last step may settle that the tour is
        // over.
        EXPECT_TRUE(U7ProjectManager::ShouldShowNewUserOnboarding());
        QTest::mouseClick(Next(), Qt::LeftButton);
    }
    EXPECT_EQ(Lit(), editor.rect());
    EXPECT_FALSE(U7ProjectManager::ShouldShowNewUserOnboarding());
    // The guide deletes itself later, through the event loop.
    EXPECT_TRUE(WaitUntil([&] { return !guide; }));
}

TEST_F(Tour, DimsTheWindowWithoutTakingTheClicksOfWhatLiesUnderItsShades)
{
    auto* login = new QPushButton("登录", &editor);
    login->setGeometry(600, 5, 60, 24);
    login->show();
    // A new child is stacked above its older siblings, so the step is presented again once the
    // button is there.
    guide->presentStep1Import(import, "第一步");
    ASSERT_FALSE(Lit().intersects(login->geometry()));
    int clicks = 0;
    QObject::connect(login, &QPushButton::clicked, [&] { ++clicks; });
    // Sent to the native window and not to the button, so Qt has to find the widget under the
    // pointer itself. A click given straight to the button would bypass the shades and prove
    // nothing.
    QTest::mouseClick(editor.windowHandle(), Qt::LeftButton, {}, login->geometry().center());
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(guide && bubble->isVisible());
}

TEST_F(Tour, OutlivesItsAnchorAndCanBeSkipped)
{
    // Deleting a child takes it out of its parent, so the editor does not delete it again. The
    // resize then makes the guide cope with a changed window while its anchor is gone.
    delete import;
    editor.resize(900, 700);
    QTest::mouseClick(Skip(), Qt::LeftButton);
    EXPECT_FALSE(U7ProjectManager::ShouldShowNewUserOnboarding());
}
