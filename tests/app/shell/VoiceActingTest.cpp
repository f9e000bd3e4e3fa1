#include "api/Deployment.h"
#include "api/Downloads.h"
#include "kit/Spinner.h"
#include "shell/U7Controller.h"
#include "shell/U7VideoApp.h"
#include "shell/U7VoiceActing.h"
#include "shell/controls/AudioCloneDialogs.h"
#include "shell/controls/DarkComboBox.h"
#include "shell/controls/VoiceListWidget.h"

#include "support/AppInput.h"
#include "support/AppSession.h"
#include "support/CloudService.h"
#include "support/Servers.h"
#include "support/Wait.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace test;

namespace {

constexpr char kVoices[] = "/aiVoice/getVoiceTemplateList";
constexpr char kSubmit[] = "/aiVoice/submitVoiceGenerate";
constexpr char kStatus[] = "/aiVoice/getVoiceGenerateInfo";
constexpr char kRecord[] = "/aiVoice/submitVoiceTemplateRecord";

U7VoiceActing* Voices()
{
    return U7VoiceActing::GetU7VoiceActing();
}

// The defaults describe a usable voice of the service itself. Tests pass "User" as the role for a
// cloned one.
QJsonObject Voice(int id, const QString& name, const QString& role = "System", const QString& status = "Ready")
{
    return {{"id", id}, {"templateName", name}, {"templateRole", role}, {"readyStatus", status}};
}

// Code 0 marks success; the voices sit one level below data.
QJsonObject VoiceListOf(const QJsonArray& voices)
{
    return {{"code", 0}, {"data", QJsonObject{{"voiceTemplateList", voices}}}};
}

/// The names in the order the list places its tiles. The children's order is not it: a hovered tile is raised
/// above its neighbours, and the pointer may rest on any of them.
QStringList TileNames(const VoiceListWidget& list)
{
    const QLayout* flow = list.findChild<QWidget*>("scrollAreaWidgetContents")->layout();
    QStringList names;
    for (int index = 0; index < flow->count(); ++index) {
        // A layout item may hold no widget or one of another type. The cast then gives null and
        // the item is skipped.
        if (const auto* tile = qobject_cast<const VoiceUIItem*>(flow->itemAt(index)->widget()))
            names << tile->name;
    }
    return names;
}

// Goes by id because names may repeat. Returns null while the tile does not exist yet, so callers
// wait for it or know that it is there.
VoiceUIItem* TileOf(const VoiceListWidget& list, int id)
{
    for (VoiceUIItem* tile : list.findChildren<VoiceUIItem*>()) {
        if (tile->voiceId == id)
            return tile;
    }
    return nullptr;
}

/// Signs the user in and shows the list; false when no voice was chosen for them.
[[nodiscard]] bool ShowSignedIn(VoiceListWidget& list, AppSession& session, CloudService& service)
{
    // Signing in comes before show, so that the list's first loading already belongs to this user.
    // The selection starts at -1, and a positive id therefore means that voices have arrived and
    // one was chosen.
    session.LogIn(service.SignIn());
    list.show();
    return WaitUntil([&] { return list.GetSelectedVoice() > 0; });
}

// Finds an open dialog by its type, since the code that opens it hands out no pointer. Hidden
// dialogs that still exist are passed over; null means that none is on screen.
template <class Dialog>
Dialog* Shown()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<Dialog*>(window); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

} // namespace

TEST(VoiceList, KeepsEqualNamesApartAndTheUsersChoiceAcrossAnswers)
{
    CloudService service;
    AppSession session;
    service.Answer(kVoices, VoiceListOf({Voice(7, "阿青"), Voice(8, "阿青"), "not a voice", Voice(9, "小, 大")}));
    VoiceListWidget list;
    EXPECT_EQ(list.GetSelectedVoice(), -1);
    list.show();
    ASSERT_TRUE(WaitUntil([&] { return list.findChildren<VoiceUIItem*>().size() == 5; }));
    // The stand-in's own voices came with the second request. A tile under the pointer keeps its place.
    QTest::mouseMove(TileOf(list, 7));
    EXPECT_EQ(TileNames(list), (QStringList{"阿青", "阿青", "小, 大", "晓晓", "Emma"}));
    EXPECT_EQ(service.Requests(kVoices).size(), 2);
    // Without any click the first voice is chosen.
    EXPECT_EQ(list.GetSelectedVoice(), 7);

    QTest::mouseClick(TileOf(list, 8), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return list.GetSelectedVoice() == 8; }));
    // Another page's answer adds nothing twice and leaves the choice alone.
    Voices()->GetVoiceList(false);
    // Nothing is supposed to change here, so there is no event to wait for. The pause gives an
    // unwanted change time to show.
    RunEventsFor(std::chrono::milliseconds(200));
    EXPECT_EQ(list.GetSelectedVoice(), 8);
    EXPECT_EQ(list.findChildren<VoiceUIItem*>().size(), 5);
    list.hide();
    list.show();
    RunEventsFor(std::chrono::milliseconds(200));
    // Two requests from the first show and one from the explicit call make three, so hiding and
    // showing the list again asked for nothing.
    EXPECT_EQ(service.Requests(kVoices).size(), 3);
}

