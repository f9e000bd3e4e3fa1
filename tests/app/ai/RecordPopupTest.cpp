/*
 * Drives the two history popups against a scripted service and checks what the user sees: the note
 * label, the picture tiles and the page requests that reached the service. The paging tests share
 * a fixture that signs in first, submit finished generations where they need some, then show a
 * popup and wait on its widgets while events run. The tests without a login build their own
 * surroundings instead and run once for each kind of popup.
 */
#include "ai/fission/FissionRecordPopup.h"
#include "ai/image/agent/ImageResultItem.h"
#include "ai/image/agent/RecordPopup2.h"
#include "api/U7VideoHttpCallAsync.h"
#include "api/doors/CatalogueDoor.h"
#include "shell/Features.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/LoadingWidget.h"

#include "support/AppCloudPages.h"
#include "support/AppSession.h"
#include "support/CloudService.h"
#include "support/Sandbox.h"
#include "support/Wait.h"

#include <QDialog>
#include <QJsonObject>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>

#include <functional>
#include <memory>

using namespace test;

namespace {

constexpr char kList[] = "/imageAgent/getGroupTaskList";

// The popups under test are locals of the test bodies, so they are destroyed before `owner` and
// the other members here. Keep it so: a popup that outlived its window would be left with a
// dangling parent.
class Records : public testing::Test {
protected:
    void SetUp() override
    {
        // The token has to exist before the session can log in with it; it is kept because
        // MakeHistory submits under the same account.
        token = service.SignIn();
        session.LogIn(token);
    }

    /// That many finished generations of one picture each.
    void MakeHistory(const QString& groupType, int groups)
    {
        // The spy listens before the first submission, so no answer can slip past the count that
        // is waited for below.
        QSignalSpy answers(U7VideoHttpCallAsync::getInstance(), &U7VideoHttpCallAsync::submitImageAgentTask2Finished);
        for (int number = 0; number < groups; ++number)
            U7VideoHttpCallAsync::getInstance()->submitImageAgentTask2(
                groupType, {QString("杯子 %1").arg(number)}, 1080, 1080, {}, token, QString("Past_%1").arg(number));
        ASSERT_TRUE(WaitUntil([&] { return answers.size() == groups; }));
        // Jobs are ended only after every submission was answered, so that none of them is still
        // on its way and left unfinished.
        service.EndJobs("Complete");
    }
    // Page numbers in the order they were asked, for one group type only, since several popups ask
    // on the same path. {1, 2, 2} means that page 2 was asked twice.
    QList<int> PagesAsked(const QString& groupType)
    {
        QList<int> pages;
        for (const LoggedRequest& request : service.Requests(kList)) {
            if (request.Json()["groupType"].toString() == groupType)
                pages.append(request.Json()["pageNumber"].toInt());
        }
        return pages;
    }
    // Gives an empty text both when the label does not exist yet and when it says nothing, so a
    // wait may call it from the start.
    static QString Note(const RecordPopup2& popup)
    {
        const auto* note = popup.findChild<QLabel*>("norecordLabel");
        return note ? note->text() : QString();
    }

