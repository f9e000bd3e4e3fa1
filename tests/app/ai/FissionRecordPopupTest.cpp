/*
 * Runs the fission history popup against a scripted cloud service, first on its own and then as
 * opened from the results page. The fixture signs in and shows an owner window; a test then queues
 * replies for the list path, opens a popup and scrolls it to draw further pages. Queued replies
 * are used up in order, so they must be scripted before the request they are meant for. Checks
 * wait on what the popup shows (tiles, note, loading widget) and then compare the page numbers the
 * service logged.
 */
#include "ai/fission/FissionRecordPopup.h"
#include "ai/fission/GenResultTabWidget.h"
#include "ai/fission/VideoResultItem.h"
#include "shell/Features.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/LoadingWidget.h"

#include "support/AppCloudPages.h"
#include "support/AppSession.h"
#include "support/CloudService.h"
#include "support/Media.h"
#include "support/Sandbox.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDateTime>
#include <QDialog>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

using namespace test;

namespace {

constexpr char kList[] = "/aiGenerate/getUserAiGenerateList";

class FissionHistory : public testing::Test {
protected:
    explicit FissionHistory(Language language = Language::Chinese) : session(language) {}

    void SetUp() override
    {
        session.LogIn(service.SignIn());
        owner.resize(1200, 800);
        owner.show();
    }
    // Also runs after a failed ASSERT has left a test early, when a held reply may still be
    // waiting.
    void TearDown() override { service.Release(); }

    /// A page of `count` records from `firstId` on, the first `complete` of them finished, each with a cover of its
    /// own.
    QByteArray Page(int firstId, int count, int complete) const
    {
        QJsonArray records;
        for (int n = 0; n < count; ++n) {
            const int id = firstId + n;
            const QString cover = service.Serve(QString("/covers/%1.png").arg(id), Png(id));
            records.append(QJsonObject{
                {"id", id},
                {"createAt", 1767000000000LL + id * 60000LL},
                {"generateStatus", n < complete ? "Complete" : "Processing"},
                {"outputFile", QJsonObject{{"previewUrl", service.Url(QString("/videos/%1.mp4").arg(id))}}},
                {"outputCover", QJsonObject{{"previewUrl", cover}}},
            });
        }
        const QJsonObject reply{{"code", 0}, {"msg", "success"}, {"data", QJsonObject{{"generateVideoList", records}}}};
        return QJsonDocument(reply).toJson();
    }
    // Draws the record's number into the picture, so NumberOf can later tell from a downloaded
    // file which record a tile belongs to.
    static QByteArray Png(int number)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        NumberedPicture({160, 90}, number).save(&buffer, "PNG");
        return bytes;
    }
    // Each call also checks the scope, media type and page size of every list request logged so
    // far. These are EXPECTs because ASSERT cannot be used in a function that returns a value.
    QList<int> PagesAsked() const
    {
        QList<int> pages;
        for (const LoggedRequest& request : service.Requests(kList)) {
            EXPECT_EQ(request.Json()["scopeName"].toString(), "VideoFission");
            EXPECT_EQ(request.Json()["generateMediaType"].toString(), "Video");
            EXPECT_EQ(request.Json()["pageCount"].toInt(), 10);
            pages.append(request.Json()["pageNumber"].toInt());
        }
        return pages;
    }
    // The caller owns the popup although it is also a child of owner, so it must be destroyed
    // before owner is.
    std::unique_ptr<FissionRecordPopup> Open()
    {
        auto popup = std::make_unique<FissionRecordPopup>("Default", &owner);
        popup->setPopupGeometry({900, 0, 130, 700}, {900, 0}, 700);
        popup->show();
        return popup;
    }
    // Empty when the label is missing, hidden or blank. isHidden() looks at the label's own state,
    // not at whether its parents are on screen.
    static QString Note(const FissionRecordPopup& popup)
    {
        const auto* note = popup.findChild<QLabel*>("norecordLabel");
        return note && !note->isHidden() ? note->text() : QString();
    }
    static bool Loading(const FissionRecordPopup& popup)
    {
        const auto* loading = popup.findChild<LoadingWidget*>();
        return loading && loading->isVisible();
    }
    // The size test must stay: all_of holds for an empty list, so without it a popup with no tiles
    // yet would pass. A non-empty localPath means the cover has arrived.
    static bool CoversShown(const FissionRecordPopup& popup, int count)
    {
        const auto tiles = popup.tiles();
        return tiles.size() == count &&
               std::ranges::all_of(tiles, [](auto* tile) { return !tile->localPath().isEmpty(); });
    }