TEST(VoiceList, IsAsTallAsItsRowsBetweenItsLeastAndGreatestHeightBeyondWhichTheyScroll)
{
    CloudService service;
    AppSession session;
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    auto* list = new VoiceListWidget(&page);
    column->addWidget(list);
    // The stretch takes up the spare height of the page. Without it the layout could hand that
    // height to the list, and its height would no longer follow its rows.
    column->addStretch(1);
    page.resize(400, 900);
    page.show();
    ASSERT_TRUE(WaitUntil([&] { return list->findChildren<VoiceUIItem*>().size() == 2; }));
    // Distance from the lowest tile's bottom edge to the list's own. With a list 160 high and
    // tiles ending at 60 it is 100; it is 0 when the list ends with its last row, and negative
    // when rows reach below the visible part.
    const auto gapBelowTheTiles = [&] {
        int bottom = 0;
        for (const VoiceUIItem* tile : list->findChildren<VoiceUIItem*>())
            bottom = std::max(bottom, tile->mapTo(list, QPoint(0, tile->height())).y());
        return list->height() - bottom;
    };
    // The rows, the scroll area and the page are laid out one after the other, each once the one before has been.
    // One row is lower than the list's least height, which then ends the list below it.
    EXPECT_TRUE(WaitUntil([&] { return list->height() == list->minimumHeight() && gapBelowTheTiles() > 0; }))
        << list->height() << " " << gapBelowTheTiles();
    EXPECT_EQ(list->minimumHeight(), 160);

    // Twelve new ids join the two voices already shown, which makes 14 tiles. A later answer adds
    // to the list and does not replace it.
    QJsonArray three;
    for (int id = 100; id < 112; ++id)
        three.append(Voice(id, QString("声音%1").arg(id)));
    service.Answer(kVoices, VoiceListOf(three));
    Voices()->GetVoiceList(false);
    ASSERT_TRUE(WaitUntil([&] { return list->findChildren<VoiceUIItem*>().size() == 14; }));
    // Rows taller than the least height and lower than the greatest: the list ends with them.
    EXPECT_TRUE(WaitUntil([&] { return gapBelowTheTiles() == 0 && list->height() > list->minimumHeight(); }))
        << list->height() << " " << gapBelowTheTiles();

    // Forty more ids on top of the 14 make 54, enough rows to exceed the greatest height.
    QJsonArray many;
    for (int id = 200; id < 240; ++id)
        many.append(Voice(id, QString("声音%1").arg(id)));
    service.Answer(kVoices, VoiceListOf(many));
    Voices()->GetVoiceList(false);
    ASSERT_TRUE(WaitUntil([&] { return list->findChildren<VoiceUIItem*>().size() == 54; }));
    EXPECT_TRUE(WaitUntil([&] { return list->height() == list->maximumHeight(); })) << list->height();
    const QScrollBar* bar = list->findChild<QScrollArea*>("scrollArea_voice")->verticalScrollBar();
    // A range above 0 means that the content is taller than the viewport, so the rows beyond the
    // greatest height can be reached by scrolling.
    EXPECT_TRUE(WaitUntil([&] { return bar->maximum() > 0; }));
}

namespace {

/// A list on show whose pointer rests on the tile of the voice, with its play button.
struct DemoTile {
    // The tile and its button belong to the list, so a DemoTile must not be used after its list is
    // gone.
    VoiceUIItem* tile = nullptr;
    QPushButton* play = nullptr;
    /// The path of its demo on the service.
    QString demo;

