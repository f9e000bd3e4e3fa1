/*
 * Drives the tool pages, the stock search, the list of generated results and the reference
 * material panel through their own widgets, and checks the tiles, the timeline and the requests
 * that come of it. A test builds its service first, then the session or panel that talks to it, so
 * that the service is destroyed last. It then acts by a press, a drag or a direct call and waits
 * with WaitUntil, because the work ends later on the event loop. Faults are scripted before the
 * action that meets them. Where something must not happen, events run for a fixed time before the
 * check.
 */
#include "Panel.h"

#include "clips/VisualClip.h"
#include "resources/DragPayload.h"
#include "resources/ManagerAiItem.h"
#include "resources/MaterialSearchResultWidget.h"
#include "resources/MediaFiles.h"
#include "resources/RefMaterialPanel.h"
#include "resources/VideoToolPage.h"
#include "resources/ai/GenerationResultWidget.h"
#include "resources/dialogs/MaterialSearchDialog.h"
#include "resources/dialogs/MediaLinkDialog.h"
#include "shell/U7VideoApp.h"

#include "support/AppInput.h"
#include "support/CloudService.h"
#include "support/Media.h"
#include "support/Sandbox.h"
#include "support/Wait.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QMimeData>
#include <QProcess>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace test;

namespace {

// Scripting a fault and counting the requests both go by this path, so the two have to agree on
// it.
constexpr char kSearchPath[] = "/search/searchMaterial";

// Runs one tool and returns its tile once it has left Generating, whether it ended Ready or
// Failed; the callers check which. The first tile is taken as the newest, which matters to a
// caller that runs the tool several times in one panel. The checks are EXPECT because ASSERT
// cannot be used in a function that returns a value.
ManagerAiItem* RunTool(Panel& panel, PageSubType tool, const QString& video, const QString& choice)
{
    auto* page = qobject_cast<VideoToolPage*>(panel.widget.changeToPage(PageType::Toolbox, tool));
    page->QuickStart(video);
    // This picks the first combo box of the page. A box that is not editable keeps its old choice
    // when no entry has this text, so the words must match an entry exactly.
    page->findChild<QComboBox*>()->setCurrentText(choice);
    Press(page, "开始");
    // There is no wait here: the tile has to exist as soon as the press returns, since first()
    // must not be called on an empty list.
    auto* item = qobject_cast<ManagerAiItem*>(Tiles(page).first());
    EXPECT_TRUE(item->isVisible());
    EXPECT_TRUE(WaitUntil([&] { return item->state() != ItemState::Generating; }));
    return item;
}

// Opens steps of the result list to the tests and replaces its polling and its loading of pages
// with recorders, so that both can be checked without any answer coming back.
class Results : public GenerationResultWidget {
public:
    using GenerationResultWidget::AddNewItems;
    using GenerationResultWidget::ItemFinished;
    using GenerationResultWidget::RemoveUIItem;

    // The id goes to the tile as well as to the list, so that Names() can read the order back.
    void Arrive(const QString& id) { AddUIItem(id, new ManagerItem(nullptr, {}, id, {}, false)); }

    QList<QStringList> polls;
    QList<int> pagesAsked;

private:
    // Records the ids and answers nothing, so for the list each poll stays without a reply.
    void onUpdate(const QList<QString>& ids) override { polls << ids; }
    // True for page 1 alone. The list moves on after a true and stays after a false, so three
    // requests ask for pages 1, 2 and 2.
    bool LoadHistoryPage() override
    {
        pagesAsked << pageIndex();
        return pageIndex() == 1;
    }
};

} // namespace

