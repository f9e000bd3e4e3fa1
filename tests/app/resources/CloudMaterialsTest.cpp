/*
 * Opens the stock video, music, sticker and template tabs of a panel and checks what they ask the
 * service for, what they show, and what lands on the timeline. The usual path is categories, then
 * the list of the first category, then covers, then the file itself once the add icon is clicked.
 * Tests steer it by scripting faults per request path, in the order in which the requests will
 * arrive. Progress is read from the spinner, the tiles, the placeholder text and the service's
 * request log, nearly always through WaitUntil because replies need running events.
 */
#include "Panel.h"

#include "DownloadBounds.h"

#include "kit/Spinner.h"
#include "resources/CloudMaterialPage.h"
#include "session/U7TemplateScene.h"

#include "support/CloudService.h"
#include "support/Media.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QLabel>
#include <QUrl>

using namespace test;
using namespace std::chrono_literals;

namespace {

constexpr char kCategoriesPath[] = "/material/getMaterialClassifyList";
constexpr char kListPath[] = "/material/getMaterialList";
// As the loopback service has them: thirty materials in each category.
constexpr int kMaterialsPerCategory = 30;

struct StockCase {
    const char* name;
    PageType category;
    PageSubType tab;
    /// What the category list is asked for.
    const char* kind;
    QStringList categories;
    // Ids run on across the kinds: Videos has two categories from 1, so Music starts at 3 and
    // Stickers at 4.
    int firstCategoryId;
    ResourceType type;
};

const StockCase kStock[] = {
    {"Videos", PageType::Media, PageSubType::Stock_Media, "Video", {"风景", "城市"}, 1, ResourceType::Video},
    {"Music", PageType::Audio, PageSubType::Stock_Audio, "Voice", {"轻音乐"}, 3, ResourceType::Audio},
    {"Stickers", PageType::Decal, PageSubType::Stock_Decal, "Sticker", {"表情"}, 4, ResourceType::Decal},
};

QStringList Captions(QWidget* page, const char* name)
{
    QStringList captions;
    for (const QPushButton* button : page->findChildren<QPushButton*>(name))
        captions << button->text();
    return captions;
}

// Reads the label's text whether or not it is visible, so it also works for a page behind another
// tab.
QString Placeholder(QWidget* page)
{
    return page->findChild<ItemGrid*>()->findChild<QLabel*>()->text();
}

// isVisible() is also false when the page itself is hidden, so this only tells something about the
// tab in front.
bool Waits(QWidget* page)
{
    return page->findChild<Spinner*>()->isVisible();
}

class StockMaterials : public testing::TestWithParam<StockCase> {};

} // namespace

TEST_P(StockMaterials, AreAskedForWhenTheTabOpensAndComeAPageAtATimeAndGoOnTheTimeline)
{
    const StockCase& stock = GetParam();
    CloudService service;
    Panel panel;
    // That nothing is asked can only be seen after giving the panel time to ask.
    RunEventsFor(300ms);
    EXPECT_TRUE(service.Requests(kCategoriesPath).isEmpty());

    QWidget* page = panel.widget.changeToPage(stock.category, stock.tab);
    ASSERT_TRUE(page);
    // A tile's picture stays null until its cover has come, so this waits for the covers as well
    // as for the list.
    const auto tilesWithCovers = [&](qsizetype count) {
        const QList<ManagerItem*> tiles = Tiles(page);
        return tiles.size() == count &&
               std::ranges::none_of(tiles, [](const ManagerItem* tile) { return tile->picture.isNull(); });
    };
    ASSERT_TRUE(WaitUntil([&] { return tilesWithCovers(CloudMaterialPage::kPageSize); }));
    EXPECT_FALSE(Waits(page));
    ASSERT_EQ(service.Requests(kCategoriesPath).size(), 1);
    EXPECT_EQ(service.Requests(kCategoriesPath)[0].Json(), QJsonObject({{"classifyType", stock.kind}}));
    EXPECT_EQ(Captions(page, "category"), stock.categories);
    ASSERT_EQ(service.Requests(kListPath).size(), 1);
    // Page numbers start at 1, and the first category is chosen without a click.
    EXPECT_EQ(service.Requests(kListPath)[0].Json(), QJsonObject({{"materialClassifyId", stock.firstCategoryId},
                                                                  {"pageNumber", 1},
                                                                  {"pageCount", CloudMaterialPage::kPageSize}}));

    Press(page, "加载更多");
    // The tests need kPageSize to be below 30 but above 15: then the first page is full and the
    // second, being short, completes the category.
    ASSERT_TRUE(WaitUntil([&] { return tilesWithCovers(kMaterialsPerCategory); }));
    QStringList expected;
    for (int number = 1; number <= kMaterialsPerCategory; ++number)
        expected << stock.categories[0] + QString::number(number);
    // For Videos this is 风景1 to 风景30. Comparing the whole list in order shows that the second page
    // is appended without gaps or repeats.
    EXPECT_EQ(Names(page), expected);
    // The second page was short, so there is no third.
    EXPECT_EQ(Button(page, "加载更多"), nullptr);
    EXPECT_EQ(service.Requests(kListPath).size(), 2);

    const U7Material* first = Tiles(page)[0]->GetMaterial();
    EXPECT_EQ(first->GetType(), stock.type);
    EXPECT_EQ(first->GetSubType(), ResourceSubType::Network);
    // The service numbers a material as category times 100 plus its place: 101 for the first
    // video, 301 for the first music, 401 for the first sticker.
    EXPECT_EQ(first->GetResourceId(), stock.firstCategoryId * 100 + 1);
    ClickAddIcon(Tiles(page)[0]);
    // The click has to fetch the file before a clip can be made, so the wait gets a longer limit
    // than the others.
    ASSERT_TRUE(WaitUntil([&] { return panel->GetClips().size() == 1; }, 30s));
    const U7TrackClip* clip = panel->GetClips()[0];
    EXPECT_EQ(clip->GetType(), stock.type);
    EXPECT_TRUE(QFileInfo(clip->GetFilepath()).isFile()) << qPrintable(clip->GetFilepath());
}