    // Members are destroyed in reverse order, so owner and its remaining child widgets go while
    // the session and service still exist.
    CloudService service;
    Sandbox sandbox;
    AppSession session;
    QWidget owner;
};

} // namespace

TEST_F(FissionHistory, OnlyFinishedVideosShowAndPagesComeOneAtATimeInOrder)
{
    service.Script(kList, {.body = Page(1, 10, 4)});
    // Held back until Release(kList), which keeps page 2 under way while the test scrolls again.
    service.Script(kList, {.body = Page(11, 10, 10), .hold = true});
    auto popup = Open();
    // The popup is 300 wide and ends where the given rectangle ends: 900 + 130 = 1030, and 1030 -
    // 300 = 730.
    EXPECT_EQ(popup->geometry(), QRect(730, 0, 300, 700));
    ASSERT_TRUE(WaitUntil([&] { return CoversShown(*popup, 4); }));
    EXPECT_FALSE(Loading(*popup));
    EXPECT_EQ(popup->tiles().first()->url(), service.Url("/videos/1.mp4"));
    EXPECT_EQ(NumberOf(QImage(popup->tiles().last()->localPath())), 4);
    const auto* time = popup->findChild<QLabel*>("timeLabel");
    // Record 1 was created at 1767000000000 + 1 * 60000 ms; the label shows it in local time.
    EXPECT_EQ(time->text(), QDateTime::fromMSecsSinceEpoch(1767000060000LL).toString("yyyy-MM-dd HH:mm"));

    // Scrolling on while the second page is out asks for nothing more.
    ScrollToTheEnd(*popup);
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kList).size() == 2; }));
    ScrollToTheEnd(*popup);
    // An absent request cannot be waited for, so events run for a fixed time to give a wrong one
    // the chance to appear.
    RunEventsFor(std::chrono::milliseconds(200));
    EXPECT_EQ(PagesAsked(), (QList<int>{1, 2}));
    service.Release(kList);
    // Nine records are fewer than the ten asked for, which marks the last page. The raw count
    // decides, not the two finished ones.
    service.Script(kList, {.body = Page(21, 9, 2)});
    ASSERT_TRUE(WaitUntil([&] { return CoversShown(*popup, 14); }));
    // Page 1 left four tiles, so index 4 is the first of page 2, record 11.
    EXPECT_EQ(NumberOf(QImage(popup->tiles().at(4)->localPath())), 11);

    ScrollToTheEnd(*popup);
    ASSERT_TRUE(WaitUntil([&] { return popup->allLoaded(); }));
    EXPECT_EQ(Note(*popup), "没有更多生成记录");
    // 4 + 10 + 2 finished records.
    ASSERT_TRUE(WaitUntil([&] { return CoversShown(*popup, 16); }));
    ScrollToTheEnd(*popup);
    RunEventsFor(std::chrono::milliseconds(200));
    EXPECT_EQ(PagesAsked(), (QList<int>{1, 2, 3}));
}