    // A tile may have no spinner at all, which counts as not fetching.
    bool Fetching() const { return tile->findChild<Spinner*>() && tile->findChild<Spinner*>()->isVisible(); }
    // Null when the tile has no player. The tests read it after IsPlaying has turned true.
    const QMediaPlayer* Player() const { return tile->findChild<QMediaPlayer*>(); }
};

// Waits for the tile, moves the pointer to its centre, and waits again for the play button, which
// must be visible before a click can reach it. An empty result means that one of the two waits ran
// out.
[[nodiscard]] std::optional<DemoTile> PointAt(VoiceListWidget& list, int id)
{
    if (!WaitUntil([&] { return TileOf(list, id) != nullptr; }))
        return std::nullopt;
    DemoTile at;
    at.tile = TileOf(list, id);
    at.play = at.tile->findChild<QPushButton*>("pushButton_play");
    // Only the path is kept, because the service scripts and counts its requests by path and not
    // by full address.
    at.demo = QUrl(at.tile->previewUrl).path();
    QTest::mouseMove(at.tile, at.tile->rect().center());
    if (!WaitUntil([&] { return at.play->isVisible(); }))
        return std::nullopt;
    return at;
}

} // namespace

TEST(VoiceList, ADemoOnItsWayLeavesTheWindowFreeAndPlaysFromALocalFile)
{
    using namespace std::chrono_literals;
    PrivateSound sound;
    CloudService service;
    AppSession session;
    VoiceListWidget list;
    ASSERT_TRUE(ShowActive(list));
    const std::optional<DemoTile> at = PointAt(list, 9001);
    ASSERT_TRUE(at);
    // The reply takes 3 seconds and the checks come after 1, so they fall in the middle of the
    // download.
    service.Script(at->demo, {.delayMs = 3000});

    // Started right before the click, so the slow building of the window does not count as a gap
    // in the event loop.
    const Heartbeat heartbeat;
    QTest::mouseClick(at->play, Qt::LeftButton);
    RunEventsFor(1s);
    // A download that blocked the window's thread would stop the event loop for about the whole
    // second and exceed the 500 ms.
    EXPECT_LT(heartbeat.LongestGap(), 500ms);
    EXPECT_TRUE(at->Fetching());
    EXPECT_FALSE(at->play->isVisible());

    ASSERT_TRUE(WaitUntil([&] { return at->tile->IsPlaying(); }));
    EXPECT_LT(heartbeat.LongestGap(), 500ms);
    // The player is given the downloaded file, not the remote address, so opening the source
    // cannot wait on the network.
    EXPECT_TRUE(at->Player()->source().isLocalFile()) << qPrintable(at->Player()->source().toString());
    EXPECT_FALSE(at->Fetching());
    EXPECT_TRUE(at->play->isVisible());
    // Paused and played again, it is not fetched again.
    QTest::mouseClick(at->play, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return !at->tile->IsPlaying(); }));
    QTest::mouseClick(at->play, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return at->tile->IsPlaying(); }));
    // Two starts of playback but one request: the second start uses the file that was fetched
    // before.
    EXPECT_EQ(service.Requests(at->demo).size(), 1);
}

TEST(VoiceList, AnotherVoicesDemoCancelsTheOneThatHangs)
{
    using namespace std::chrono_literals;
    PrivateSound sound;
    CloudService service;
    AppSession session;
    VoiceListWidget list;
    ASSERT_TRUE(ShowActive(list));
    // Both tiles must exist before the next line, which reads through the pointer that TileOf
    // returns.
    ASSERT_TRUE(WaitUntil([&] { return list.findChildren<VoiceUIItem*>().size() == 2; }));
    service.Script(QUrl(TileOf(list, 9001)->previewUrl).path(), {.hang = true});
    const std::optional<DemoTile> first = PointAt(list, 9001);
    ASSERT_TRUE(first);

    const Heartbeat heartbeat;
    QTest::mouseClick(first->play, Qt::LeftButton);
    // Waits until the request has reached the service, so that the cancelling below meets a
    // transfer that is really under way.
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(first->demo).size() == 1; }));
    RunEventsFor(500ms);
    EXPECT_TRUE(first->Fetching());
    EXPECT_LT(heartbeat.LongestGap(), 500ms);

    const std::optional<DemoTile> second = PointAt(list, 9002);
    ASSERT_TRUE(second);
    QTest::mouseClick(second->play, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return second->tile->IsPlaying(); }));
    // The hidden spinner alone would prove little about the transfer. The running task count of 0
    // shows that the hanging download was ended too, since its reply never comes.
    EXPECT_FALSE(first->Fetching());
    EXPECT_EQ(DownloadTaskManager::getInstance()->getRunningTaskCount(), 0);
    EXPECT_LT(heartbeat.LongestGap(), 500ms);
}

namespace {

// One way for a demo to fail. The name becomes part of the test's name, so it has to be unique and
// made of letters, digits or underscores.
struct DemoFault {
    const char* name;
    Fault fault;
    /// What the play button's tip then says.
    QString says;
};

class DemoFailure : public testing::TestWithParam<DemoFault> {};

} // namespace

