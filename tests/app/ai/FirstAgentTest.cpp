/*
 * Drives the picture agent's windows and panels as a user would, with clicks, hovers, drops and
 * typed prompts, and checks the widgets, the logged service requests and the registered tasks.
 * Fixtures hold the surroundings as members whose order matters: what a window depends on is
 * declared before it and so destroyed after it. File dialogs are answered from
 * session.prompts.files, which a test fills before the click that asks. Service answers come from
 * CloudService, which can fail, hold or finish them on demand. Results that arrive through the
 * event loop are awaited with WaitUntil before they are checked.
 */
#include "ai/image/agent/ImageResultItem.h"
#include "ai/image/agent/RecordPopup2.h"
#include "ai/image/agent/TemplateArticle.h"
#include "ai/image/firstagent/FirstPictureAgentPage.h"
#include "ai/image/firstagent/InitialPictureAgentWidget.h"
#include "ai/image/firstagent/PictureGenerateWidget.h"
#include "ai/image/firstagent/PictureMainWindow.h"
#include "ai/image/firstagent/PictureResultWidget.h"
#include "ai/image/restyle/PageAIRedraw.h"
#include "ai/image/widgets/ImageStackWidget.h"
#include "ai/image/widgets/OverlayWidget.h"
#include "ai/image/widgets/PicturePreviewWindow.h"
#include "ai/image/widgets/UploadImageWidget.h"
#include "api/U7VideoHttpCallAsync.h"
#include "api/doors/CatalogueDoor.h"
#include "kit/FlowLayout.h"
#include "kit/GenerationTaskManager.h"
#include "kit/Translations.h"
#include "shell/Features.h"
#include "shell/U7Controller.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/DarkComboBox.h"
#include "shell/controls/ImagePreviewItem.h"
#include "shell/controls/ImageWidget.h"
#include "shell/controls/LoadingWidget.h"
#include "shell/controls/ProcessButtonWidget.h"
#include "shell/controls/U7ProcessPushButton.h"

#include "support/AppSession.h"
#include "support/CloudService.h"
#include "support/Media.h"
#include "support/Sandbox.h"
#include "support/Wait.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QDir>
#include <QEnterEvent>
#include <QFileInfo>
#include <QFrame>
#include <QJsonArray>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <string_view>

using namespace std::chrono_literals;
using namespace test;

namespace {

// The number goes into the file name and the width, so pictures of one test stay apart as long as
// their ranges do: Pictures(2, 3) makes p3.png and p4.png, 43 and 44 pixels wide. A later batch
// therefore passes the next free number as from.
QList<QString> Pictures(int count, int from = 0)
{
    QList<QString> paths;
    for (int number = from; number < from + count; ++number)
        paths.append(MakePicture(QString("p%1.png").arg(number), {40 + number, 30}, number));
    return paths;
}

// The event is built by hand and sent synchronously, so whatever the widget does on entry has
// happened when this returns and the real pointer plays no part.
void Hover(QWidget* widget)
{
    const QPointF at = QRectF(widget->rect()).center();
    QEnterEvent enter(at, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &enter);
}

// Sent directly like the entry in Hover, but a popup may still need a turn of the event loop to
// go, so callers wait for that.
void Leave(QWidget* widget)
{
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(widget, &leave);
}

/// The user presses a popup tile's delete button.
void RemoveTile(ImagePreviewItem2* tile)
{
    tile->findChild<QPushButton*>("pushButton_del")->click();
}

// A shown owner with the stack as its child. The stack exists before the constructor body runs, so
// showing the owner shows it too.
class Stack : public testing::Test {
protected:
    Stack()
    {
        owner.resize(600, 400);
        owner.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&owner));
    }

    Sandbox sandbox;
    AppSession session;
    // Must stay declared before stack: members are destroyed in reverse, so the stack leaves its
    // parent first. The other way round the owner would delete a child that is a member and not on
    // the heap.
    QWidget owner;
    ImageStackWidget stack{&owner, 200, 120};
};

TEST_F(Stack, HoverShowsTheTilesOverASheetAndRemovingBelowFiveClosesIt)
{
    // Six is the smallest number that shows both sides of the limit: one removal leaves five, a
    // second leaves four.
    const QList<QString> paths = Pictures(6);
    stack.addImages(paths);
    QSignalSpy removed(&stack, &ImageStackWidget::imageRemoved);
    Hover(&stack);
    ASSERT_TRUE(stack.popup());
    EXPECT_TRUE(stack.popup()->isVisible());
    // Under eight tiles stand in one row, 98 pixels for each and 50 besides: 6 * 98 + 50 = 638
    // wide and 140 high.
    EXPECT_EQ(stack.popup()->size(), QSize(6 * 98 + 50, 140));
    ASSERT_EQ(stack.popup()->tiles().size(), 6);

    // With six, one removal leaves five and the popup stays; the next closes it.
    RemoveTile(stack.popup()->tiles()[1]);
    // Tile 1 was p1, so p0 and p2 to p5 remain. The next removal takes tile 0, which is p0, and
    // leaves p2 to p5.
    EXPECT_EQ(stack.imagePaths(), QList<QString>({paths[0], paths[2], paths[3], paths[4], paths[5]}));
    EXPECT_EQ(removed.size(), 1);
    ASSERT_TRUE(stack.popup());
    RemoveTile(stack.popup()->tiles()[0]);
    EXPECT_EQ(stack.imagePaths(), QList<QString>({paths[2], paths[3], paths[4], paths[5]}));
    EXPECT_EQ(removed.size(), 2);
    // The popup is already gone when the delete click returns, without a turn of the event loop.
    EXPECT_FALSE(stack.popup());
    // Gives a sheet that closes through posted events time to vanish before the top-level windows
    // are searched for one.
    RunEventsFor(50ms);
    // The sheet went with the popup.
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<OverlayWidget*>(window) && window->isVisible());

    // Hovering again builds a popup of what is left, which the pointer leaving closes.
    Hover(&stack);
    ASSERT_TRUE(stack.popup());
    EXPECT_EQ(stack.popup()->tiles().size(), 4);
    Leave(&stack);
    // Unlike removal below five, leaving closes the popup later, so the test waits for the pointer
    // to turn null.
    ASSERT_TRUE(WaitUntil([&] { return !stack.popup(); }));
}