    CloudService service;
    Sandbox sandbox;
    AppSession session;
    QWidget owner;
    QString token;
};

TEST_F(Records, NoHistoryShowsItsTextAndAsksForNoFurtherPage)
{
    owner.resize(1200, 800);
    owner.show();
    RecordPopup2 popup("Default", &owner);
    popup.setPopupGeometry({1000, 0, 130, 800}, {1000, 0}, 800);
    popup.show();
    ASSERT_TRUE(WaitUntil([&] { return !Note(popup).isEmpty(); }));
    EXPECT_EQ(Note(popup), "还没有生成记录");
    // The popup keeps the right edge of the rectangle it was given: 1000 + 130 = 1130, and 1130 -
    // 300 = 830.
    EXPECT_EQ(popup.geometry(), QRect(830, 0, 300, 800));
    // A needless request for page 2 would come a little later; without this pause the check below
    // could pass before it was sent.
    RunEventsFor(std::chrono::milliseconds(200));
    EXPECT_EQ(PagesAsked("Default"), QList<int>{1});
}

// Twelve generations make a full page of ten and a second page of two, so the end is reached on
// page 2.
TEST_F(Records, OnePageAtATimeAFailedPageIsAskedAgainAndEachPopupTakesOnlyItsOwnAnswers)
{
    MakeHistory("Default", 12);
    owner.resize(1200, 600);
    owner.show();
    RecordPopup2 popup("Default", &owner);
    popup.setPopupGeometry({1000, 0, 130, 600}, {1000, 0}, 600);
    popup.show();
    ASSERT_TRUE(WaitUntil([&] { return popup.tiles().size() == 10; }));
    // Another tab's popup with a short answer of its own.
    RecordPopup2 other("ImageTranslate", &owner);
    other.show();
    ASSERT_TRUE(WaitUntil([&] { return Note(other) == "还没有生成记录"; }));
    // The other popup's empty answer came over the same path; had this popup taken it for its own,
    // it would believe that its history had ended.
    EXPECT_FALSE(popup.allLoaded());

    service.Script(kList, {.status = 500});
    // The second scroll comes while page 2 is still out and must not send another request, hence
    // {1, 2} below and not {1, 2, 2}.
    ScrollToTheEnd(popup);
    ScrollToTheEnd(popup);
    ASSERT_TRUE(WaitUntil([&] { return Note(popup) == "获取生成记录失败！"; }));
    EXPECT_EQ(PagesAsked("Default"), QList<int>({1, 2}));

    // The failure was scripted for one request, so this scroll gets a real answer. The page number
    // must not have moved on, or the last two records would be skipped.
    ScrollToTheEnd(popup);
    ASSERT_TRUE(WaitUntil([&] { return Note(popup) == "没有更多生成记录"; }));
    EXPECT_EQ(PagesAsked("Default"), QList<int>({1, 2, 2}));
    EXPECT_EQ(popup.tiles().size(), 12);
    // Tiles are there before their pictures are; the positions are measured only once each tile
    // has its file.
    ASSERT_TRUE(WaitUntil([&] {
        const QList<ImageResultImage*> tiles = popup.tiles();
        return std::ranges::all_of(tiles, [](const ImageResultImage* tile) { return !tile->localPath().isEmpty(); });
    }));

    // One column of records, each its time over its picture, the same gaps within a page and across the two pages,
    // the note under the last.
    RunEventsFor(std::chrono::milliseconds(100));
    const QList<ImageResultImage*> tiles = popup.tiles();
    const QList<QLabel*> times = popup.findChildren<QLabel*>("timeLabel");
    ASSERT_EQ(times.size(), tiles.size());
    // Puts every widget into the popup's coordinates, as positions within different parents could
    // not be compared.
    const auto place = [&](const QWidget* widget) { return QRect(widget->mapTo(&popup, QPoint()), widget->size()); };
    for (int number = 0; number < tiles.size(); ++number) {
        SCOPED_TRACE(number);
        const QRect tile = place(tiles[number]);
        const QRect time = place(times[number]);
        EXPECT_TRUE(tiles[number]->isVisible());
        EXPECT_EQ(tile.height(), 180);
        EXPECT_EQ(tile.left(), time.left());
        // QRect::bottom() is the last row inside the rectangle, so one more is taken off. A label
        // on rows 0 to 19 and a tile that starts at 28 leave 28 - 19 - 1 = 8 free rows.
        EXPECT_EQ(tile.top() - time.bottom() - 1, 8);
        if (number > 0)
            EXPECT_EQ(time.top() - place(tiles[number - 1]).bottom() - 1, 32);
    }
    const auto* note = popup.findChild<QLabel*>("norecordLabel");
    ASSERT_NE(note, nullptr);
    EXPECT_GT(place(note).top(), place(tiles.back()).bottom());
}

// Another page's call that finds the login expired tells the session; the page that is out still comes back.
TEST_F(Records, AnotherCallersExpiredLoginLeavesThePageThatIsOutToItsOwnAnswer)
{
    // Stands in for the login window with a dialog that declines itself as soon as events run, so
    // nothing waits for a user.
    Features::Account().login = [](QWidget* parent, const QString&) {
        auto* dialog = new QDialog(parent);
        QTimer::singleShot(0, dialog, &QDialog::reject);
        return dialog;
    };
    MakeHistory("Default", 2);
    owner.resize(1200, 600);
    owner.show();
    // Scripted before the popup is shown, because showing it sends the request. The answer is held
    // back until Release.
    service.Script(kList, {.hold = true});
    RecordPopup2 popup("Default", &owner);
    popup.show();
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kList).size() == 1; }));

    constexpr char kFonts[] = "/font/getFontList";
    service.Script(kFonts, {.code = 40301, .msg = "请先登录"});
    bool fontsAnswered = false;
    ASSERT_TRUE(U7VideoApp::GetU7VideoApp()->Catalogues().Fonts(
        &owner,
        [&](const cloud::AsyncAnswer<std::vector<CloudFontInfo>>& answer) { fontsAnswered = answer.LoginExpired(); }));
    ASSERT_TRUE(WaitUntil([&] { return fontsAnswered; }));
    // Leaves time for news of the expired login to reach the popup, which must not turn it into a
    // failure of its own page.
    RunEventsFor(std::chrono::milliseconds(100));
    EXPECT_NE(Note(popup), "获取生成记录失败！");

    service.Release(kList);
    ASSERT_TRUE(WaitUntil([&] { return popup.tiles().size() == 2; }));
    EXPECT_EQ(Note(popup), "没有更多生成记录");
}

// `name` becomes the end of the test's name, so it may hold only letters and digits. The caller
// owns what `make` returns.
struct HistoryKind {
    const char* name;
    std::function<HistoryPopup*(QWidget* owner)> make;
};

// Not built on Records, whose SetUp would log in.
class HistoryWithoutLogin : public testing::TestWithParam<HistoryKind> {};

TEST_P(HistoryWithoutLogin, OffersTheLoginOverItsWindowAndEndsTheLoadingWhenItIsDeclined)
{
    CloudService service;
    Sandbox sandbox;
    AppSession session;
    const DeclinedLogins declined;
    QWidget owner;
    owner.resize(1200, 800);
    owner.show();

    // Declared after `owner`, so the popup is deleted before the window it was given.
    const std::unique_ptr<HistoryPopup> popup(GetParam().make(&owner));
    popup->show();

    // Offered once the show is over, so that whoever showed the popup still has it.
    EXPECT_EQ(declined.count, 0);
    ASSERT_TRUE(WaitUntil([&] { return declined.count == 1; }));
    EXPECT_TRUE(service.Requests(kList).isEmpty());
    EXPECT_TRUE(service.Requests("/aiGenerate/getUserAiGenerateList").isEmpty());
    const auto* note = popup->findChild<QLabel*>("norecordLabel");
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), "请先登录");
    const auto* loading = popup->findChild<LoadingWidget*>();
    // A popup that has no loading widget at all passes too; only one still visible is a failure.
    EXPECT_TRUE(!loading || !loading->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Both, HistoryWithoutLogin,
    testing::Values(HistoryKind{"ProductImage", [](QWidget* owner) { return new RecordPopup2("Default", owner); }},
                    HistoryKind{"Fission", [](QWidget* owner) { return new FissionRecordPopup("Default", owner); }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