TEST_P(DemoFailure, IsToldAndTheListStaysUsable)
{
    PrivateSound sound;
    CloudService service;
    AppSession session;
    VoiceListWidget list;
    ASSERT_TRUE(ShowActive(list));
    const std::optional<DemoTile> at = PointAt(list, 9001);
    ASSERT_TRUE(at);
    // Scripted once the tile is known, as the path comes from its address. It affects the first
    // try, while the second click below is served normally.
    service.Script(at->demo, GetParam().fault);

    QTest::mouseClick(at->play, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return at->play->toolTip().contains(GetParam().says); }))
        << qPrintable(at->play->toolTip());
    // After a failure the tile is back at its start: no spinner, nothing playing, and the play
    // button there for another try.
    EXPECT_FALSE(at->Fetching());
    EXPECT_FALSE(at->tile->IsPlaying());
    EXPECT_TRUE(at->play->isVisible());
    // The next try meets the demo as the service serves it.
    QTest::mouseClick(at->play, Qt::LeftButton);
    EXPECT_TRUE(WaitUntil([&] { return at->tile->IsPlaying(); })) << qPrintable(at->play->toolTip());
    // A successful try must also remove the earlier failure's text, or the tip would go on
    // reporting it.
    EXPECT_TRUE(at->play->toolTip().isEmpty());
    QTest::mouseClick(TileOf(list, 9002), Qt::LeftButton);
    EXPECT_TRUE(WaitUntil([&] { return list.GetSelectedVoice() == 9002; }));
}