// The empty first argument leaves out the prefix. The names become part of the test names, so they
// must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(, StockMaterials, testing::ValuesIn(kStock),
                         [](const auto& info) { return std::string(info.param.name); });

class CategoriesFailing : public testing::TestWithParam<Fault> {};

TEST_P(CategoriesFailing, AreSaidToHaveFailedAtTheServiceAndAskedAgainWhenTheTabIsNextShown)
{
    CloudService service;
    // The fault serves one request, so the second showing of the tab gets a proper answer.
    service.Script(kCategoriesPath, GetParam());
    Panel panel;
    QWidget* page = panel.widget.changeToPage(PageType::Media, PageSubType::Stock_Media);
    ASSERT_TRUE(WaitUntil([&] { return !Waits(page); }));
    EXPECT_EQ(Placeholder(page), "服务出错，请稍后重试");
    EXPECT_TRUE(Tiles(page).isEmpty());
    // Without categories there is no id to ask a list for.
    EXPECT_TRUE(service.Requests(kListPath).isEmpty());

    // Leaving the tab and coming back is what sets off the second request.
    panel.widget.changeToPage(PageType::Media, PageSubType::Local_Media);
    panel.widget.changeToPage(PageType::Media, PageSubType::Stock_Media);
    EXPECT_TRUE(WaitUntil([&] { return Tiles(page).size() == CloudMaterialPage::kPageSize; }));
    EXPECT_EQ(service.Requests(kCategoriesPath).size(), 2);
}

// The first case fails by HTTP status, the second by a body that is not JSON; both must lead to
// the same words.
INSTANTIATE_TEST_SUITE_P(, CategoriesFailing,
                         testing::Values(Fault{.status = 500},
                                         Fault{.body = "<html>Please sign in to the Wi-Fi</html>"}),
                         [](const auto& info) { return info.index == 0 ? "ErrorStatus" : "UnreadableReply"; });

// The stickers' categories are refused while the videos' are still out: the video tab waits for its own answer.
TEST(StockMaterialsFailing, ARefusalOfOneTabsCategoriesLeavesAnotherTabWaitingForItsOwn)
{
    CloudService service;
    // Both tabs ask on the same path, so the scripts are told apart only by order: the first
    // request is held, the second refused.
    service.Script(kCategoriesPath, {.hold = true});
    service.Script(kCategoriesPath, {.code = 50001, .msg = "分类暂不可用"});
    Panel panel;
    QWidget* videos = panel.widget.changeToPage(PageType::Media, PageSubType::Stock_Media);
    // The video request must have arrived before the stickers tab opens, or the two replies would
    // be swapped.
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kCategoriesPath).size() == 1; }));
    QWidget* stickers = panel.widget.changeToPage(PageType::Decal, PageSubType::Stock_Decal);
    ASSERT_TRUE(WaitUntil([&] { return !Waits(stickers); }));
    EXPECT_EQ(Placeholder(stickers), "分类暂不可用");
    // Gives a refusal delivered to the wrong tab time to show up there.
    RunEventsFor(100ms);
    // The video tab is hidden behind the stickers' tab: its spinner is still up within it.
    EXPECT_TRUE(videos->findChild<Spinner*>()->isVisibleTo(videos));
    EXPECT_NE(Placeholder(videos), "分类暂不可用");

    // Lets the held answer go out. The total stays at two requests, so showing the video tab again
    // does not ask anew.
    service.Release(kCategoriesPath);
    panel.widget.changeToPage(PageType::Media, PageSubType::Stock_Media);
    EXPECT_TRUE(WaitUntil([&] { return Tiles(videos).size() == CloudMaterialPage::kPageSize; }));
    EXPECT_EQ(service.Requests(kCategoriesPath).size(), 2);
}