TEST(Toolbox, EveryFormatGivesAResultThatGoesOnTheTimeline)
{
    Panel panel;
    const QString video = MakeVideo("video.mp4", {.frames = 15, .sound = "sine=440"});
    for (const QString format : {"mp4", "flv", "avi", "gif"}) {
        ManagerAiItem* item = RunTool(panel, PageSubType::Tool_VideoTranscode, video, format);
        ASSERT_EQ(item->state(), ItemState::Ready) << qPrintable(format);
        // The result keeps the base name and takes the suffix of the format: "gif" gives
        // "video.gif", and "mp4" gives the same name as the source.
        EXPECT_EQ(item->GetText(), "video." + format);
        // The picture may come after the state has turned Ready, so it has its own wait.
        EXPECT_TRUE(WaitUntil([&] { return !item->picture.isNull(); }));
        ClickAddIcon(item);
    }
    // Four formats and one click each make four clips, the gif among them.
    EXPECT_EQ(panel->GetClips().size(), 4);
}

TEST(Toolbox, DeletingAResultRemovesItsFileAndAFailedOneCannotBeUsed)
{
    Panel panel;
    const QString video = MakeVideo("video.mp4", {.frames = 15});
    ManagerAiItem* item = RunTool(panel, PageSubType::Tool_VideoCompress, video, "体积优先");
    // The path is copied now because the tile is not to be used once it has been deleted.
    const QString result = item->GetFilePath();
    EXPECT_FALSE(Probe(result).isEmpty());
    // The result is put on the timeline first, so that the delete has a clip and a library entry
    // to take away as well as a file.
    ClickAddIcon(item);
    // The answer to the question has to be arranged before the signal that raises it, as the
    // checks follow straight after the signal.
    WhenShown<QDialog>([](QDialog* dialog) { Press(dialog, "删除"); });
    Q_EMIT item->actionTriggered(ManagerItem::Delete, item);
    EXPECT_FALSE(QFile::exists(result));
    // Only the result goes; the video it was made from stays on the disk.
    EXPECT_TRUE(QFile::exists(video));
    EXPECT_TRUE(panel->GetClips().empty());
    EXPECT_TRUE(Tiles(panel.Media()).isEmpty());

    // The suffix is that of a video but the five bytes are not one, so the run gets as far as a
    // tile and then ends as Failed.
    item = RunTool(panel, PageSubType::Tool_VideoCompress, WriteFile(ScratchPath("bad.mp4"), "noise"), "均衡");
    EXPECT_EQ(item->state(), ItemState::Failed);
    EXPECT_FALSE(item->CanAddToTimeline());
}

TEST(Toolbox, AResultOnTheTimelineJoinsTheLibrarySoThatItCanBeRelinked)
{
    Panel panel;
    ManagerAiItem* item = RunTool(panel, PageSubType::Tool_VideoCompress, MakeVideo("video.mp4"), "均衡");
    const QString result = item->GetFilePath();
    ClickAddIcon(item);
    // One entry exactly: adding the result to the timeline also put it into the library, under its
    // file name.
    ASSERT_EQ(Names(panel.Media()), QStringList{QFileInfo(result).fileName()});

    QString moved;
    // The file is moved as part of the reopening, so the draft that comes back refers to a path
    // where nothing lies.
    Reopen([&] { moved = MoveAway(result); });
    // Looks the clip up at each call, so no pointer is held across the relinking.
    const auto clip = [&] { return dynamic_cast<VisualClip*>(panel->GetClip(0, 0)); };
    ASSERT_TRUE(clip()->IsMaterialLost());
    // The outer list holds one entry for each time files are asked for, the inner one the files
    // chosen that time.
    panel.prompts.files = {{moved}};
    // Arranged before the dialog is opened, so that somebody is there to press its button.
    WhenShown<MediaLinkDialog>([](MediaLinkDialog* dialog) { Press(dialog, "链接媒体"); });
    ShowMediaLinkDialog(&panel.widget, result);
    EXPECT_EQ(clip()->GetFilepath(), moved);
    EXPECT_FALSE(clip()->IsMaterialLost());
    // The clip and the library tile each keep their own idea of being lost, and one relink has to
    // clear both.
    EXPECT_FALSE(Tiles(panel.Media())[0]->IsLost());
}