// The two cases fail at different stages. With status 500 no file arrives, so the tip speaks of
// loading; the second reply arrives in full but cannot be decoded, so the tip speaks of playing.
INSTANTIATE_TEST_SUITE_P(, DemoFailure,
                         testing::Values(DemoFault{"ServerError", {.status = 500}, "试听加载失败"},
                                         DemoFault{"NotASound", {.body = "no sound at all"}, "试听无法播放"}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// One way for a submission to fail. The name is used in the test's name and also picks out the
// case below that scripts no fault.
struct Refusal {
    const char* name;
    Fault fault;
    /// Words that the text the caller gets holds.
    QString says;
};

class VoiceRefusal : public testing::TestWithParam<Refusal> {};

} // namespace

TEST_P(VoiceRefusal, ASubmissionThatFailsSaysWhyAndAnnouncesNothing)
{
    CloudService service;
    AppSession session;
    const QString token = service.SignIn();
    session.LogIn(token);
    if (QString(GetParam().name) == "ServiceDown")
        qputenv(deployment::Name(deployment::Setting::ApiBase), CloudService::ClosedUrl().toUtf8());
    else
        service.Script(kSubmit, GetParam().fault);
    // The spy is in place before the call, so that an announcement made during the submission is
    // caught as well.
    QSignalSpy announced(Voices(), &U7VoiceActing::startGenerateVoiceAssets);
    // The call blocks, hence the worker. Its result is the problem as text, and an empty one
    // stands for success.
    const QString problem = OnWorker([&] { return Voices()->RequestMediaFromText(token, {"你好"}, 9001, {}); });
    EXPECT_FALSE(problem.isEmpty());
    EXPECT_TRUE(problem.contains(GetParam().says)) << qPrintable(problem);
    EXPECT_TRUE(announced.isEmpty());
}

// A refusal shows the service's own words, or its code (40010) when the words are empty. An HTTP
// error and a reply that is not JSON share one general text, while a reply that never comes and a
// connection that fails each have their own.
INSTANTIATE_TEST_SUITE_P(, VoiceRefusal,
                         testing::Values(Refusal{"Refused", {.code = 500, .msg = "余额不足"}, "余额不足"},
                                         Refusal{"RefusedWithoutWords", {.code = 40010, .msg = ""}, "40010"},
                                         Refusal{"ServerError", {.status = 500}, "服务出错，请稍后重试"},
                                         Refusal{"NotJson", {.body = "<html>busy</html>"}, "服务出错，请稍后重试"},
                                         Refusal{"NoReply", {.hang = true}, "服务没有及时响应，请稍后重试"},
                                         Refusal{"ServiceDown", {}, "无法连接服务，请检查网络后重试"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VoiceActing, GenerationsAreReportedByTheirOwnIdsWhateverTheReplysOrder)
{
    CloudService service;
    AppSession session;
    const QString token = service.SignIn();
    session.LogIn(token);
    QSignalSpy announced(Voices(), &U7VoiceActing::startGenerateVoiceAssets);
    // Two texts go out in one submission and are announced by a single signal that carries two
    // ids, one for each text.
    ASSERT_EQ(OnWorker([&] { return Voices()->RequestMediaFromText(token, {"一", "二"}, 9001, "粤语"); }), "");
    ASSERT_EQ(announced.size(), 1);
    const auto ids = announced.first().first().value<QList<int>>();
    ASSERT_EQ(ids.size(), 2);
    EXPECT_EQ(service.Requests(kSubmit).last().Json()["prompt"].toString(), "粤语");

    const QString url = service.SampleUrl("sound.mp3");
    // The reply lists the second id first and as failed. Code that matched results to requests by
    // position would give the first text's generation the failure.
    service.Answer(
        kStatus, {{"code", 0},
                  {"data", QJsonObject{{"voiceGenerateList",
                                        QJsonArray{QJsonObject{{"id", ids[1]}, {"generateStatus", "Error"}},
                                                   QJsonObject{{"id", ids[0]},
                                                               {"generateStatus", "Complete"},
                                                               {"userPrompt", "粤语"},
                                                               {"resultVoice", QJsonObject{{"previewUrl", url}}}}}}}}});
    QList<U7VoiceGeneration> states;
    ASSERT_TRUE(OnWorker([&] { return Voices()->GetVoiceGenStatus(ids, states); }));
    ASSERT_EQ(states.size(), 2);
    // The states keep the reply's order, so a caller has to match them by id.
    EXPECT_EQ(states[0].id, ids[1]);
    EXPECT_EQ(states[0].state, U7VoiceGeneration::Failed);
    EXPECT_EQ(states[1].id, ids[0]);
    EXPECT_EQ(states[1].state, U7VoiceGeneration::Finished);
    EXPECT_EQ(states[1].previewUrl, url);
    EXPECT_EQ(states[1].prompt, "粤语");

    service.Script(kStatus, {.status = 500});
    // A failed query returns false and leaves the list at its two entries: it neither empties it
    // nor appends to it.
    EXPECT_FALSE(OnWorker([&] { return Voices()->GetVoiceGenStatus(ids, states); }));
    EXPECT_EQ(states.size(), 2);
}

namespace {

/// How many answers the poll that follows a shown code waits for.
constexpr qsizetype kPollAnswers = 10;

/// The number of requests for the voices once no more have come for a while.
qsizetype SettledRequests(const CloudService& service)
{
    // Counts, lets events run for 600 ms and counts again until both numbers agree. The pause has
    // to be longer than the gap between two polls, or a poll still running would pass for
    // finished. If the wait runs out, the check fails and the last count is returned.
    qsizetype settled = -1;
    EXPECT_TRUE(WaitUntil([&] {
        const auto before = service.Requests(kVoices).size();
        RunEventsFor(std::chrono::milliseconds(600));
        settled = service.Requests(kVoices).size();
        return settled == before;
    }));
    return settled;
}

} // namespace

TEST(VoiceClone, APhoneRecordingShowsWhileTheCodeIsPolledAndTheCloseButtonEndsThePoll)
{
    CloudService service;
    AppSession session;
    VoiceListWidget list;
    ASSERT_TRUE(ShowSignedIn(list, session, service));
    // Taken after the list's own loading has calmed down, so that the difference measured later
    // belongs to the poll alone.
    const auto before = SettledRequests(service);
    QTest::mouseClick(list.findChild<QPushButton*>("pushButton_add"), Qt::LeftButton);
    AudioCloneDialog* dialog = nullptr;
    // The condition stores the dialog as a side effect, so the pointer is set as soon as the wait
    // succeeds.
    ASSERT_TRUE(WaitUntil([&] { return (dialog = Shown<AudioCloneDialog>()) != nullptr; }));
    // The phone sends the recording while the code is up.
    service.Answer(kVoices, VoiceListOf({Voice(4242, "手机录的声音", "User")}));
    auto* code = dialog->findChild<QLabel*>("qrLabel");
    ASSERT_TRUE(WaitUntil([&] { return !code->pixmap().isNull(); }));
    EXPECT_TRUE(service.Requests("/qrCode/wechatMiniAppVoiceRecordQr").last().query.startsWith("templateCode=voice-"));
    // Words beside the pictures say what the code is for, whole and clear of it.
    const auto* steps = dialog->findChild<QLabel*>("cloneSteps");
    ASSERT_TRUE(steps && steps->isVisible());
    EXPECT_TRUE(steps->text().contains("扫码"));
    // The advance is the width that the text needs on one line. If it fits the label's contents,
    // nothing is cut off.
    EXPECT_LE(steps->fontMetrics().horizontalAdvance(steps->text()), steps->contentsRect().width());
    EXPECT_FALSE(steps->geometry().intersects(code->geometry()));
    EXPECT_TRUE(steps->parentWidget()->rect().contains(steps->geometry()));
    // The new voice turns up while the dialog is still open, which shows that the list is polled
    // in the background.
    ASSERT_TRUE(WaitUntil([&] { return TileOf(list, 4242) != nullptr; }));

    QTest::mouseClick(dialog->findChild<QPushButton*>("btn_close"), Qt::LeftButton);
    EXPECT_FALSE(Shown<AudioCloneDialog>());
    // The poll stops before its answers are spent, and closing asks for nothing more.
    EXPECT_LT(SettledRequests(service) - before, kPollAnswers);
    EXPECT_NE(TileOf(list, 4242), nullptr);
}

// The counterpart to the close button: Escape hides the dialog but does not end the poll, so
// exactly ten requests are expected.
TEST(VoiceClone, ACodeDismissedOtherwiseLeavesThePollToRunOutItsAnswers)
{
    CloudService service;
    AppSession session;
    VoiceListWidget list;
    ASSERT_TRUE(ShowSignedIn(list, session, service));
    const auto before = SettledRequests(service);
    QTest::mouseClick(list.findChild<QPushButton*>("pushButton_add"), Qt::LeftButton);
    AudioCloneDialog* dialog = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (dialog = Shown<AudioCloneDialog>()) != nullptr; }));
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_TRUE(WaitUntil([] { return !Shown<AudioCloneDialog>(); }));
    // The phone may still send the recording: the list is asked until the poll's answers run out, and no more.
    EXPECT_EQ(SettledRequests(service) - before, kPollAnswers);
}