TEST(StockMaterialsFailing, APageThatDoesNotComeIsSaidAndNoTileIsMade)
{
    CloudService service;
    // Only the list fails; the categories are still answered, which sets this apart from
    // CategoriesFailing.
    service.Script(kListPath, {.status = 500});
    Panel panel;
    QWidget* page = panel.widget.changeToPage(PageType::Decal, PageSubType::Stock_Decal);
    // The request count is part of the condition so that a spinner that is down before the list is
    // asked for cannot end the wait.
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kListPath).size() == 1 && !Waits(page); }));
    EXPECT_EQ(Placeholder(page), "没有获取到素材，请检查网络后重试");
    EXPECT_TRUE(Tiles(page).isEmpty());
}

TEST(StockMaterialsFailing, AFurtherPageThatDoesNotComeIsSaidAndCanBeAskedForAgain)
{
    CloudService service;
    Panel panel;
    QWidget* page = panel.widget.changeToPage(PageType::Media, PageSubType::Stock_Media);
    ASSERT_TRUE(WaitUntil([&] { return Tiles(page).size() == CloudMaterialPage::kPageSize && !Waits(page); }));
    auto* failure = page->findChild<QLabel*>("loadMoreFailed");
    EXPECT_FALSE(failure->isVisible());

    // Scripted only after the first page has come, so that the fault falls on the second.
    service.Script(kListPath, {.status = 500});
    Press(page, "加载更多");
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kListPath).size() == 2 && !Waits(page); }));
    ASSERT_TRUE(WaitUntil([&] { return Button(page, "加载更多") != nullptr; }));
    EXPECT_TRUE(failure->isVisible());
    EXPECT_EQ(failure->text(), "没有获取到更多素材，请检查网络后重试");
    // The tiles of the first page stay when the next page fails.
    EXPECT_EQ(Tiles(page).size(), CloudMaterialPage::kPageSize);

    Press(page, "加载更多");
    ASSERT_TRUE(WaitUntil([&] { return Tiles(page).size() == kMaterialsPerCategory; }));
    EXPECT_FALSE(failure->isVisible());
    // The page number moves on only with a page that came: the requests are for pages 1, 2 and 2
    // again.
    EXPECT_EQ(service.Requests(kListPath).last().Json()["pageNumber"].toInt(), 2);
}

TEST(StockMaterialsFailing, APanelClosedWhileAPageDoesNotComeGoesAtOnce)
{
    CloudService service;
    service.Script(kListPath, {.hang = true});
    AppDraft draft;
    // Held by pointer so that the test can destroy the panel at a moment of its choosing; the
    // draft, declared earlier, outlives it.
    auto panel = std::make_unique<SplitManager>();
    panel->show();
    panel->changeToPage(PageType::Media, PageSubType::Stock_Media);
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kListPath).size() == 1; }));
    QElapsedTimer closing;
    closing.start();
    // The destructor runs while the list request is still open, and it must not wait for the
    // reply.
    panel.reset();
    // Well before the request would give up by itself.
    EXPECT_LT(closing.elapsed(), 3000);
}

TEST(StockMaterialsFailing, APageThatIsNeverAnsweredEndsWithTheFailureWhenTheRequestGivesUp)
{
    CloudService service;
    service.Script(kListPath, {.hang = true});
    Panel panel;
    QWidget* page = panel.widget.changeToPage(PageType::Audio, PageSubType::Stock_Audio);
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kListPath).size() == 1; }));
    // Without this check, a spinner that never came up would pass the wait below.
    EXPECT_TRUE(Waits(page));
    ASSERT_TRUE(WaitUntil([&] { return !Waits(page); }, 30s));
    EXPECT_EQ(Placeholder(page), "没有获取到素材，请检查网络后重试");
}