TEST(StockSearch, TypingSearchesOnceAndACardCarriesItsFileOnceDownloaded)
{
    CloudService service;
    Panel panel;
    for (const char* typed : {"风", "风景", " 风景1 "})
        MaterialSearchDialog::showDialog(&panel.widget, "素材搜索", typed);
    // The three calls share one dialog, found here among the children of the window.
    auto* dialog = panel.widget.findChild<MaterialSearchDialog*>();
    QWidget* results = dialog->getMaterialSearchResultWidget();
    // The size is tested first, so that the first tile is not read from an empty list. These are
    // as many tiles as "风景1" gives without the blanks around it, so the blanks make no difference.
    ASSERT_TRUE(WaitUntil([&] { return Tiles(results).size() == 11 && !Tiles(results)[0]->picture.isNull(); }));
    // The three texts followed one another too quickly for a search each, and one request went out
    // for them.
    EXPECT_EQ(service.Requests(kSearchPath).size(), 1);

    ManagerItem* card = Tiles(results)[0];
    // The caller owns the drag data, hence the unique_ptr.
    std::unique_ptr<QMimeData> data(card->MakeDragData());
    EXPECT_FALSE(DragPayload::Resolve(data.get()).value().ready);
    // The same data is asked again rather than made again: a drag begun before the download ends
    // becomes ready on its own.
    ASSERT_TRUE(WaitUntil([&] { return DragPayload::Resolve(data.get()).value().ready; }));
    data.reset(card->MakeDragData());
    // value(0) gives an empty address when the data has none, so a missing file fails the check
    // instead of reading past the end.
    EXPECT_FALSE(Probe(data->urls().value(0).toLocalFile()).isEmpty());

    // The second card has not been dragged, so its clip may come only after a download, hence the
    // wait.
    ClickAddIcon(Tiles(results)[1]);
    EXPECT_TRUE(WaitUntil([&] { return panel->GetClips().size() == 1; }));
    MaterialSearchDialog::hideDialog();
    // Hiding takes time because the dialog fades out, so it is not yet hidden when hideDialog
    // returns.
    EXPECT_TRUE(WaitUntil([&] { return dialog->isHidden(); }));
}

TEST(StockSearch, FadesInAtTheCornerOfItsWindowWithRoomForTheShadowOfItsPlate)
{
    CloudService service;
    Panel panel;
    panel.widget.move(300, 200);
    // The window system carries out a move later, so the test waits for a real position and works
    // from that, not from the 300, 200 it asked for.
    ASSERT_TRUE(WaitUntil([&] { return panel.widget.geometry().topLeft() != QPoint(); }));
    // With the window at 300, 200 the dialog stands at 294, 232. Its plate lies 16 further in, at
    // 310, 248, which is 10 to the right of the window's left edge and 48 below its top.
    const QPoint corner = panel.widget.geometry().topLeft() + QPoint(-6, 32);
    MaterialSearchDialog::showDialog(&panel.widget, "素材搜索", "风");
    auto* dialog = panel.widget.findChild<MaterialSearchDialog*>();
    EXPECT_TRUE(dialog->isVisible());
    // Read straight after showing, while the fade has hardly begun.
    EXPECT_LT(dialog->windowOpacity(), 0.5);
    ASSERT_TRUE(WaitUntil([&] { return dialog->windowOpacity() == 1.0; }));
    EXPECT_EQ(dialog->pos(), corner);
    EXPECT_GE(dialog->width(), 500);
    const QWidget* plate = dialog->findChild<QWidget*>("contentWidget");
    // The margin of 16 on each side is the room for the shadow: a dialog 500 wide has a plate 468
    // wide.
    EXPECT_EQ(plate->geometry(), dialog->rect().adjusted(16, 16, -16, -16));

    // The margin around the plate does not move the window; the plate does, until the window is shown again.
    DragBetween(dialog, {4, 100}, {60, 200});
    // The drag began at x = 4, inside the margin of 16, so the window stayed.
    EXPECT_EQ(dialog->pos(), corner);
    DragBetween(dialog, {30, 100}, {90, 200});
    // The drag began at x = 30, on the plate, and went from 30, 100 to 90, 200, so the window
    // moved by 60, 100.
    EXPECT_EQ(dialog->pos(), corner + QPoint(60, 100));
    MaterialSearchDialog::hideDialog();
    // The dialog must be fully hidden first, or the next call would not be a new showing that puts
    // it back at its corner.
    ASSERT_TRUE(WaitUntil([&] { return dialog->isHidden(); }));
    MaterialSearchDialog::showDialog(&panel.widget, "素材搜索", "风景");
    EXPECT_EQ(dialog->pos(), corner);
}