TEST(VoiceClone, AListClosedWhileItsPollWaitsForTheServiceAsksNothingMore)
{
    CloudService service;
    AppSession session;
    auto* list = new VoiceListWidget;
    ASSERT_TRUE(ShowSignedIn(*list, session, service));
    // Every reply to this path is held back for a second, which leaves ample time to delete the
    // list between a request and its answer.
    service.Script(kVoices, {.delayMs = 1000, .times = Fault::kAlways});
    const auto before = service.Requests(kVoices).size();
    qsizetype asked = 0;
    QTimer closing;
    QObject::connect(&closing, &QTimer::timeout, [&] {
        // The first request beyond the earlier count shows that the poll is waiting. The timer
        // looks every 20 ms, well within the one-second delay.
        if (list && service.Requests(kVoices).size() > before) {
            asked = service.Requests(kVoices).size();
            // The pointer is cleared before the object is destroyed. A further timeout then finds
            // null and does not delete again, and the wait below sees that the list is gone.
            delete std::exchange(list, nullptr);
        }
    });
    closing.start(20);
    QTest::mouseClick(list->findChild<QPushButton*>("pushButton_add"), Qt::LeftButton);

    EXPECT_TRUE(WaitUntil([&] { return !list; }));
    // Twice the reply's delay, so the pending answer arrives while events still run. A follow-up
    // request that it set off would raise the count.
    RunEventsFor(std::chrono::seconds(2));
    EXPECT_EQ(service.Requests(kVoices).size(), asked);
    // The recording dialog is a window of its own and may still be open. Closing it keeps a later
    // test's search by type from finding it.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (qobject_cast<AudioCloneDialog*>(window))
            window->close();
}

TEST(VoiceClone, ATemplateTheServiceRefusesOrACodeThatDoesNotLoadIsTold)
{
    CloudService service;
    AppSession session;
    VoiceListWidget list;
    ASSERT_TRUE(ShowSignedIn(list, session, service));
    auto* add = list.findChild<QPushButton*>("pushButton_add");
    // The template is created before any code is shown, so this failure ends in a prompt and no
    // dialog opens.
    service.Script("/aiVoice/createVoiceTemplate", {.status = 500});
    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return !session.prompts.texts.isEmpty(); }));
    EXPECT_EQ(session.prompts.texts, QStringList{"创建音色模板失败。"});
    EXPECT_FALSE(Shown<AudioCloneDialog>());

    // This time the template is created and the picture of the code fails. The dialog therefore
    // opens, and the label itself has to carry the message.
    service.Script("/qrCode/wechatMiniAppVoiceRecordQr", {.status = 404});
    RunEventsFor(std::chrono::milliseconds(350));
    QTest::mouseClick(add, Qt::LeftButton);
    AudioCloneDialog* dialog = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (dialog = Shown<AudioCloneDialog>()) != nullptr; }));
    auto* code = dialog->findChild<QLabel*>("qrLabel");
    EXPECT_TRUE(WaitUntil([&] { return code->text() == "二维码加载失败，请关闭窗口后重试。"; }));
    EXPECT_TRUE(code->pixmap().isNull());
    dialog->close();
}