TEST(StockMaterialsFailing, WithNoServiceTheTabSaysSoAtOnce)
{
    // No CloudService is created here, so there is no service address to ask.
    AppDraft draft;
    SplitManager panel;
    panel.show();
    QWidget* page = panel.changeToPage(PageType::Audio, PageSubType::Stock_Audio);
    // The short limit shows that the words do not come from a request timing out.
    EXPECT_TRUE(WaitUntil([&] { return !Waits(page); }, 3s));
    EXPECT_EQ(Placeholder(page), "未配置服务地址");
}

TEST(StockTemplates, ComeWholeForTheirCategoryAndGoOnTheTimelineAsATemplate)
{
    CloudService service;
    Panel panel;
    const QString file = ScratchPath("daily.tpl");
    panel.Add(MakeVideo("video.mp4"));
    U7TemplateScene saving(file);
    // Saving goes in steps, each call returning the state to test next. The check for kFailed
    // leaves the test, since the loop itself ends only on kFinished.
    for (int step = 0; step != U7TemplateScene::kFinished; step = saving.StepSaveTemplate(false))
        ASSERT_NE(step, U7TemplateScene::kFailed);
    // Takes the video off the timeline again, after saving has read it, so that the single clip
    // counted at the end can only be the template.
    panel.Undo();
    const QString address = service.ServeFile("/templates/daily.tpl", file);
    QJsonArray templates;
    // Ids are 501 to 503 and names 日常1 to 日常3; all three share one cover and one template file.
    for (int number = 1; number <= 3; ++number) {
        templates << QJsonObject{{"id", 500 + number},
                                 {"templateName", "日常" + QString::number(number)},
                                 {"coverImage", QJsonObject{{"previewUrl", service.SampleUrl("picture.png")}}},
                                 {"sourceFile", QJsonObject{{"previewUrl", address}}}};
    }
    // Set before the tab opens, because opening it sends the list request.
    service.Answer("/template/getTemplateList",
                   {{"code", 0}, {"msg", "success"}, {"data", QJsonObject{{"templateList", templates}}}});

    QWidget* page = panel.widget.changeToPage(PageType::Media, PageSubType::Stock_Template);
    ASSERT_TRUE(WaitUntil([&] { return Tiles(page).size() == 3 && !Tiles(page)[2]->picture.isNull(); }));
    // Templates have category and list paths of their own, and the materials' path stays
    // untouched.
    EXPECT_TRUE(service.Requests(kCategoriesPath).isEmpty());
    EXPECT_EQ(service.Requests("/template/getTemplateClassifyList").value(0).Json(),
              QJsonObject({{"classifyType", "Default"}}));
    // The request carries no page number or count: the whole list comes at once, which is why
    // there is no button for more.
    EXPECT_EQ(service.Requests("/template/getTemplateList").value(0).Json(), QJsonObject({{"templateClassifyId", 5}}));
    EXPECT_EQ(Names(page), QStringList({"日常1", "日常2", "日常3"}));
    EXPECT_EQ(Button(page, "加载更多"), nullptr);

    ClickAddIcon(Tiles(page)[0]);
    ASSERT_TRUE(WaitUntil([&] { return panel->GetClips().size() == 1; }, 30s));
    EXPECT_EQ(panel->GetClips()[0]->GetType(), ResourceType::Template);
}

TEST(StockTemplates, AFileThatIsNoTemplateAddsNothingAndIsSaid)
{
    // The stand-in's own template lists name sample videos.
    CloudService service;
    Panel panel;
    QStringList prompts;
    QObject::connect(&U7Cutter::Instance(), &U7Cutter::timelinePrompt, &panel.widget,
                     [&](const QString& prompt) { prompts << prompt; });
    QWidget* page = panel.widget.changeToPage(PageType::Media, PageSubType::Stock_Template);
    ASSERT_TRUE(WaitUntil([&] { return !Tiles(page).isEmpty(); }));
    ClickAddIcon(Tiles(page)[0]);
    // The file is downloaded before it can be found to be no template, hence the long limit.
    ASSERT_TRUE(WaitUntil([&] { return !prompts.isEmpty(); }, 30s));
    EXPECT_EQ(prompts, QStringList{"模板文件加载失败，请检查模板文件是否已损坏"});
    EXPECT_TRUE(panel->GetClips().empty());
}