TEST_F(Stack, TheSameFileTwiceChangesTheFirstEntryAndEightOrMoreMakeTwoRows)
{
    const QList<QString> paths = Pictures(2);
    // Two files alternate four times, so each path occurs four times and a path alone does not
    // tell which entry a tile stands for.
    stack.addImages({paths[0], paths[1], paths[0], paths[1], paths[0], paths[1], paths[0], paths[1]});
    Hover(&stack);
    ASSERT_TRUE(stack.popup());
    // Two rows are twice the 140 pixels of a single one, and the width no longer follows the count
    // as it does for six tiles.
    EXPECT_EQ(stack.popup()->size(), QSize(740, 280));
    // The third tile shows the first file again; removing it removes the first entry of that file.
    RemoveTile(stack.popup()->tiles()[2]);
    // The list now starts with p1, so entry 0 went. Had entry 2 gone, it would read p0, p1, p1,
    // p0, p1, p0, p1.
    EXPECT_EQ(stack.imagePaths(),
              QList<QString>({paths[1], paths[0], paths[1], paths[0], paths[1], paths[0], paths[1]}));
}

TEST_F(Stack, AnEmptyOrDisabledStackOpensNothing)
{
    Hover(&stack);
    EXPECT_FALSE(stack.popup());
    stack.addImages(Pictures(2));
    // Pictures are present by now, so the flag alone keeps the popup away; the first hover covered
    // the empty list.
    stack.popupDisabled = true;
    Hover(&stack);
    EXPECT_FALSE(stack.popup());
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<OverlayWidget*>(window) && window->isVisible());
}

TEST_F(Stack, APopupNearTheScreensRightEdgeStaysTenPixelsInside)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // QRect::right() is the last column inside the rectangle, hence the + 1 that puts the owner's
    // last column on the screen's last column.
    owner.move(screen.right() - owner.width() + 1, screen.top() + 300);
    stack.move(owner.width() - stack.width(), 0);
    // Seven tiles still make one row, the widest the one-row formula gives, so the popup has to be
    // pushed left to fit.
    stack.addImages(Pictures(7));
    // The popup is placed from the stack's position on the screen, so the moves are given time to
    // take effect before the hover.
    RunEventsFor(50ms);
    Hover(&stack);
    ASSERT_TRUE(stack.popup());
    // Both sides are last columns, which explains the extra 1. On a screen from 0 to 1919 the
    // popup's left edge is 1909 minus its width, and its last column is 1908.
    EXPECT_EQ(stack.popup()->geometry().right(), screen.right() - 10 - 1);
}

} // namespace

namespace {

// These paths serve twice: to pick requests out of the service's log and to name the call that a
// scripted fault or hold applies to.
constexpr char kAnnounce[] = "/file/requestUploadDemoPost";
constexpr char kSubmit[] = "/imageAgent/submitTask";
constexpr char kHistory[] = "/imageAgent/getUserTaskList";

// Sums up a row as one word per tile: the status text while the tile has no local file, "picture"
// once it has. A test can then compare a whole row with something like QStringList(3, "picture").
QStringList Texts(const ImageResultItem* item)
{
    QStringList texts;
    for (const ImageResultImage* tile : item->area()->tiles())
        texts.append(tile->localPath().isEmpty() ? tile->statusText() : "picture");
    return texts;
}

/// The first agent's window against the stand-in, signed in.
class AgentWindow : public testing::Test {
protected:
    // The language goes in through the constructor because window is a member built right after
    // session; setting it in SetUp would come after the widgets have their first texts.
    explicit AgentWindow(Language language = Language::Chinese) : session(language) {}