namespace {

/// The list of a signed-in user of the English interface, whose add button has opened the recording dialog.
class Recording : public testing::Test {
protected:
    // A fatal failure here makes the test body be skipped, so the tests may use dialog without
    // checking it for null. The same button leads to AudioCloneDialog in the tests above, whose
    // session names no language.
    void SetUp() override
    {
        ASSERT_TRUE(ShowSignedIn(list, session, service));
        QTest::mouseClick(list.findChild<QPushButton*>("pushButton_add"), Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return (dialog = Shown<AudioCloneRecordDialog>()) != nullptr; }));
    }

    // Looked up anew at each call through dialog, so these helpers follow the pointer when a test
    // opens another dialog. They must not be called while it is null.
    QPushButton* Record() const { return dialog->findChild<QPushButton*>("recordButton"); }
    QPushButton* Confirm() const { return dialog->findChild<QPushButton*>("confirmButton"); }
    QString Hint() const { return dialog->findChild<QLabel*>("recordHintLabel")->text(); }
    /// Records for about that long.
    void RecordFor(std::chrono::milliseconds duration) const
    {
        // The same button starts and stops. Waiting for the hint to change makes sure that
        // recording has begun, so the second click stops it and the duration counts from there.
        QTest::mouseClick(Record(), Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return Hint().startsWith("Click to stop recording"); }));
        RunEventsFor(duration);
        QTest::mouseClick(Record(), Qt::LeftButton);
    }
    /// Records until the dialog's own clock, which a busy machine slows, says two seconds.
    void RecordLongEnough() const
    {
        QTest::mouseClick(Record(), Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return Hint().endsWith("00:02"); }, std::chrono::seconds(20)));
        // A little beyond the two seconds, so that the take does not sit right at the least length
        // the dialog accepts.
        RunEventsFor(std::chrono::milliseconds(150));
        QTest::mouseClick(Record(), Qt::LeftButton);
    }

    // Sound, service and session are built before the list and destroyed after it, so the widget
    // finds them throughout its life.
    PrivateSound sound;
    CloudService service;
    AppSession session{Language::English};
    VoiceListWidget list;
    // Not owned by the fixture. It is null until SetUp has found the dialog.
    AudioCloneRecordDialog* dialog = nullptr;
};

} // namespace

TEST_F(Recording, ARecordedSampleBecomesANamedVoiceOfTheList)
{
    EXPECT_FALSE(Confirm()->isEnabled());
    EXPECT_EQ(dialog->readingText(), "请朗读这段文字。");
    RecordLongEnough();
    ASSERT_TRUE(Confirm()->isEnabled());
    EXPECT_EQ(Hint(), "Click to record again");
    const QString file = dialog->recordedFilePath();
    EXPECT_TRUE(file.endsWith(".mp3") && QFile::exists(file)) << qPrintable(file);
    auto* name = dialog->findChild<QLineEdit*>("voiceTemplateNameEdit");
    name->clear();
    // A recording alone is not enough: with an empty name the button is disabled again, and typing
    // one enables it.
    EXPECT_FALSE(Confirm()->isEnabled());
    QTest::keyClicks(name, "Grandpa");
    ASSERT_TRUE(Confirm()->isEnabled());
    QFile recorded(file);
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    // Read before confirming, so the comparison does not depend on the file still being there
    // after the upload.
    const QByteArray bytes = recorded.readAll();

    QTest::mouseClick(Confirm(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return !service.Requests(kRecord).isEmpty(); }));
    const QJsonObject submitted = service.Requests(kRecord).last().Json();
    EXPECT_EQ(submitted["templateName"].toString(), "Grandpa");
    // The submitted record refers to the sound by its resource id. Fetching the upload under that
    // id proves that the name and the recorded bytes belong together.
    EXPECT_EQ(service.Uploaded(submitted["resourceId"].toInt()), bytes);
    EXPECT_TRUE(WaitUntil([&] { return TileNames(list).contains("Grandpa"); }));
    EXPECT_TRUE(session.prompts.texts.isEmpty()) << qPrintable(session.prompts.texts.join('\n'));
}