/// The opacities of a window as the display has them, in the order they came, from the moment it is made.
class DisplayedOpacity {
public:
    // Watches the property on the X server through xprop, so what is read is what the display was
    // told and not the value Qt keeps. The id is taken once, so the window must keep its native
    // handle while it is watched.
    explicit DisplayedOpacity(const QWidget& window)
    {
        // Output to a pipe is normally held back in blocks; stdbuf -oL has each line sent as it is
        // written.
        m_spy.start("stdbuf", {"-oL", "xprop", "-spy", "-id", QString::number(window.winId()), kProperty});
        // It tells what the window has when it starts watching.
        EXPECT_TRUE(WaitUntil([&] { return m_spy.canReadLine(); }));
    }
    ~DisplayedOpacity()
    {
        // The process watches for good, so it is killed, and then waited for so that QProcess is
        // not destroyed while it still runs.
        m_spy.kill();
        m_spy.waitForFinished();
    }

    /// From 0 to 1.
    std::vector<double> Seen()
    {
        // Reading empties the pipe, so a second call would give only what came after the first.
        std::vector<double> seen;
        for (const QByteArray& line : m_spy.readAll().split('\n')) {
            // A line ending in "= 4294967295" gives 1.0, as the property is a 32-bit number whose
            // largest value means opaque. Lines without " = ", such as the one for a property that
            // is not set, are skipped.
            if (const qsizetype equals = line.indexOf(" = "); line.startsWith(kProperty) && equals > 0)
                seen.push_back(line.mid(equals + 3).toDouble() / 0xffffffff);
        }
        return seen;
    }

private:
    static constexpr char kProperty[] = "_NET_WM_WINDOW_OPACITY";
    QProcess m_spy;
};

TEST(StockSearch, TheDisplayShowsItFadeInAndOut)
{
    CloudService service;
    Panel panel;
    // The dialog is shown and hidden once before the watching begins, so that its native window
    // exists and both fades of the second showing are seen whole.
    MaterialSearchDialog::showDialog(&panel.widget, "素材搜索", "风");
    auto* dialog = panel.widget.findChild<MaterialSearchDialog*>();
    ASSERT_TRUE(WaitUntil([&] { return dialog->windowOpacity() == 1.0; }));
    MaterialSearchDialog::hideDialog();
    ASSERT_TRUE(WaitUntil([&] { return dialog->isHidden(); }));

    DisplayedOpacity display(*dialog);
    MaterialSearchDialog::showDialog(&panel.widget, "素材搜索", "风景");
    ASSERT_TRUE(WaitUntil([&] { return dialog->windowOpacity() == 1.0; }));
    // Leaves time for the last change to reach the display and come back through the pipe.
    RunEventsFor(std::chrono::milliseconds(100));
    MaterialSearchDialog::hideDialog();
    ASSERT_TRUE(WaitUntil([&] { return dialog->isHidden(); }));
    RunEventsFor(std::chrono::milliseconds(100));
    const std::vector<double> seen = display.Seen();
    // The first opaque value parts the two fades. In 0, 0.4, 1, 0.6, 0 the 0.4 belongs to the fade
    // in and the 0.6 to the fade out. Comparing exactly is sound, as the largest value divided by
    // itself is 1.0.
    const auto opaque = std::ranges::find(seen, 1.0);
    ASSERT_NE(opaque, seen.end());
    const auto between = [](double opacity) { return opacity > 0.0 && opacity < 1.0; };
    EXPECT_TRUE(std::any_of(seen.begin(), opaque, between));
    EXPECT_TRUE(std::any_of(opaque, seen.end(), between));
    // back() needs an entry, which the check that an opaque value was found has made sure of.
    EXPECT_EQ(seen.back(), 0.0);
}