    // This is in SetUp and not in the constructor because the ASSERT macros return from the
    // function, which a constructor does not allow.
    void SetUp() override
    {
        session.LogIn(service.SignIn());
        // Clears a maximised state first, so that the size set next is the one the window is shown
        // with.
        window.setWindowState(Qt::WindowNoState);
        window.resize(1440, 900);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    PictureGenerateWidget& Panel() const { return *window.form().panel_generate; }
    PictureResultWidget& Results() const { return *window.form().panel_result; }
    // New rows enter at the top, so index 0 is the latest request. QList::value gives null for a
    // row that is not there yet, which the waits rely on.
    ImageResultItem* Row(int index = 0) const { return Results().items().value(index); }

    /// Picks the photos, types the prompt, chooses size and count and presses the start button.
    void Generate(const QStringList& photos, const QString& prompt, int sizeIndex = 8, int count = 1)
    {
        // Without photos the picker is left alone, so no answer is queued that a later dialog
        // would take.
        if (!photos.isEmpty()) {
            // One inner list answers one file dialog, and it has to be in place before the click
            // that opens the dialog.
            session.prompts.files = {photos};
            QTest::mouseClick(Panel().findChild<ReferenceImageUploadWidget*>(), Qt::LeftButton);
        }
        Panel().findChild<QTextEdit*>("promptEdit")->setPlainText(prompt);
        Panel().findChild<DarkComboBox*>("sizeBox")->setCurrentIndex(sizeIndex);
        // count runs from 1 to 4, one button for each. Outside that range value() yields null and
        // the click would crash.
        Panel().findChildren<QPushButton*>("countButton").value(count - 1)->click();
        QTest::qWait(510);
        Panel().findChild<ProcessButtonWidget*>()->MainButton()->click();
    }
    // Looks the prompt up among the product image tasks and takes the first match, so a test that
    // asks needs a prompt no other such task carries. Unregistered means that no task was found.
    static GenerationTaskManager::TaskStatus Registered(const QString& prompt)
    {
        std::vector<GenerationTaskManager::TaskInfo> tasks;
        GenerationTaskManager::GetInstance()->GetAllTasks(tasks);
        for (const auto& task : tasks) {
            if (task.type == GenerationTaskManager::ProductImages && task.prompt == prompt)
                return task.status;
        }
        return GenerationTaskManager::Unregistered;
    }

    // Declared first, so the service is there before the session and the window and outlives them,
    // along with calls they may still have out.
    CloudService service;
    Sandbox sandbox;
    AppSession session;
    PictureMainWindow window;
};

class AgentWindowInEnglish : public AgentWindow {
protected:
    AgentWindowInEnglish() : AgentWindow(Language::English) {}
};

TEST_F(AgentWindowInEnglish, ItsCaptionsAndControlsShowWholeWithinTheirPanels)
{
    const QLabel* title = window.form().label_title_agent;
    // Compares the room with what the font needs for the whole text, since a label cut short still
    // returns its full text().
    EXPECT_GE(title->width(), title->fontMetrics().horizontalAdvance(title->text())) << title->text().toStdString();
    // The settings panel cannot scroll sideways: whatever it shows lies within its width.
    const auto withinPanel = [this] {
        // The search is recursive, so each part is mapped into the panel's coordinates; its own
        // geometry is relative to its direct parent. Hidden parts are ignored. right() is
        // inclusive, so in a panel 285 wide the last column allowed is 284.
        for (const QWidget* part : Panel().findChildren<QWidget*>()) {
            const QRect place(part->mapTo(&Panel(), QPoint()), part->size());
            if (part->isVisible() && (place.left() < 0 || place.right() >= Panel().width()))
                return false;
        }
        return true;
    };
    EXPECT_TRUE(withinPanel());
    EXPECT_EQ(Panel().findChildren<QPushButton*>("countButton").size(), 4);

    // A request changes the panel, which takes a photo and is emptied again, so the width check is
    // repeated once the row is there.
    Generate({MakePicture("cup.png", {40, 30}, 1)}, "a cup");
    ASSERT_TRUE(WaitUntil([&] { return Row() != nullptr; }));
    const auto* again = Row()->findChild<QPushButton*>("m_reGenerateBtn");
    EXPECT_GE(again->width(), again->sizeHint().width()) << again->text().toStdString();
    EXPECT_TRUE(withinPanel());
}

TEST_F(AgentWindow, ARowsGenerateAgainButtonFollowsTheInterfaceLanguage)
{
    Generate({MakePicture("cup.png", {40, 30}, 1)}, "一只杯子");
    ASSERT_TRUE(WaitUntil([&] { return Row() != nullptr; }));
    const auto* again = Row()->findChild<QPushButton*>("m_reGenerateBtn");
    // Taken before any switch as the reference for the way back.
    const int chineseWidth = again->width();
    // The setting and the translator change together, and the event turn lets the row react before
    // its text and width are read.
    const auto switchTo = [](bool english) {
        U7Controller::GetU7Controller()->SetUiLanguage(english);
        InstallTranslations(english);
        QCoreApplication::processEvents();
    };

    switchTo(true);
    EXPECT_EQ(again->text(), "Generate again");
    EXPECT_GE(again->width(), again->sizeHint().width());
    EXPECT_GT(again->width(), chineseWidth);
    switchTo(false);
    EXPECT_EQ(again->text(), "再次生成");
    // Equality shows that the width is worked out anew for each language and does not just grow to
    // the widest caption so far.
    EXPECT_EQ(again->width(), chineseWidth);
}

TEST_F(AgentWindow, TwoPhotosUploadInOrderThenOneTaskOfTheChosenSizeWhosePicturesFillTheRow)
{
    // With 0 the job does not finish by itself, so the queued and half-done texts last long enough
    // to be seen, and EndJobs decides when and how it ends.
    service.SetPollsPerJob(0);
    const QStringList photos = {MakePicture("first.png", {64, 48}, 1), MakePicture("second.png", {48, 64}, 2)};
    // The prompt carries spaces at both ends to show that they are trimmed. Size index 9 stands
    // for 2520 by 1080, and count 3 gives the row three tiles.
    Generate(photos, "  一只白色的杯子 ", 9, 3);

    // The submission follows the uploads, so once it is logged the list of uploads is complete and
    // can be read without a further wait.
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kSubmit).size() == 1; }));
    const QList<LoggedRequest> uploads = service.Requests(kAnnounce);
    ASSERT_EQ(uploads.size(), 2);
    EXPECT_EQ(uploads[0].Json()["fileName"].toString(), "first.png");
    EXPECT_EQ(uploads[1].Json()["fileName"].toString(), "second.png");
    const LoggedRequest submit = service.Requests(kSubmit)[0];
    const QJsonObject body = submit.Json();
    EXPECT_EQ(body["prompt"].toString(), "一只白色的杯子");
    EXPECT_EQ(body["width"].toInt(), 2520);
    EXPECT_EQ(body["height"].toInt(), 1080);
    EXPECT_EQ(body["count"].toInt(), 3);
    // Two ids for two photos: the task refers to the uploaded pictures by id.
    EXPECT_EQ(body["inputImageIds"].toArray().size(), 2);
    EXPECT_TRUE(submit.headers.value("x-u7-custom-id").startsWith("Gen_"));
    // The panel is ready for the next request.
    EXPECT_TRUE(Panel().images().isEmpty());
    EXPECT_TRUE(Panel().findChild<QTextEdit*>("promptEdit")->toPlainText().isEmpty());
    // The size goes back from index 9 to the panel's preset, so a choice holds for one request.
    EXPECT_EQ(Panel().findChild<DarkComboBox*>("sizeBox")->currentText(), "1920x1080");

    ImageResultItem* row = Row();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->prompt(), "一只白色的杯子");
    // The tiles of a row belong to one task and change together, hence the comparison with three
    // equal texts.
    ASSERT_TRUE(WaitUntil([&] { return Texts(row) == QStringList(3, "排队中"); }));
    EXPECT_EQ(Registered("一只白色的杯子"), GenerationTaskManager::Queued);
    ASSERT_TRUE(WaitUntil([&] { return Texts(row) == QStringList(3, "生成中 50%"); }));
    service.EndJobs("Complete");
    ASSERT_TRUE(WaitUntil([&] { return Texts(row) == QStringList(3, "picture"); }));
    for (const ImageResultImage* tile : row->area()->tiles()) {
        // A finished tile holds a local copy, which must lie in the agent's own folder and really
        // exist; a path alone would not prove the download.
        EXPECT_TRUE(QFileInfo(tile->localPath()).absolutePath().endsWith("/PictureAgent"));
        EXPECT_TRUE(QFileInfo::exists(tile->localPath()));
    }
    EXPECT_EQ(Registered("一只白色的杯子"), GenerationTaskManager::Succeeded);
}