TEST_F(FissionHistory, AFailedPageIsAskedAgainOnTheNextScroll)
{
    service.Script(kList, {.body = Page(1, 10, 10)});
    service.Script(kList, {.status = 500});
    service.Script(kList, {.body = Page(11, 3, 3)});
    auto popup = Open();
    ASSERT_TRUE(WaitUntil([&] { return popup->tiles().size() == 10; }));

    ScrollToTheEnd(*popup);
    ASSERT_TRUE(WaitUntil([&] { return Note(*popup) == "获取生成记录失败！"; }));
    ScrollToTheEnd(*popup);
    ASSERT_TRUE(WaitUntil([&] { return popup->allLoaded(); }));

    // The failed request does not advance the page number, so page 2 is asked for twice and no
    // records are skipped.
    EXPECT_EQ(PagesAsked(), (QList<int>{1, 2, 2}));
    EXPECT_EQ(popup->tiles().size(), 13);
    EXPECT_EQ(Note(*popup), "没有更多生成记录");
}

// One way the first list request can end, with the note it must leave. The name becomes part of
// the test's name, so it must be unique and made of letters, digits or underscores.
struct FirstAnswer {
    const char* name;
    test::Fault fault;
    bool pageBody;
    QString note;
};

class FissionHistoryFirstAnswer : public FissionHistory, public testing::WithParamInterface<FirstAnswer> {};