TEST(StockSearch, WithNoServiceItSaysSo)
{
    AppSession session;
    MaterialSearchResultWidget results;
    // No CloudService is made in this test, so the search finds nobody to answer it.
    results.updateQueryContent("风景");
    EXPECT_TRUE(WaitUntil([&] { return results.findChild<QLabel*>()->text() == "搜索失败，请稍后重试"; }));
}

/// Two searches under way at once each show the materials found for their own words.
TEST(StockSearch, TwoSearchesAtOnceEachShowTheirOwnResults)
{
    CloudService service;
    AppSession session;
    MaterialSearchResultWidget found;
    MaterialSearchResultWidget none;
    found.updateQueryContent("风景1");
    none.updateQueryContent("没有这样的素材");
    const auto said = [](const QWidget& results) { return results.findChild<QLabel*>()->text(); };
    // Both requests must have arrived and both labels must have moved on, or one search could
    // still be out when the tiles are counted.
    ASSERT_TRUE(WaitUntil([&] {
        return service.Requests(kSearchPath).size() == 2 && said(found) != "正在搜索…" && said(none) != "正在搜索…";
    }));
    // Tiles delivered to the wrong widget could come late, so they get half a second to show up.
    RunEventsFor(std::chrono::milliseconds(500));
    EXPECT_EQ(Tiles(&found).size(), 11);
    EXPECT_TRUE(Tiles(&none).isEmpty());
    EXPECT_EQ(said(none), "没有找到相关素材");
}

namespace {

/// How the answer to an earlier query ends while a later one is waiting.
struct EarlierAnswer {
    // Becomes the end of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    Fault fault;
};

// Slow, so that the later query is typed while it is out; the later one is as slow, so that there is time to look.
constexpr int kSlowMs = 1500;
// The failure is held back as long as the success, so both come while the later query is waiting.
const EarlierAnswer kEarlierAnswers[] = {
    {"Found", {.delayMs = kSlowMs}},
    {"Failed", {.status = 500, .delayMs = kSlowMs}},
};

} // namespace

class StockSearchOvertaken : public testing::TestWithParam<EarlierAnswer> {};

// Types a second query while the first is out and checks that neither the tiles nor the failure of
// the first show under the words of the second.
TEST_P(StockSearchOvertaken, AnEarlierQuerysAnswerIsNotShownUnderTheLaterOne)
{
    CloudService service;
    // The two scripts are used in order: the first request gets the fault of this case, the second
    // a slow but good answer.
    service.Script(kSearchPath, GetParam().fault);
    service.Script(kSearchPath, {.delayMs = kSlowMs});
    AppSession session;
    MaterialSearchResultWidget results;
    const auto said = [&] { return results.findChild<QLabel*>()->text(); };
    results.updateQueryContent("风景1");
    // The first request must be out before the words change, otherwise the two could merge into
    // one search as quick typing does.
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kSearchPath).size() == 1; }));
    results.updateQueryContent("没有这样的素材");
    // The later search is asked once the earlier one has been answered.
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kSearchPath).size() == 2; }));
    // 300 ms is well within the 1500 ms the second answer takes, so the label must still say that
    // it is searching.
    RunEventsFor(std::chrono::milliseconds(300));
    EXPECT_EQ(said(), "正在搜索…");
    EXPECT_TRUE(Tiles(&results).isEmpty());

    ASSERT_TRUE(WaitUntil([&] { return said() != "正在搜索…"; }));
    EXPECT_EQ(said(), "没有找到相关素材");
    EXPECT_TRUE(Tiles(&results).isEmpty());
    // The words in the box are still those searched: the same words again ask nothing.
    results.updateQueryContent("没有这样的素材");
    // Long enough for a search to go out if the repeated words had started one.
    RunEventsFor(std::chrono::milliseconds(900));
    EXPECT_EQ(service.Requests(kSearchPath).size(), 2);
}