TEST_F(AgentWindow, AnErrorTaskFailsItsRowAndTheNextRequestGoesOn)
{
    // Keeps the job open until EndJobs, so the failure comes after the row has been seen queued.
    service.SetPollsPerJob(0);
    const QString photo = MakePicture("cup.png", {40, 30}, 1);
    Generate({photo}, "坏的");
    ASSERT_TRUE(WaitUntil([&] { return Row() && Texts(Row()) == QStringList{"排队中"}; }));
    service.EndJobs("Error");
    ASSERT_TRUE(WaitUntil([&] { return Row()->area()->tiles()[0]->isFailed(); }));
    EXPECT_EQ(Registered("坏的"), GenerationTaskManager::Failed);

    Generate({photo}, "好的");
    // The prompt is part of the condition because Row() is still the failed row until the new one
    // is inserted above it.
    ASSERT_TRUE(WaitUntil([&] { return Row() && Row()->prompt() == "好的" && Texts(Row()) == QStringList{"排队中"}; }));
    service.EndJobs("Complete");
    ASSERT_TRUE(WaitUntil([&] { return Texts(Row()) == QStringList{"picture"}; }));
    // The failed row has moved down to index 1 and keeps its state and prompt while the new one
    // succeeds.
    EXPECT_TRUE(Row(1)->area()->tiles()[0]->isFailed());
    EXPECT_EQ(Row(1)->prompt(), "坏的");
}

// One way for a request to fail: the call at path gets the fault, and text is what the tiles must
// then show. name becomes part of the test's name, so it must be unique and made of letters,
// digits and underscores.
struct Road {
    const char* name;
    const char* path;
    Fault fault;
    const char* text;
};

// The tile's text depends on the stage and the kind of failure. A submission that is cut, refused,
// answered with 500 or never answered gives one general text; the codes 40301 and 40302 ask for a
// login; a failed upload has its own. The message that comes with Refused is not what the tile
// shows.
const Road kRoads[] = {
    {"ServiceCut", kSubmit, {.cut = true}, "提交任务失败"},
    {"Http500", kSubmit, {.status = 500}, "提交任务失败"},
    {"Refused", kSubmit, {.code = 50001, .msg = "余额不足"}, "提交任务失败"},
    {"LoginExpired", kSubmit, {.code = 40301}, "请先登录"},
    {"UnknownToken", kSubmit, {.code = 40302}, "请先登录"},
    {"UploadRefused", kAnnounce, {.status = 500}, "文件上传失败"},
    {"NoReply", kSubmit, {.hang = true}, "提交任务失败"},
};

// Adds the parameter to the signed-in window, so each entry of kRoads gets a fresh service,
// session and window.
class AgentWindowFailure : public AgentWindow, public testing::WithParamInterface<Road> {};

// Runs one request of two pictures into the given fault. The same end is expected each time,
// whatever the cause: one row, both tiles failed with the same text, the prompt kept and the task
// registered as SubmitFailed.
TEST_P(AgentWindowFailure, EndsTheRowWithOneReportAndTheTaskPopupCountsItFinished)
{
    const Road& road = GetParam();
    // A login dialog that the expired login may open is declined.
    Features::Account().login = [](QWidget* parent, const QString&) {
        auto* dialog = new QDialog(parent);
        // Armed before the dialog is handed over, so it fires as soon as an event loop turns, also
        // the dialog's own. With the dialog as context the timer lapses if the dialog is deleted
        // first.
        QTimer::singleShot(0, dialog, &QDialog::reject);
        return dialog;
    };
    // Scripted before the request, since the upload starts as soon as the button is pressed.
    service.Script(road.path, road.fault);
    const QString photo = MakePicture("cup.png", {40, 30}, 1);
    // The window goes on while the calls wait, up to the client's limit for a service that never answers.
    const Heartbeat heartbeat;
    Generate({photo}, QString("杯子 %1").arg(road.name), 8, 2);
    // The long limit is for NoReply, which ends when the client gives up. Waiting on the second
    // tile means that the failure has reached the whole row.
    ASSERT_TRUE(WaitUntil([&] { return Row() && Row()->area()->tiles()[1]->isFailed(); }, std::chrono::seconds(20)));
    // A call that blocked the interface thread would stop the beats and show up here as a long
    // gap.
    EXPECT_LT(heartbeat.LongestGap(), 500ms);
    // Only the login offered again runs a loop of its own, the dialog's.
    if (std::string_view(road.text) != "请先登录")
        EXPECT_EQ(heartbeat.NestedBeats(), 0);
    // Both tiles of the request carry the text, not just the first.
    EXPECT_EQ(Texts(Row()), QStringList(2, road.text));
    EXPECT_FALSE(Row()->area()->tiles()[0]->isBlinking());
    // What the user gave stays in the row, which can run it again.
    EXPECT_EQ(Row()->prompt(), QString("杯子 %1").arg(road.name));
    EXPECT_EQ(Registered(QString("杯子 %1").arg(road.name)), GenerationTaskManager::SubmitFailed);
    // Leaves time for a second report or a repeated submission to turn up before rows and requests
    // are counted.
    RunEventsFor(200ms);
    EXPECT_EQ(Results().items().size(), 1);
    // At most one, not exactly one, because a refused upload ends the row before anything is
    // submitted.
    EXPECT_LE(service.Requests(kSubmit).size(), 1);
}

// The generator turns an entry's name into the test's suffix, so the first one runs as
// FirstAgent/AgentWindowFailure.EndsTheRowWithOneReportAndTheTaskPopupCountsItFinished/ServiceCut.
INSTANTIATE_TEST_SUITE_P(FirstAgent, AgentWindowFailure, ::testing::ValuesIn(kRoads),
                         [](const auto& info) { return std::string(info.param.name); });

// Another page's call that finds the login expired tells the session; a row whose submission is out still takes that
// submission's own answer.
TEST_F(AgentWindow, AnotherCallersExpiredLoginLeavesARowToItsOwnAnswer)
{
    // The expired login of the other call may open a dialog too; it closes itself, so the test
    // cannot get stuck in it.
    Features::Account().login = [](QWidget* parent, const QString&) {
        auto* dialog = new QDialog(parent);
        QTimer::singleShot(0, dialog, &QDialog::reject);
        return dialog;
    };
    service.SetPollsPerJob(0);
    // The request is logged but its answer is kept back until Release, which leaves the row
    // waiting while the other call fails.
    service.Script(kSubmit, {.hold = true});
    Generate({MakePicture("cup.png", {40, 30}, 1)}, "杯子");
    ASSERT_TRUE(WaitUntil([&] { return Row() && service.Requests(kSubmit).size() == 1; }));

    constexpr char kFonts[] = "/font/getFontList";
    service.Script(kFonts, {.code = 40301, .msg = "请先登录"});
    // Attached before the call, so that its error cannot slip past uncounted.
    QSignalSpy errors(U7VideoHttpCallAsync::getInstance(), &U7VideoHttpCallAsync::httpError);
    bool fontsAnswered = false;
    // The callback turns fontsAnswered true just for an expired login, so any other answer makes
    // the wait below time out. It writes to a local by reference, so the test must not go on
    // before it has run.
    ASSERT_TRUE(U7VideoApp::GetU7VideoApp()->Catalogues().Fonts(
        &window,
        [&](const cloud::AsyncAnswer<std::vector<CloudFontInfo>>& answer) { fontsAnswered = answer.LoginExpired(); }));
    ASSERT_TRUE(WaitUntil([&] { return fontsAnswered; }));
    // The session's reaction to the error may take further turns; the row is judged after them.
    RunEventsFor(100ms);
    EXPECT_EQ(errors.size(), 1);
    EXPECT_FALSE(Row()->area()->tiles()[0]->isFailed());

    // With its own answer let through, the row goes on to queued as if nothing had happened
    // elsewhere.
    service.Release(kSubmit);
    ASSERT_TRUE(WaitUntil([&] { return Texts(Row()) == QStringList{"排队中"}; }));
}