namespace {

/// How the file of a stock tile fails to come, and the words that its tile then gives.
struct TileFault {
    const char* name;
    Fault fault;
    /// A disk with less room than the downloads leave.
    bool diskAllButFull;
    // The words without the tile's name; the test puts the name in front for the box and above for
    // the tool tip.
    QString reason;
};

// In DiskAllButFull the service answers normally, and the failure comes from the free-space meter
// alone.
const TileFault kTileFaults[] = {
    {"ServerError", {.status = 500}, false, "下载错误: 服务器出错，请稍后重试（HTTP 500）"},
    {"CutBody", {.cut = true}, false, "下载错误: 连接在文件传完之前断开"},
    {"DiskAllButFull", {}, true, "下载错误: 磁盘空间不足：下载会使剩余空间少于 256 MB，下载已停止"},
};

class StockTileFailing : public testing::TestWithParam<TileFault> {
protected:
    // The meter is set for the whole process, so it is put back here even when a failed ASSERT
    // leaves the test early.
    ~StockTileFailing() override { FreeSpace::SetMeter({}); }
};

} // namespace

// The tile's picture has room for its state alone: the user, who asked for the file, reads why in a box that names it,
// and the tile's tool tip, under its name, says it again.
TEST_P(StockTileFailing, ShowsItsFailedStateWithTheReason)
{
    CloudService service;
    Panel panel;
    QWidget* page = panel.widget.changeToPage(PageType::Media, PageSubType::Stock_Media);
    ASSERT_TRUE(WaitUntil([&] { return Tiles(page).size() == CloudMaterialPage::kPageSize; }));
    ManagerItem* tile = Tiles(page)[0];
    const QString name = tile->GetText();
    // Copied because the parameter is const. With kAlways the fault meets every request for the
    // file until Release, so asking again does not get past it.
    Fault fault = GetParam().fault;
    fault.times = Fault::kAlways;
    // Faults are scripted by path, while the material holds a full URL.
    service.Script(QUrl(tile->GetMaterial()->GetOriginalFilePath()).path(), fault);
    // Half of the reserve is below the limit whatever its size; with the 256 MB named in the
    // message, the meter reports 128 MB.
    if (GetParam().diskAllButFull)
        FreeSpace::SetMeter([](const QString&) { return FreeSpace::Reserve() / 2; });

    ClickAddIcon(tile);
    const QString told = "<nobr>" + name + "</nobr><br>" + GetParam().reason;
    ASSERT_TRUE(WaitUntil([&] { return tile->toolTip() == told; }, 30s)) << qPrintable(tile->toolTip());
    EXPECT_TRUE(panel->GetClips().empty());
    // The whole list is compared, so the box must appear exactly once.
    EXPECT_EQ(panel.prompts.texts, QStringList{name + "：" + GetParam().reason});

    // A later try that succeeds shows the tile as it was.
    service.Release();
    // Either the script or the meter may have caused the failure, so both are cleared before the
    // second try.
    FreeSpace::SetMeter({});
    ClickAddIcon(tile);
    ASSERT_TRUE(WaitUntil([&] { return panel->GetClips().size() == 1; }, 30s));
    EXPECT_EQ(tile->toolTip(), "<nobr>" + name + "</nobr>");
    // Still the one box from the failure: success adds none.
    EXPECT_EQ(panel.prompts.texts.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(, StockTileFailing, testing::ValuesIn(kTileFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// The file of a stock tile comes after the user has moved the play head: the clip goes where the play head stood when
// "+" was pressed, not where it stands when the file comes.
TEST(StockTileLate, GoesWhereThePlayHeadStoodAtThePress)
{
    CloudService service;
    Panel panel;
    // Ninety frames leave room for both play head positions, 15 and 60.
    ASSERT_TRUE(panel.Add(MakeVideo("film.mp4", {.frames = 90})));
    QWidget* page = panel.widget.changeToPage(PageType::Audio, PageSubType::Stock_Audio);
    ASSERT_TRUE(WaitUntil([&] { return !Tiles(page).isEmpty(); }));
    ManagerItem* tile = Tiles(page)[0];
    // The delay keeps the file away until after the second Preview call.
    service.Script(QUrl(tile->GetMaterial()->GetOriginalFilePath()).path(), {.delayMs = 1500});

    panel->Preview(Frame(15));
    ClickAddIcon(tile);
    panel->Preview(Frame(60));
    ASSERT_TRUE(WaitUntil([&] { return panel->GetClips().size() == 2; }, 30s));
    // Kept in a local so that find_if and end() below work on the same container.
    const auto clips = panel->GetClips();
    // Found by type, so the test does not depend on the order of the clips.
    const auto sound =
        std::ranges::find_if(clips, [](const U7TrackClip* clip) { return clip->GetType() == ResourceType::Audio; });
    ASSERT_NE(sound, clips.end());
    // 15 is the position at the press; 60 would mean that it was read when the file came.
    EXPECT_EQ((*sound)->GetTrackPos().getFrameNo(), 15);
}