// The cases appear under names that end in /Found and /Failed instead of numbers.
INSTANTIATE_TEST_SUITE_P(StockSearch, StockSearchOvertaken, testing::ValuesIn(kEarlierAnswers),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StockSearch, ClosedWhileTheServiceIsSilentItGoesAtOnceAndHearsNothingMore)
{
    CloudService service;
    // Lasts for all requests, so that a repeated one would be met by silence too and not by an
    // ordinary answer.
    service.Script(kSearchPath, {.hang = true, .times = Fault::kAlways});
    AppSession session;
    auto results = std::make_unique<MaterialSearchResultWidget>();
    results->updateQueryContent("风景");
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kSearchPath).size() == 1; }));

    // Started only once the request is out, so that it measures the closing and not the search
    // before it.
    const Heartbeat heartbeat;
    QElapsedTimer closing;
    closing.start();
    results.reset();
    // The service never answers, so a destructor that waited for the reply would go far past this
    // second.
    EXPECT_LT(closing.elapsed(), 1000);
    // Anything still addressed to the widget that is gone would be delivered here.
    RunEventsFor(std::chrono::milliseconds(300));
    EXPECT_LT(heartbeat.LongestGap(), std::chrono::milliseconds(1000));
    EXPECT_EQ(heartbeat.NestedBeats(), 0);
    EXPECT_EQ(service.Requests(kSearchPath).size(), 1);
}

TEST(GenerationResults, PollingGoesOnAfterAFirstPollThatGotNoAnswer)
{
    AppSession session;
    Results results;
    results.AddNewItems({"b", "a"}, true, false);
    ASSERT_TRUE(WaitUntil([&] { return results.polls.size() == 1; }));
    results.ItemFinished("a");
    ASSERT_TRUE(WaitUntil([&] { return results.polls.size() == 2; }));
    // The ids "b", "a" are polled as "a", "b". The recorder answers nothing, yet once "a" has
    // finished a second poll goes out, with "b" alone.
    EXPECT_EQ(results.polls, (QList<QStringList>{{"a", "b"}, {"b"}}));
}

TEST(GenerationResults, TilesKeepTheirOrderAndTheHistoryNeedsALogin)
{
    CloudService service;
    AppSession session;
    Results results;
    results.show();
    // The list is on show but nobody is logged in, so no page has been asked for.
    EXPECT_TRUE(results.pagesAsked.isEmpty());
    session.LogIn(service.SignIn());
    for (int i = 0; i < 3; ++i)
        Press(&results, "查看更多");
    // Page 1 loads and the list moves on; page 2 reports failure, so the third press asks for it
    // again.
    EXPECT_EQ(results.pagesAsked, (QList{1, 2, 2}));

    results.AddNewItems({"a", "b", "c"}, true, true);
    results.AddNewItems({"new"}, true, false);
    // The tiles come in another order than their ids were announced, and "stray" was not announced
    // at all.
    for (const char* id : {"c", "stray", "a", "new"})
        results.Arrive(id);
    results.RemoveUIItem("a");
    results.Arrive("b");
    // "new" was announced last and stands first; "b" came after "c" and still stands before it, in
    // its announced place. "a" is gone, and "stray", which had no place, goes to the end.
    EXPECT_EQ(Names(&results), (QStringList{"new", "b", "c", "stray"}));

    U7VideoApp::GetU7VideoApp()->Logout();
    EXPECT_TRUE(WaitUntil([&] { return Tiles(&results).isEmpty(); }));
}