TEST_F(AgentWindow, TheHistoryOpensOnceFollowsThePanelAndRunsARecordAgainWithoutUploading)
{
    const QString photo = MakePicture("cup.png", {40, 30}, 1);
    // The service is left at its usual pace here, so the job completes without EndJobs.
    Generate({photo}, "旧的杯子");
    ASSERT_TRUE(WaitUntil([&] { return Row() && Texts(Row()) == QStringList{"picture"}; }));
    // Kept to show later that running the record again adds no upload.
    const int uploads = static_cast<int>(service.Requests(kAnnounce).size());

    window.form().pushButton_record->click();
    // The second press meets an open popup: it must neither add another nor ask for the history
    // again.
    window.form().pushButton_record->click();
    ASSERT_TRUE(window.recordPopup());
    EXPECT_EQ(window.findChildren<RecordPopup*>().size(), 1);
    // Waits for the picture and not just the tile, because the click further down is meant to open
    // a preview of it.
    ASSERT_TRUE(WaitUntil([&] {
        const QList<ImageResultImage*> tiles = window.recordPopup()->tiles();
        return tiles.size() == 1 && !tiles[0]->localPath().isEmpty();
    }));
    EXPECT_EQ(service.Requests(kHistory).size(), 1);
    // The panel is mapped into the window's coordinates, so that its right edge can be compared
    // with the popup's. The same is done again after the resize.
    const QRect panel(window.form().panel_record->mapTo(&window, QPoint()), window.form().panel_record->size());
    EXPECT_EQ(window.recordPopup()->geometry().right(), panel.right());
    window.resize(1200, 800);
    RunEventsFor(100ms);
    const QRect moved(window.form().panel_record->mapTo(&window, QPoint()), window.form().panel_record->size());
    EXPECT_EQ(window.recordPopup()->geometry().right(), moved.right());

    // "再次生成" in the preview of the record.
    PicturePreviewWindow* preview = nullptr;
    // Queued before the click that opens the preview, so it also runs if that click does not
    // return until the preview is closed. It finds the preview, presses its button and closes it.
    QTimer::singleShot(0, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<PicturePreviewWindow*>(top); found && found->isVisible())
                preview = found;
        }
        // ASSERT leaves just this lambda. The test itself then fails at the wait for a second
        // submission.
        ASSERT_TRUE(preview);
        preview->findChild<QPushButton*>("pushButton_gen")->click();
        preview->close();
    });
    QTest::mouseClick(window.recordPopup()->tiles()[0]->findChild<ImageWidget*>(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kSubmit).size() == 2; }));
    EXPECT_EQ(Results().items().size(), 2);
    EXPECT_EQ(Row()->prompt(), "旧的杯子");
    // The new task names the ids of the first upload, which is why the number of announcements
    // stays as it was.
    EXPECT_EQ(service.Requests(kSubmit)[1].Json()["inputImageIds"],
              service.Requests(kSubmit)[0].Json()["inputImageIds"]);
    EXPECT_EQ(service.Requests(kAnnounce).size(), uploads);

    window.recordPopup()->close();
    // The pointer turns null some time after close(). A click before that would meet the old
    // popup, so the wait comes first.
    ASSERT_TRUE(WaitUntil([&] { return !window.recordPopup(); }));
    window.form().pushButton_record->click();
    EXPECT_TRUE(window.recordPopup());
}

TEST_F(AgentWindow, AFailedHistoryPageSaysSoEndsItsLoadingAndAFreshPopupAsksAgain)
{
    // The fault is used up by the first request; the one from the second popup gets the ordinary
    // answer, an empty history.
    service.Script(kHistory, {.status = 500});
    window.form().pushButton_record->click();
    // Returns an empty text while the popup has no such label, so it can be polled. It
    // dereferences recordPopup(), so it may be called only while a popup is open.
    const auto note = [&] {
        const auto* label = window.recordPopup()->findChild<QLabel*>("norecordLabel");
        return label ? label->text() : QString();
    };
    ASSERT_TRUE(WaitUntil([&] { return note() == "获取生成记录失败！"; }));
    EXPECT_FALSE(window.recordPopup()->findChild<LoadingWidget*>());
    window.recordPopup()->close();
    ASSERT_TRUE(WaitUntil([&] { return !window.recordPopup(); }));
    window.form().pushButton_record->click();
    ASSERT_TRUE(WaitUntil([&] { return note() == "还没有生成记录"; }));
    // The failed page is not kept: the second popup sent a request of its own.
    EXPECT_EQ(service.Requests(kHistory).size(), 2);
}

TEST_F(AgentWindow, TheMaximiseButtonTogglesAndCloseHandsBackToTheHost)
{
    // Starts maximised, so the first click restores the window and the second has to bring the
    // maximised state back.
    window.showMaximized();
    RunEventsFor(100ms);
    QSignalSpy back(&window, &PictureMainWindow::showInitialWindow);
    window.form().pushButton_Maximize->click();
    window.form().pushButton_Maximize->click();
    EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
    // Something has to be in the field, or finding it empty after closing would prove nothing.
    Panel().findChild<QTextEdit*>("promptEdit")->setPlainText("x");
    window.form().pushButton_Close->click();
    EXPECT_EQ(back.size(), 1);
    EXPECT_TRUE(Panel().findChild<QTextEdit*>("promptEdit")->toPlainText().isEmpty());
    // The button reports and clears but does not hide the window. Hiding is up to whoever receives
    // showInitialWindow, and here just the spy is connected.
    EXPECT_TRUE(window.isVisible());
}