TEST_P(FissionHistoryFirstAnswer, EndsTheLoadingWithItsText)
{
    Fault fault = GetParam().fault;
    // The body is built here because Page needs the fixture's service, which does not exist when
    // the parameter values are made. Nine unfinished records make a short last page with nothing
    // to show.
    if (GetParam().pageBody)
        fault.body = Page(1, 9, 0);
    service.Script(kList, fault);
    auto popup = Open();

    ASSERT_TRUE(WaitUntil([&] { return !Note(*popup).isEmpty(); }));
    EXPECT_EQ(Note(*popup), GetParam().note);
    EXPECT_FALSE(Loading(*popup));
    EXPECT_TRUE(popup->tiles().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Roads, FissionHistoryFirstAnswer,
                         testing::Values(FirstAnswer{"Empty", {}, false, "还没有生成记录"},
                                         FirstAnswer{"NoneFinished", {}, true, "还没有生成记录"},
                                         FirstAnswer{"Refused", {.code = 500}, false, "获取生成记录失败！"},
                                         FirstAnswer{"ExpiredLogin", {.code = 40301}, false, "获取生成记录失败！"},
                                         FirstAnswer{"ServiceDown", {.status = 502}, false, "获取生成记录失败！"}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

class FissionHistoryInEnglish : public FissionHistory {
protected:
    FissionHistoryInEnglish() : FissionHistory(Language::English) {}
};

} // namespace

TEST_F(FissionHistoryInEnglish, AFailedFirstPageSaysSoInWholeWordsWithinThePopup)
{
    service.Script(kList, {.status = 500});
    auto popup = Open();
    ASSERT_TRUE(WaitUntil([&] { return !Note(*popup).isEmpty(); }));
    RunEventsFor(std::chrono::milliseconds(100));
    const auto* note = popup->findChild<QLabel*>("norecordLabel");
    EXPECT_EQ(note->text(), "The earlier generations could not be loaded!");
    // Whole within what the list shows of it: the list does not scroll sideways.
    const QWidget* shown = popup->findChild<QScrollArea*>()->viewport();
    // The label's text area in viewport coordinates; mapTo needs the viewport to be an ancestor of
    // the label.
    const QRect place(note->mapTo(shown, note->contentsRect().topLeft()), note->contentsRect().size());
    EXPECT_TRUE(shown->rect().contains(place)) << place.width() << " of " << shown->width();
    // A wrapped label is cut off when it is too low for its width, a single line when it is
    // narrower than its text.
    const bool whole = note->wordWrap()
                           ? note->height() >= note->heightForWidth(note->width())
                           : note->contentsRect().width() >= note->fontMetrics().horizontalAdvance(note->text());
    EXPECT_TRUE(whole);
}

TEST_F(FissionHistory, ACachedCoverShowsAtOnceAndAFailedOneSaysWhy)
{
    service.Script(kList, {.body = Page(1, 2, 2)});
    {
        auto first = Open();
        ASSERT_TRUE(WaitUntil([&] { return CoversShown(*first, 2); }));
    }
    // Taken after the first popup is gone, so any later rise would come from the second one.
    const auto coversAsked = service.Requests("/covers/1.png").size();
    service.Script(kList, {.body = Page(1, 3, 3)});
    // Must follow Page, which has just served a good cover 3, and come before the popup opens and
    // asks for it.
    service.Script("/covers/3.png", {.status = 404});

    auto second = Open();
    ASSERT_TRUE(WaitUntil([&] { return second->tiles().size() == 3 && second->tiles().last()->isFailed(); }));

    EXPECT_EQ(NumberOf(QImage(second->tiles().at(0)->localPath())), 1);
    EXPECT_EQ(NumberOf(QImage(second->tiles().at(1)->localPath())), 2);
    EXPECT_EQ(service.Requests("/covers/1.png").size(), coversAsked);
    EXPECT_FALSE(second->tiles().last()->statusText().isEmpty());
}

TEST_F(FissionHistory, TheResultsPageOpensOneHistoryAlongItsRightEdge)
{
    GenResultTabWidget page(&owner);
    page.setGeometry(0, 0, 1100, 700);
    page.show();
    auto* history = page.findChild<QPushButton*>("pushButton_record");
    auto* panel = page.findChild<QWidget*>("mPanelRecord");

    history->click();
    FissionRecordPopup* popup = page.recordPopup();
    ASSERT_NE(popup, nullptr);
    history->click();
    EXPECT_EQ(page.recordPopup(), popup);
    EXPECT_EQ(page.findChildren<FissionRecordPopup*>().size(), 1);
    ASSERT_TRUE(WaitUntil([&] { return !Note(*popup).isEmpty(); }));
    EXPECT_EQ(Note(*popup), "还没有生成记录");
    EXPECT_EQ(popup->geometry().right(), panel->geometry().right());
    EXPECT_EQ(popup->geometry().top(), panel->geometry().top());

    page.resize(1300, 760);
    // At its first width of 1100 the page cannot put the panel's edge past 1200, so this holds
    // only once the new layout is in place.
    ASSERT_TRUE(WaitUntil([&] { return panel->geometry().right() > 1200; }));
    EXPECT_EQ(popup->geometry().right(), panel->geometry().right());
    EXPECT_EQ(popup->height(), panel->height());

    popup->findChild<QPushButton*>("recordClose")->click();
    ASSERT_TRUE(WaitUntil([&] { return page.recordPopup() == nullptr; }));
    history->click();
    EXPECT_NE(page.recordPopup(), nullptr);
}

TEST_F(FissionHistory, APageThatGoesWhileTheLoginIsOnShowTakesItsHistoryWithIt)
{
    U7VideoApp::GetU7VideoApp()->Logout();
    // On the heap because the login callback deletes it; the QPointer turns null at that moment,
    // which the wait below relies on.
    QPointer<GenResultTabWidget> page = new GenResultTabWidget(&owner);
    page->setGeometry(0, 0, 1100, 700);
    page->show();
    int offered = 0;
    Features::Account().login = [&](QWidget* parent, const QString&) {
        ++offered;
        auto* dialog = new QDialog(parent);
        // The user closes the page, and with it the history, before answering the login.
        QTimer::singleShot(0, dialog, [dialog, &page] {
            delete page;
            dialog->reject();
        });
        return dialog;
    };
    page->findChild<QPushButton*>("pushButton_record")->click();
    ASSERT_TRUE(WaitUntil([&] { return offered == 1 && !page; }));
    // Gives a continuation after the rejected login time to open a popup or ask for the list,
    // which the checks below rule out.
    RunEventsFor(std::chrono::milliseconds(200));
    EXPECT_TRUE(owner.findChildren<FissionRecordPopup*>().isEmpty());
    EXPECT_TRUE(service.Requests(kList).isEmpty());
}