namespace {

/// Returns once the panel has looked at the files, off the window's thread, and added or refused them.
void AddFiles(RefMaterialPanel& panel, const QStringList& files)
{
    // Returns before the files have been looked at, so the panel's items may be read only after
    // the wait below.
    panel.addFiles(files);
    EXPECT_TRUE(WaitUntil([&] { return !panel.CheckingFiles(); }));
}

} // namespace

TEST(RefMaterials, EachKindKeepsItsLimit)
{
    AppSession session;
    RefMaterialPanel panel;
    // One picture, no video and two sounds, as the expected names show.
    panel.setLimits(1, -1, 2);
    const QString sound = MakeSound("tone.wav", 1);
    AddFiles(panel, {MakePicture("a.png", {640, 360}), MakePicture("b.png"), MakeVideo("video.mp4"), sound, sound});
    // "b.png" is over the limit for pictures and the video has no room at all. The second sound is
    // the same file again, so it is left out although two sounds are allowed.
    EXPECT_EQ(Names(&panel), (QStringList{"a.png", "tone.wav"}));
    // Several files were refused in the one call, and the user was told once.
    EXPECT_EQ(session.prompts.texts.size(), 1);
    EXPECT_EQ(RefMaterialPanel::thumbnailOf(panel.items()[0]).size(), QSize(640, 360));
    EXPECT_FALSE(RefMaterialPanel::thumbnailOf(panel.items()[1]).isNull());

    Q_EMIT Tiles(&panel)[0]->actionTriggered(ManagerItem::Delete, Tiles(&panel)[0]);
    // One item is left of 1 + 2 places; the -1 for videos takes nothing from the total.
    EXPECT_EQ(panel.findChild<QLabel*>()->text(), "参考素材 1/3");

    // Kinds that the libraries do not take.
    RefMaterialPanel others;
    others.setLimits(1, 1, 1);
    AddFiles(others, {MakePicture("c.webp"), MakeVideo("clip.flv"), MakeSound("voice.aac", 1)});
    EXPECT_EQ(Names(&others), (QStringList{"c.webp", "clip.flv", "voice.aac"}));
    // Still the one message from the first panel: this one took its three files without a word.
    EXPECT_EQ(session.prompts.texts.size(), 1);
}

// The look at a video decodes a frame of it, which a large or slow file makes long: the window goes on answering
// meanwhile, and the files are added in their order, or refused, when the look answers.
TEST(RefMaterials, FilesSlowToLookAtLeaveTheWindowAnsweringAndAreAddedInTheirOrderAfter)
{
    AppSession session;
    RefMaterialPanel panel;
    panel.setLimits(2, 2, 1);
    const QString picture = MakePicture("first.png");
    const QString video = MakeVideo("good.mp4");
    // The suffix is fine but the samples are empty, so only the look at a frame can find that the
    // video is damaged.
    const QString damaged = EmptySamples(MakeVideo("damaged.mp4"));
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    // Runs on the thread that looks at the files and holds it until the test lets go. The
    // predicate covers a release that comes before the wait, and the five seconds keep a failed
    // test from hanging.
    MediaFiles::SetCheckObserver([&](const QString&) {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(5), [&] { return released; });
    });
    // The observer refers to locals of this test, so it must not stay in place for later ones.
    WhenThisTestEnds([] { MediaFiles::SetCheckObserver({}); });
    QElapsedTimer began;
    began.start();
    panel.addFiles({damaged, video});
    // A second call while the first is still held, to see that order is kept across calls too.
    panel.addFiles({picture});
    // The look is held for up to five seconds, so a call that waited for it could not be back
    // within two.
    EXPECT_LT(began.elapsed(), 2000) << "the call waited for the look";
    bool answered = false;
    // A timer of zero fires only if the window's event loop is turning.
    QTimer::singleShot(0, &panel, [&] { answered = true; });
    EXPECT_TRUE(WaitUntil([&] { return answered; }, std::chrono::seconds(2)));
    EXPECT_TRUE(panel.CheckingFiles());
    EXPECT_TRUE(panel.items().isEmpty());
    EXPECT_TRUE(session.prompts.texts.isEmpty());
    {
        // The flag is shared with the checking thread, so it changes under the mutex that thread
        // reads it with.
        const std::scoped_lock lock(mutex);
        released = true;
        changed.notify_all();
    }
    ASSERT_TRUE(WaitUntil([&] { return !panel.CheckingFiles(); }));
    // The damaged file is left out, and the picture from the second call comes after the video
    // from the first.
    EXPECT_EQ(Names(&panel), (QStringList{"good.mp4", "first.png"}));
    EXPECT_EQ(session.prompts.texts.size(), 1);
    EXPECT_FALSE(Tiles(&panel)[0]->picture.isNull());
}