/// The rows of the list top first by prompt, and "—" where the history separator shows.
std::string ColumnOrder(const PictureResultWidget& list)
{
    // Looked up by object name; a list without one gives a text that no expected order can equal.
    const auto* separator = list.findChild<QWidget*>("historySeparator");
    if (!separator)
        return "no separator";
    // Rows and separator share one layout, reached from the separator's parent, so layout order is
    // the order on screen from top to bottom.
    const QLayout* column = separator->parentWidget()->layout();
    QStringList order;
    for (int index = 0; index < column->count(); ++index) {
        // Null for a spacer or stretch, which then matches neither branch.
        QWidget* widget = column->itemAt(index)->widget();
        // isHidden() and not isVisible(), because the latter is also false while the whole window
        // is hidden. A hidden separator falls through to the cast, which fails, and is left out.
        if (widget == separator && !separator->isHidden())
            order.append("—");
        else if (auto* row = qobject_cast<ImageResultItem*>(widget))
            order.append(row->prompt());
    }
    return order.join(' ').toStdString();
}

/// A signed-in start page of the first picture agent, shown, whose landing sends requests with a photo.
struct LandingPage {
    LandingPage()
    {
        session.LogIn(service.SignIn());
        page.resize(1000, 700);
        page.show();
    }
    /// Whether the page is on screen with its landing.
    bool Shown()
    {
        // Sets landing, so Shown has to succeed before Request is called; until then the pointer
        // is null.
        landing = page.findChild<MainAgentWidget*>();
        return QTest::qWaitForWindowExposed(&page) && landing;
    }
    void Request(const QString& prompt)
    {
        session.prompts.files = {{photo}};
        // Requests in a row click the same tile, and it drops a click that follows the last too
        // closely. The short wait after the click lets the picked photo arrive before the button
        // is pressed.
        QTest::qWait(310);
        QTest::mouseClick(landing->findChild<UploadImageWidget*>(), Qt::LeftButton);
        QTest::qWait(20);
        landing->findChild<QTextEdit*>()->setPlainText(prompt);
        landing->findChild<QPushButton*>("m_generateButton")->click();
    }

    // As with the agent window, the service comes first so that it outlives the page and its
    // calls.
    CloudService service;
    Sandbox sandbox;
    AppSession session;
    FirstPictureAgentPage page;
    MainAgentWidget* landing = nullptr;
    const QString photo = MakePicture("cup.png", {40, 30}, 1);
};

// Follows the separator through four steps. Showing the window turns the rows that were there
// before it was hidden into history below the line; rows added since then, even while it was still
// hidden, stand above it.
TEST(FirstAgentLanding, RequestsStandAboveTheHistorySeparatorWhetherTheWindowIsShownBeforeOrAfter)
{
    LandingPage landing;
    ASSERT_TRUE(landing.Shown());
    FirstPictureAgentPage& page = landing.page;
    const auto request = [&](const QString& prompt) { landing.Request(prompt); };

    // The request opens the window: its row is added first, the window shown after, so it stands above the separator.
    request("第一");
    // The request has made the window by the time its click returns, and the same window serves
    // all later requests.
    PictureMainWindow* window = page.agentWindow();
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const PictureResultWidget& list = *window->form().panel_result;
    EXPECT_EQ(ColumnOrder(list), "第一 —");

    // Another while the window is open.
    request("第二");
    EXPECT_EQ(ColumnOrder(list), "第二 第一 —");

    // Closed and opened again by a request: what came before is history now, the new one stands above it.
    window->form().pushButton_Close->click();
    // Here the page receives the close report and hides the window, so the next request has to
    // show it again.
    ASSERT_FALSE(window->isVisible());
    request("第三");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(ColumnOrder(list), "第三 — 第二 第一");

    // Hidden and shown again with nothing new: every row is history.
    window->hide();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(ColumnOrder(list), "— 第三 第二 第一");
    // The rows appear before their submissions go out, so the three requests are awaited
    // separately.
    ASSERT_TRUE(WaitUntil([&] { return landing.service.Requests(kSubmit).size() == 3; }));
}

TEST(FirstAgentLanding, ARequestBringsBackTheWindowThatTheUserMinimised)
{
    LandingPage landing;
    ASSERT_TRUE(landing.Shown());
    FirstPictureAgentPage& page = landing.page;
    const auto request = [&](const QString& prompt) { landing.Request(prompt); };

    request("第一");
    PictureMainWindow* window = page.agentWindow();
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->form().pushButton_Minimize->click();
    // The window system may carry out the minimising later, so the state is awaited before it is
    // overwritten.
    ASSERT_TRUE(WaitUntil([&] { return window->isMinimized(); }));
    // As the window system may report it a moment later: minimised, and nothing else.
    window->setWindowState(Qt::WindowMinimized);

    request("第二");
    // The call above dropped the maximised flag, so the window cannot learn from its state that it
    // was maximised and has to come back maximised all the same.
    EXPECT_TRUE(WaitUntil([&] { return !window->isMinimized() && window->isVisible() && window->isMaximized(); }));
    // Brought back, the window was shown again: the first row is history now.
    EXPECT_EQ(ColumnOrder(*window->form().panel_result), "第二 — 第一");
}

TEST(FirstAgentLanding, ItsHeadingAndItsButtonShowTheirWholeCaptionsInEnglish)
{
    Sandbox sandbox;
    AppSession session(Language::English);
    InitialPictureAgentWidget landing;
    landing.resize(1000, 400);
    landing.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&landing));
    const auto* heading = landing.findChild<QLabel*>("label_picture_agent");
    EXPECT_EQ(heading->text(), "Product images");
    // contentsRect leaves out the label's margins, which makes it the room the text really has.
    EXPECT_GE(heading->contentsRect().width(), heading->fontMetrics().horizontalAdvance(heading->text()));
    EXPECT_EQ(landing.findChild<QFrame*>("line")->width(), heading->width()) << "the underline spans the caption";
    const auto* generate = landing.findChild<QPushButton*>("m_generateButton");
    EXPECT_EQ(generate->text(), "Start Generate");
    EXPECT_GE(generate->width(), generate->sizeHint().width());
    EXPECT_EQ(landing.findChild<QLabel*>("m_uploadCountLabel")->text(), "[Pictures uploaded: 0]");
}

} // namespace