TEST_F(Recording, ATooShortOrAbandonedRecordingLeavesNoFile)
{
    // At 800 ms the take is below the two seconds required: the user is told, no path is kept and
    // confirming stays disabled.
    RecordFor(std::chrono::milliseconds(800));
    EXPECT_EQ(session.prompts.texts, QStringList{"Recording is too short. Please record for at least two seconds."});
    EXPECT_FALSE(Confirm()->isEnabled());
    EXPECT_EQ(dialog->recordedFilePath(), "");

    RecordLongEnough();
    const QString first = dialog->recordedFilePath();
    ASSERT_TRUE(QFile::exists(first));
    // A second take replaces the first.
    RecordLongEnough();
    const QString second = dialog->recordedFilePath();
    ASSERT_TRUE(QFile::exists(second));
    // One file in the folder after two takes means that the first was deleted and not merely
    // forgotten.
    EXPECT_EQ(QDir(QFileInfo(second).path()).entryList(QDir::Files).size(), 1);

    QTest::keyClick(dialog, Qt::Key_Escape);
    // Dismissing the dialog with Escape removes the remaining take, and nothing has been
    // submitted.
    EXPECT_TRUE(WaitUntil([&] { return !QFile::exists(second); }));
    EXPECT_TRUE(service.Requests(kRecord).isEmpty());
}

TEST_F(Recording, AFailedUploadOrARefusedRecordIsToldAndAddsNoVoice)
{
    struct Step {
        const char* path;
        Fault fault;
        QString says;
    };
    // One failure for each stage in order: asking for the upload, sending the bytes, and
    // registering the record. The first and last show the service's own message, the middle one a
    // general text.
    const Step steps[] = {
        {"/file/requestUploadDemoPost", {.code = 500, .msg = "存储已满"}, "存储已满"},
        // The upload queue's words: Qt's own text would name the storage's address.
        {"/storage", {.status = 403}, "The service answered with an error. Try again later."},
        {kRecord, {.code = 500, .msg = "音色名称重复"}, "音色名称重复"},
    };
    for (const Step& step : steps) {
        // Emptied for each round, so that the wait and the count of one below concern this round's
        // prompt.
        session.prompts.texts.clear();
        service.Script(step.path, step.fault);
        // The first round uses the dialog that SetUp opened. Later rounds find null here and open
        // a new one.
        if (!dialog) {
            QTest::mouseClick(list.findChild<QPushButton*>("pushButton_add"), Qt::LeftButton);
            ASSERT_TRUE(WaitUntil([&] { return (dialog = Shown<AudioCloneRecordDialog>()) != nullptr; }));
        }
        RecordLongEnough();
        dialog->findChild<QLineEdit*>("voiceTemplateNameEdit")->setText("Refused");
        QTest::mouseClick(Confirm(), Qt::LeftButton);
        // The confirmed dialog is finished with. Dropping the pointer makes the next round open
        // another instead of using this one.
        dialog = nullptr;
        ASSERT_TRUE(WaitUntil([&] { return !session.prompts.texts.isEmpty(); }, std::chrono::seconds(20))) << step.path;
        EXPECT_EQ(session.prompts.texts.size(), 1) << step.path;
        EXPECT_TRUE(session.prompts.texts.first().contains(step.says)) << qPrintable(session.prompts.texts.first());
        // Whatever the stage, the text shown to the user must not contain the service's address.
        EXPECT_FALSE(session.prompts.texts.first().contains(service.Url()))
            << qPrintable(session.prompts.texts.first());
        // Done before the next round, which has to get past this stage to reach its own failure.
        service.Release(step.path);
    }
    // Three rounds but one record request: the first two fail during the upload, and a record is
    // submitted only after that has succeeded.
    EXPECT_EQ(service.Requests(kRecord).size(), 1);
    // No tile is expected, so the pause gives a wrongly added one time to appear.
    RunEventsFor(std::chrono::milliseconds(500));
    EXPECT_FALSE(TileNames(list).contains("Refused"));
}

TEST(VoiceClone, WithoutAMicrophoneTheDialogSaysSo)
{
    PrivateSound sound;
    CloudService service;
    AppSession session(Language::English);
    // Declared before the dialog, so the devices are already gone when the dialog is built and
    // fills its box.
    NoSoundDevices none;
    AudioCloneRecordDialog dialog;
    dialog.show();
    auto* devices = dialog.findChild<DarkComboBox*>("deviceComboBox");
    // The box is not left empty: a single entry stands in for the missing devices and says that
    // there are none.
    ASSERT_EQ(devices->count(), 1);
    EXPECT_EQ(devices->currentText(), "No available input device");
    QTest::mouseClick(dialog.findChild<QPushButton*>("recordButton"), Qt::LeftButton);
    EXPECT_EQ(session.prompts.texts, QStringList{"No microphone found. Please connect a microphone and try again."});
    // The hint still invites the user to start, so the click led to the message and not to a
    // recording.
    EXPECT_EQ(dialog.findChild<QLabel*>("recordHintLabel")->text(), "Click to start recording");
}