// A panel that goes while its files are looked at waits for the look, and nothing is added to what is gone.
TEST(RefMaterials, APanelClosedWhileItsFilesAreLookedAtEndsWithTheLook)
{
    AppSession session;
    const QString video = MakeVideo("slow.mp4");
    // Atomic because the checking thread sets it while this thread reads it.
    std::atomic<bool> looking = false;
    MediaFiles::SetCheckObserver([&](const QString&) {
        looking = true;
        // The flag is raised before the sleep, which leaves 300 ms for the panel to be destroyed
        // in the middle of a look.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    });
    WhenThisTestEnds([] { MediaFiles::SetCheckObserver({}); });
    auto panel = std::make_unique<RefMaterialPanel>();
    panel->setLimits(1, 1, 1);
    panel->addFiles({video});
    ASSERT_TRUE(WaitUntil([&] { return looking.load(); }));
    panel.reset();
    // Delivers what the look may have queued, so that anything addressed to the destroyed panel
    // would show here.
    QApplication::processEvents();
    EXPECT_TRUE(session.prompts.texts.isEmpty());
}

TEST(RefMaterials, TakeTheirKindFromTheSuffixInAnyCase)
{
    // The suffix is what follows the last dot of the file name: "archive.tar.gz" ends in gz, "wav"
    // has no suffix at all, and the ".mp4" of a folder does not count. Upper and mixed case are
    // accepted, and "m4v" belongs to none of the three kinds.
    const struct {
        const char* name;
        bool audio, image, video;
    } files[] = {
        {"CLIP.MP4", false, false, true},
        {"photo.JPEG", false, true, false},
        {"song.Flac", true, false, false},
        {"movie.m4v", false, false, false},
        {"archive.tar.gz", false, false, false},
        {"wav", false, false, false},
        {"folder.mp4/still.webp", false, true, false},
    };
    for (const auto& file : files) {
        EXPECT_EQ(RefMaterialPanel::isAudioFile(file.name), file.audio) << file.name;
        EXPECT_EQ(RefMaterialPanel::isImageFile(file.name), file.image) << file.name;
        EXPECT_EQ(RefMaterialPanel::isVideoFile(file.name), file.video) << file.name;
    }
}

TEST(RefMaterials, AVideoOfAnotherSuffixIsRefused)
{
    AppSession session;
    RefMaterialPanel panel;
    panel.setLimits(1, 1, 1);
    // The content is ordinary mp4, forced by the format option, so the name alone is the reason
    // for the refusal.
    AddFiles(panel, {MakeVideo("film.m4v", {.options = {"-f", "mp4"}})});
    EXPECT_TRUE(Names(&panel).isEmpty());
    EXPECT_EQ(session.prompts.texts.size(), 1);
}