namespace {

// Panels on their own, without a service or a login: they report requests through signals, so
// nothing has to be sent.
class Panels : public testing::Test {
protected:
    Sandbox sandbox;
    AppSession session;
};

TEST_F(Panels, TheUploadPanelFoldsIntoAFanAtFiveRefusesMoreThanFourteenAndAsksForOnePicture)
{
    MainAgentWidget panel;
    panel.resize(900, 152);
    panel.show();
    // The tile reports a click on the next turn and ignores one within 300 ms of the last.
    const auto pick = [&panel] {
        QTest::qWait(310);
        QTest::mouseClick(panel.findChild<UploadImageWidget*>(), Qt::LeftButton);
        QTest::qWait(20);
    };
    // Two batches of p0 to p2 and p3 to p4. Three stay single tiles; together they make five,
    // where the fan takes over.
    const QList<QString> first = Pictures(3);
    const QList<QString> second = Pictures(2, 3);
    session.prompts.files = {first, second};
    pick();
    EXPECT_EQ(panel.tiles().size(), 3);
    pick();
    // The new pictures come first in the fan.
    EXPECT_TRUE(panel.tiles().isEmpty());
    // A new batch goes in front as a whole and keeps its own order: p3, p4, p0, p1, p2.
    EXPECT_EQ(panel.images(), second + first);
    EXPECT_EQ(panel.findChild<QLabel*>("m_uploadCountLabel")->text(), "[已上传5张图片]");

    session.prompts.files = {Pictures(10, 5)};
    pick();
    // 5 + 10 = 15 is one too many, and the pick is refused as a whole: not even the nine that
    // would fit are taken.
    EXPECT_EQ(session.prompts.texts, QStringList{"上传图片总数量不能超过14张。已有图片5张，新上传图片10张"});
    EXPECT_EQ(panel.images().size(), 5);

    // Down to four through the fan's popup: tiles again, in the fan's order.
    Hover(panel.stack());
    ASSERT_TRUE(panel.stack()->popup());
    // Tile 0 is p3, the first of the fan. Four remain, which is below the fan's limit, so the
    // panel rebuilds its tiles as p4, p0, p1, p2.
    RemoveTile(panel.stack()->popup()->tiles()[0]);
    EXPECT_EQ(panel.tiles().size(), 4);
    EXPECT_FALSE(panel.stack()->isVisible());
    EXPECT_EQ(panel.images(), QList<QString>({second[1], first[0], first[1], first[2]}));

    QSignalSpy request(&panel, &MainAgentWidget::openPictureGenerateWindow);
    // Blanks count as no prompt: the user gets a notice, and the count of one request further down
    // shows that this click sent none.
    panel.findChild<QTextEdit*>()->setPlainText("   ");
    panel.findChild<QPushButton*>("m_generateButton")->click();
    EXPECT_EQ(session.prompts.texts.last(), "请填写提示词");
    panel.findChild<QTextEdit*>()->setPlainText(" 杯子 ");
    panel.findChild<QPushButton*>("m_generateButton")->click();
    ASSERT_EQ(request.size(), 1);
    // Arguments 1 to 4 are the trimmed prompt, the width, the height and the count. Nothing was
    // chosen, so 1024, 768 and 1 are the presets.
    EXPECT_EQ(request[0][1].toString(), "杯子");
    EXPECT_EQ(request[0][2].toInt(), 1024);
    EXPECT_EQ(request[0][3].toInt(), 768);
    EXPECT_EQ(request[0][4].toInt(), 1);
    EXPECT_TRUE(panel.images().isEmpty());
}

TEST_F(Panels, TheGeneratePanelGoesFromOnePictureToAFanAndKeepsFourteen)
{
    PictureGenerateWidget panel;
    panel.resize(285, 900);
    panel.show();
    // Enough to pass the limit in steps: 1, 2, then 10, then 16 offered.
    const QList<QString> pictures = Pictures(17);
    panel.onReferenceImageUploaded({pictures[0]});
    EXPECT_TRUE(panel.singleImage()->isVisible());
    EXPECT_EQ(panel.images(), QList<QString>{pictures[0]});
    panel.onReferenceImageUploaded({pictures[1]});
    EXPECT_FALSE(panel.singleImage()->isVisible());
    // This panel appends, where the upload panel puts new pictures in front, and its fan starts at
    // two pictures.
    EXPECT_EQ(panel.images(), QList<QString>({pictures[0], pictures[1]}));
    panel.onReferenceImageUploaded(pictures.mid(2, 8));
    // 10 + 6 = 16, so p14 and p15 are dropped with one notice and the rest is kept. The upload
    // panel would refuse the whole batch.
    panel.onReferenceImageUploaded(pictures.mid(10, 6));
    EXPECT_EQ(session.prompts.texts, QStringList{"最大图片数量为14张，多余图片将忽略"});
    EXPECT_EQ(panel.images(), pictures.mid(0, 14));

    // Down to one through the popup: the single picture again; its own delete leaves none.
    panel.stack()->clearImages();
    panel.stack()->addImages(pictures.mid(0, 2));
    Hover(panel.stack());
    ASSERT_TRUE(panel.stack()->popup());
    RemoveTile(panel.stack()->popup()->tiles()[0]);
    EXPECT_TRUE(panel.singleImage()->isVisible());
    EXPECT_EQ(panel.images(), QList<QString>{pictures[1]});
    // The single picture is the same kind of tile as those in a popup, so the same helper finds
    // its delete button.
    RemoveTile(panel.singleImage());
    EXPECT_TRUE(panel.images().isEmpty());
}

TEST_F(Panels, TheDropBoxTakesLocalPicturesOfTheKnownKindsOnly)
{
    ReferenceImageUploadWidget box;
    box.resize(240, 144);
    box.show();
    QSignalSpy uploaded(&box, &ReferenceImageUploadWidget::imageUploaded);
    // The suffix in capitals shows that the kind is matched without regard to case.
    const QString upper = MakePicture("LOUD.PNG", {30, 20}, 1);
    const QString webp = ScratchPath("picture.webp");
    // Creates an empty file. The temporary QFile closes it at the end of the statement, and the
    // name is all that is needed.
    QFile(webp).open(QIODevice::WriteOnly);
    // The data lives on the stack beside the event, which is enough because delivery is
    // synchronous. event() is protected in QWidget but public in QObject, hence the cast.
    const auto drop = [&](const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Straight to the widget: the application routes a drop only while a drag of its own runs.
        static_cast<QObject*>(&box)->event(&event);
    };
    // An unlisted kind and a folder: nothing usable is left, and then the signal must not come at
    // all, not even with an empty list.
    drop({QUrl::fromLocalFile(webp), QUrl::fromLocalFile(QFileInfo(upper).absolutePath())});
    EXPECT_TRUE(uploaded.isEmpty());
    // A mixed drop is filtered, not refused: the one local PNG gets through, while the webp and
    // the web address are left out.
    drop({QUrl::fromLocalFile(webp), QUrl::fromLocalFile(upper), QUrl("https://example.invalid/a.png")});
    ASSERT_EQ(uploaded.size(), 1);
    EXPECT_EQ(uploaded[0][0].value<QList<QString>>(), QList<QString>{upper});
}

} // namespace

namespace {

TEST_F(Panels, TheRestylePageKeepsItsVideoWhenAPickIsCancelledFoldsItsStylesAndChecksOneAtMost)
{
    PageAIRedraw page;
    page.resize(400, 600);
    page.show();
    EXPECT_FALSE(page.checkedStyle());
    const QString video = ScratchPath("clip.mp4");
    // The second, empty answer stands for a dialog that was cancelled.
    session.prompts.files = {{video}, {}};
    page.form().pushButton_VideoInput->click();
    EXPECT_EQ(page.videoPath(), video);
    page.form().pushButton_VideoInput->click();
    EXPECT_EQ(page.videoPath(), video);

    const QList<QPushButton*> styles = page.findChildren<QPushButton*>("styleButton");
    ASSERT_EQ(styles.size(), 3);
    styles[0]->click();
    // Checking the second style has to release the first, so at most one is ever checked.
    styles[1]->click();
    EXPECT_FALSE(styles[0]->isChecked());
    ASSERT_TRUE(page.checkedStyle());
    EXPECT_EQ(page.checkedStyle()->id, "Anime");

    // An icon's cache key stays the same for the same icon, so comparing keys shows that unfolding
    // brings the first icon back.
    const qint64 unfolded = page.form().toolButton_Style->icon().cacheKey();
    page.form().toolButton_Style->click();
    EXPECT_FALSE(page.form().widget_Styles->isVisible());
    page.form().toolButton_Style->click();
    EXPECT_TRUE(page.form().widget_Styles->isVisible());
    EXPECT_EQ(page.form().toolButton_Style->icon().cacheKey(), unfolded);
}

} // namespace

namespace {

/// A template folder of the shipped layout: its prompt, the picture made and its product pictures.
QString MakeTemplate(const QString& folder, const QString& prompt, const QStringList& sources)
{
    // Makes missing parents too, so a template can be placed several levels down in one call.
    QDir().mkpath(folder);
    QFile file(folder + "/prompt.txt");
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(prompt.toUtf8());
    // Closing writes the buffered text out before a gallery or panel reads the file.
    file.close();
    NumberedPicture({60, 40}, 1).save(folder + "/生成.jpg");
    for (const QString& source : sources)
        NumberedPicture({40, 60}, 2).save(folder + "/" + source);
    // Absolute, because the tests compare it directly with contentDir() and the signal's argument.
    return QFileInfo(folder).absoluteFilePath();
}

TEST_F(Panels, TheGalleryShowsEachTemplateFolderAndATemplateFillsTheGeneratePanel)
{
    const QString root = ScratchPath("program");
    const QString two = MakeTemplate(root + "/电商图/01-杯子", "白色的杯子", {"源-1.jpg", "源-2.jpg", "源-3.jpg"});
    // Lies inside the first template's folder, so it is found only if the search goes on below a
    // folder that is itself a template.
    const QString nested = MakeTemplate(two + "/02-杯盖", "杯盖", {"源.jpg"});
    // A folder with a prompt but no pictures is unfinished and must not appear, which keeps the
    // count at two.
    QDir().mkpath(root + "/电商图/03-半成品");
    QFile(root + "/电商图/03-半成品/prompt.txt").open(QIODevice::WriteOnly);
    InitialPictureAgentWidget landing(root, nullptr);
    ASSERT_EQ(landing.templates()->count(), 2);
    EXPECT_EQ(qobject_cast<TemplateArticleItem*>(landing.templates()->itemAt(0)->widget())->contentDir(), two);
    EXPECT_EQ(qobject_cast<TemplateArticleItem*>(landing.templates()->itemAt(1)->widget())->contentDir(), nested);

    // "做同款" in the template's dialog hands its folder on.
    landing.show();
    QSignalSpy chosen(&landing, &InitialPictureAgentWidget::openTemplate);
    // The dialog is modal, so the test's own code may not run on while it is open. The timer polls
    // from within the event loop until the dialog is there.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&watch] {
        if (auto* dialog = qobject_cast<TemplateArticleDialog*>(QApplication::activeModalWidget())) {
            // Stopped before the press, so a later tick cannot press the button again.
            watch.stop();
            dialog->form().pushButton_process->click();
        }
    });
    watch.start(10);
    QTest::qWait(310);
    QTest::mouseClick(landing.templates()->itemAt(0)->widget(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return chosen.size() == 1; }));
    EXPECT_EQ(chosen[0][0].toString(), two);

    PictureGenerateWidget panel;
    panel.show();
    // Two pictures are in the panel beforehand, so the three found next show that a template
    // replaces them and does not add to them.
    panel.onReferenceImageUploaded(Pictures(2));
    panel.setWithTemplate(two);
    // The three product pictures count; the made picture in the same folder and the nested
    // template's picture do not.
    EXPECT_EQ(panel.images().size(), 3);
    EXPECT_TRUE(panel.stack()->isVisible());
    EXPECT_EQ(panel.findChild<QTextEdit*>("promptEdit")->toPlainText(), "白色的杯子");
    // Going from three pictures to one has to swap the fan for the single picture and replace the
    // prompt as well.
    panel.setWithTemplate(nested);
    EXPECT_TRUE(panel.singleImage()->isVisible());
    EXPECT_FALSE(panel.stack()->isVisible());
    EXPECT_EQ(panel.images(), QList<QString>{nested + "/源.jpg"});
    EXPECT_EQ(panel.findChild<QTextEdit*>("promptEdit")->toPlainText(), "杯盖");
}

} // namespace
