/*
 * Takes the suite tab through its whole path: photos, product and style analysis, a written plan
 * with tickable cards, one group task for the ticked pictures, then download and deletion. The
 * Suites fixture holds the service, the session and the tab, and its helpers stand for the user's
 * steps, which build on each other: a photo before an analysis, a style before Start, a shown plan
 * before GenerateFromPlan. The service's request log shows what was asked, and session.prompts
 * supplies the dialog answers and collects the messages. The plan parser and the text cleaning are
 * tested directly at the end, without the widget.
 */
#include "ai/image/agent/ImageResultItem.h"
#include "ai/image/agent/ImageSuiteWidget.h"
#include "ai/image/agent/ImageUploadArea.h"
#include "ai/image/agent/RecordPopup2.h"
#include "ai/image/agent/SuiteGenerateWidget.h"
#include "ai/image/agent/SuiteResultWidget.h"
#include "shell/controls/ClickableWidget.h"
#include "shell/controls/DarkComboBox.h"
#include "shell/controls/LoadingWidget.h"
#include "shell/controls/ProcessButtonWidget.h"
#include "shell/controls/U7TextEdit.h"

#include "support/AppSession.h"
#include "support/CloudService.h"
#include "support/Media.h"
#include "support/Sandbox.h"
#include "support/Wait.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace test;

namespace {

constexpr char kAnnounce[] = "/file/requestUploadDemoPost";
constexpr char kFacts[] = "/aiPrompt/goodsImageExtract";
constexpr char kStyles[] = "/aiPrompt/styleRecommend";
constexpr char kPlan[] = "/v1/json_completion";
constexpr char kSubmit[] = "/imageAgent/submitGroupTask";
constexpr char kPoll[] = "/imageAgent/getTaskInfo";
constexpr char kDeleteGroup[] = "/imageAgent/deleteGroupTask";

// This character draws nothing, so a prompt without it looks the same on screen and still compares
// unequal.
const QString kNonJoiner = QString(QChar(0x200C));

// The frame of a successful answer: code 0 with the payload under data. Failures are scripted with
// a Fault instead.
QJsonObject Envelope(const QJsonObject& data)
{
    return {{"code", 0}, {"msg", "ok"}, {"data", data}};
}

QJsonObject Styles(const QList<std::pair<QString, QString>>& styles)
{
    QJsonArray items;
    for (const auto& [title, description] : styles)
        items.append(QJsonObject{{"title", title}, {"desc", description}});
    return Envelope({{"items", items}});
}

/// A reply of the text service: the plan's JSON in prose.
QByteArray PlanReply(const QJsonObject& result)
{
    // The object sits in a fenced block with a sentence before and after it, so the plan can only
    // be read by finding the JSON inside the text.
    return "方案如下：\n```json\n" + QJsonDocument(QJsonObject{{"result", result}}).toJson() + "```\n谢谢";
}

// Maps a finished tile to the fixed word "picture" and any other to its status text, so one list
// comparison covers the state and the order of the whole suite.
QStringList TileTexts(const SuiteResultItem* item)
{
    QStringList texts;
    for (const ImageResultImage* tile : item->tiles())
        texts.append(tile->localPath().isEmpty() ? tile->statusText() : "picture");
    return texts;
}

class Suites : public testing::Test {
protected:
    // The session takes the language in the initializer list, and tab is declared after it, so the
    // widget is built when the language is already chosen.
    explicit Suites(Language language = Language::Chinese) : session(language) {}

    void SetUp() override
    {
        session.LogIn(service.SignIn());
        tab.resize(1500, 950);
        tab.show();
    }

    SuiteSettingWidget* Settings() { return tab.settings(); }
    U7TextEdit* Product() { return tab.findChild<U7TextEdit*>("suiteProduct"); }
    void Press(const char* name) { tab.findChild<QPushButton*>(name)->click(); }
    void Pick(const QStringList& photos)
    {
        // The dialog's answer has to be queued before the click. All photos form a single answer.
        session.prompts.files = {photos};
        QTest::mouseClick(Settings()->findChild<QPushButton*>("pushButton_select_file"), Qt::LeftButton);
    }
    void Choose(const char* combo, const QString& text) { tab.findChild<DarkComboBox*>(combo)->setCurrentText(text); }
    QString CardTitle(int index)
    {
        // The title is the first label inside the card, so this depends on the order in which the
        // card creates its labels.
        return tab.findChild<ClickableWidget*>(QString("suiteStyle_%1").arg(index))->findChildren<QLabel*>()[0]->text();
    }
    void Start() { Settings()->findChild<ProcessButtonWidget*>()->MainButton()->click(); }
    /// Photos, an analysed style and a product text, ready to start.
    void Prepare(const QStringList& photos, const QString& product)
    {
        // The photo comes first because the analysis refuses to run without one.
        Pick(photos);
        service.Answer(kStyles,
                       Styles({{"简约", "白色背景"}, {"自然", "户外光线"}, {"复古", "暖色调"}, {"科技", "冷色光"}}));
        Press("suiteAnalyseStyle");
        // A failed ASSERT leaves only this helper and not the test that called it, which is why
        // callers wrap Prepare in ASSERT_NO_FATAL_FAILURE. After a successful analysis the first
        // card is the chosen one, so a test that clicks no card uses 简约.
        ASSERT_TRUE(WaitUntil([&] { return !Settings()->styleAnalysisRunning(); }));
        Product()->setPlainText(product);
    }
    // Null until a Start has been accepted.
    SuiteGenerateWidget* Plan() { return tab.results()->planCard(); }
    // The card exists as soon as the plan is asked for, while its content stays hidden until the
    // answer is read. Waiting for Plan() alone would therefore be too early to tick cards.
    bool PlanShown() { return Plan() && Plan()->findChild<QWidget*>("suitePlanContent")->isVisible(); }
    // Sets every box and not only the listed ones, so the result does not depend on which boxes
    // were ticked before. Indices follow the order of the cards.
    void Tick(const QList<int>& cards)
    {
        const QList<QCheckBox*> boxes = Plan()->findChildren<QCheckBox*>();
        for (int index = 0; index < boxes.size(); ++index)
            boxes[index]->setChecked(cards.contains(index));
    }
    void GenerateFromPlan(const char* ratio)
    {
        Plan()->findChild<DarkComboBox*>("suitePlanRatio")->setCurrentText(ratio);
        // Keeps this press more than half a second away from the Start before it, because presses
        // that follow each other faster are ignored.
        QTest::qWait(510);
        Plan()->findChild<ProcessButtonWidget*>()->MainButton()->click();
    }
    // Null when there is no suite at that index, so waiting conditions check it first.
    SuiteResultItem* Item(int index = 0) { return tab.results()->items().value(index); }

    CloudService service;
    Sandbox sandbox;
    AppSession session;
    ImageSuiteWidget tab;
};

// Follows one suite from the photos to its deletion. Jobs end only when the test says so, which
// makes the queued and the running state observable.
TEST_F(Suites, ASuiteUploadsThePhotosInOrderThenSubmitsOneGroupWithOnePromptPerTickedPicture)
{
    service.SetPollsPerJob(0);
    const QStringList photos = {MakePicture("front.png", {64, 48}, 1), MakePicture("side.png", {48, 64}, 2)};
    ASSERT_NO_FATAL_FAILURE(Prepare(photos, "保温杯"));
    // Two photos chosen out of the five that fit.
    EXPECT_EQ(tab.findChild<QLabel*>("suiteImageCount")->text(), "2/5");
    Choose("suiteMarket", "EU 欧洲");
    Choose("suiteLanguage", "不需要文案");
    // Index 2 is the third card, 复古. The plan prompt below carries its description, 暖色调, and not
    // its title.
    tab.findChild<ClickableWidget*>("suiteStyle_2")->clicked();
    Start();

    // The plan: asked with the exact prompt, read from the prose around its JSON.
    ASSERT_TRUE(WaitUntil([&] { return PlanShown(); }));
    const QString planPrompt = service.Requests(kPlan).value(0).Json()["prompt"].toString();
    // The invisible non-joiners between the phrases are part of the text that is sent, so they are
    // spelled out here to keep them visible to whoever edits the string.
    const QString tiktok = "品牌主图" + kNonJoiner + "背景" + kNonJoiner + "必须为" + kNonJoiner +
                           "纯白色，商品应占据画面 " + kNonJoiner + "60%以上" + kNonJoiner + "，且完整展示正面视图。";
    // Compared as a whole, so any change of wording in the prompt shows up here. The product text
    // and the style's description are spliced in as they are.
    EXPECT_EQ(planPrompt, "现有商品信息如下:保温杯现在需要生成7张宣传该商品的广告套图。图片的风格为暖色调。"
                          "请为我设计每张图的主题和思路。7张套图中需要包含: "
                          "品牌主图，细节图，场景图、对比效果图、展示图、创意图和收尾图等。" +
                              tiktok +
                              "用json格式返回结果文档，json包含元素名为images的数组，数组下有7个元素，每个元素包含两个"
                              "子元素：图片标题（title）、图片描述（description）。json元素名请使用括号内的英文。"
                              "返回结果只包含json文档，不要包含其他内容。请确保json元素名称格式的正确。");
    EXPECT_EQ(Plan()->findChild<DarkComboBox*>("suitePlanRatio")->currentText(), "1:1");

    Tick({0, 2, 5});
    GenerateFromPlan("21:9");
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kSubmit).size() == 1; }));
    // The log covers the whole test, so two announcements mean one upload per photo, even though a
    // style analysis of the same photos ran earlier.
    const QList<LoggedRequest> uploads = service.Requests(kAnnounce);
    ASSERT_EQ(uploads.size(), 2);
    EXPECT_EQ(uploads[0].Json()["fileName"].toString(), "front.png");
    EXPECT_EQ(uploads[1].Json()["fileName"].toString(), "side.png");
    const LoggedRequest submit = service.Requests(kSubmit)[0];
    EXPECT_TRUE(submit.headers.value("x-u7-custom-id").startsWith("SuiteResult_"));
    EXPECT_EQ(submit.Json()["groupType"].toString(), "ProductImageSet");
    const QJsonArray tasks = submit.Json()["tasks"].toArray();
    ASSERT_EQ(tasks.size(), 3);
    // The ticked indices 0, 2 and 5 count through the seven kinds named in the plan prompt: 品牌主图
    // is 0, 场景图 is 2 and 创意图 is 5. The tasks keep that order.
    const QStringList kinds = {"品牌主图", "场景图", "创意图"};
    for (int index = 0; index < 3; ++index) {
        EXPECT_EQ(tasks[index]["prompt"].toString(),
                  "现有商品信息如下:保温杯现在需要生成一张宣传该商品的广告图，该图的描述如下：保温杯的" + kinds[index] +
                      "该商品广告图针对EU 欧洲市场，图片中的文案请使用不需要文案语言。");
        // The ratio chosen in the plan, 21:9, decides the size: 1568 / 672 = 2.333 = 21 / 9.
        EXPECT_EQ(tasks[index]["width"].toInt(), 1568);
        EXPECT_EQ(tasks[index]["height"].toInt(), 672);
        const QJsonArray ids = tasks[index]["inputImageIds"].toArray();
        ASSERT_EQ(ids.size(), 2);
        EXPECT_EQ(service.Uploaded(ids[0].toInt()).size(), QFileInfo(photos[0]).size());
        EXPECT_EQ(service.Uploaded(ids[1].toInt()).size(), QFileInfo(photos[1]).size());
    }

    SuiteResultItem* item = Item();
    ASSERT_TRUE(item);
    ASSERT_TRUE(WaitUntil([&] { return TileTexts(item) == QStringList(3, "排队中"); }));
    ASSERT_TRUE(WaitUntil([&] { return TileTexts(item) == QStringList(3, "生成中 50%"); }));
    // Nothing can be downloaded while no tile has a picture.
    EXPECT_FALSE(item->findChild<QPushButton*>("suiteDownloadAll")->isEnabled());
    service.EndJobs("Complete");
    ASSERT_TRUE(WaitUntil([&] { return TileTexts(item) == QStringList(3, "picture"); }));
    for (const ImageResultImage* tile : item->tiles()) {
        EXPECT_TRUE(QFileInfo(tile->localPath()).absolutePath().endsWith("/PictureAgent"));
        EXPECT_TRUE(QFileInfo::exists(tile->localPath()));
    }

    // One-click download copies every picture and leaves one of the same name alone.
    auto* download = item->findChild<QPushButton*>("suiteDownloadAll");
    ASSERT_TRUE(download->isEnabled());
    const QString folder = ScratchPath("chosen");
    QDir().mkpath(folder);
    // Puts a file with the name of the second picture into the folder beforehand, so the download
    // meets a name that is already taken.
    const QString kept = QDir(folder).filePath(QFileInfo(item->tiles()[1]->localPath()).fileName());
    QFile existing(kept);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("mine");
    existing.close();
    // The answer to the folder question, queued before the click. The copies are checked right
    // after it, so copying has to finish within the click.
    session.prompts.files = {{folder}};
    download->click();
    for (const ImageResultImage* tile : item->tiles())
        EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(QFileInfo(tile->localPath()).fileName())));
    QFile again(kept);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    // The existence check above also passes for the old file, so only its content shows that it
    // was not overwritten.
    EXPECT_EQ(again.readAll(), "mine");

    // The dustbin deletes the group in the cloud and the item in the column.
    const QString group = item->groupCode();
    item->findChild<QPushButton*>("suiteResultDelete")->click();
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kDeleteGroup).size() == 1; }));
    EXPECT_EQ(service.Requests(kDeleteGroup)[0].Json()["groupCode"].toString(), group);
    ASSERT_TRUE(WaitUntil([&] { return tab.results()->items().isEmpty(); }));
}

// The same fixture with an English session, for texts that differ between what the user sees and
// what is sent.
class SuitesInEnglish : public Suites {
protected:
    SuitesInEnglish() : Suites(Language::English) {}

    // Collects the labels at any depth, hidden ones included, so a match shows that the text is
    // there and not that it can be seen.
    QStringList LabelTexts(const QWidget* widget)
    {
        QStringList texts;
        for (const QLabel* label : widget->findChildren<QLabel*>())
            texts.append(label->text());
        return texts;
    }
};

TEST_F(SuitesInEnglish, TheChoicesReadInEnglishWhileThePromptsStillNameThemInChinese)
{
    const auto* market = tab.findChild<DarkComboBox*>("suiteMarket");
    const auto* language = tab.findChild<DarkComboBox*>("suiteLanguage");
    EXPECT_EQ(market->itemText(1), "EU Europe");
    EXPECT_EQ(language->itemText(2), "Thai");
    EXPECT_EQ(tab.findChild<DarkComboBox*>("suitePlatform")->itemText(4), "AliExpress");

    ASSERT_NO_FATAL_FAILURE(Prepare({MakePicture("front.png", {64, 48}, 1)}, "保温杯"));
    // The entry is chosen by its displayed English text, while the prompt checked below names the
    // same entry as EU 欧洲.
    Choose("suiteMarket", "EU Europe");
    Choose("suiteLanguage", "Thai");
    tab.findChild<ClickableWidget*>("suiteStyle_2")->clicked();
    Start();
    ASSERT_TRUE(WaitUntil([&] { return PlanShown(); }));
    EXPECT_TRUE(LabelTexts(Plan()).contains("EU Europe"));
    EXPECT_TRUE(LabelTexts(Plan()).contains("Thai"));

    Tick({0});
    GenerateFromPlan("1:1");
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kSubmit).size() == 1; }));
    const QJsonArray tasks = service.Requests(kSubmit)[0].Json()["tasks"].toArray();
    ASSERT_EQ(tasks.size(), 1);
    // Only the end of the prompt is compared, since that is where the market and the language are
    // named.
    EXPECT_TRUE(tasks[0]["prompt"].toString().endsWith("该商品广告图针对EU 欧洲市场，图片中的文案请使用泰语语言。"))
        << tasks[0]["prompt"].toString().toStdString();
    ASSERT_TRUE(Item());
    EXPECT_TRUE(LabelTexts(Item()).contains("EU Europe"));
}

/// Whether every part of `card` on show lies within the width of the column that shows it.
bool FitsItsColumn(const QWidget* card, const QScrollArea* column)
{
    const QWidget* viewport = column->viewport();
    for (const QWidget* part : card->findChildren<QWidget*>()) {
        // A hidden part takes no room on screen, and its geometry may be out of date.
        if (!part->isVisible())
            continue;
        // Moves the part's corner into the viewport's coordinates, which requires the card to lie
        // inside this column's viewport.
        const QRect place(part->mapTo(viewport, QPoint()), part->size());
        // QRect::right() is left + width - 1, so in a viewport 500 wide a part from 0 with width
        // 500 ends at 499 and fits, while one with width 501 ends at 500 and does not. Height is
        // not checked, as the column scrolls.
        if (place.left() < 0 || place.right() >= viewport->width())
            return false;
    }
    return true;
}

TEST_F(SuitesInEnglish, ThePlanAndTheSuiteFitTheResultColumnOfTheStartWindow)
{
    // Shrinks the tab before anything is generated, so the plan and the suite are laid out in the
    // narrow column from the start.
    tab.resize(1020, 650);
    const auto* column = tab.results()->findChild<QScrollArea*>();
    ASSERT_NO_FATAL_FAILURE(Prepare({MakePicture("front.png", {64, 48}, 1)}, "A steel cup that keeps tea hot"));
    Start();
    ASSERT_TRUE(WaitUntil([&] { return PlanShown(); }));
    // Waited for and not checked at once, because layouts settle only after further events have
    // run.
    EXPECT_TRUE(WaitUntil([&] { return FitsItsColumn(Plan(), column); }));

    Tick({0, 1});
    GenerateFromPlan("1:1");
    ASSERT_TRUE(WaitUntil([&] { return Item() != nullptr; }));
    EXPECT_TRUE(WaitUntil([&] { return FitsItsColumn(Item(), column); }));
}

// One refused picture must neither stop its neighbours nor keep the finished ones from being
// downloaded.
TEST_F(Suites, AnErrorTaskFailsItsOwnTileWhileTheOthersFinishAndTheDownloadOpens)
{
    service.SetPollsPerJob(0);
    ASSERT_NO_FATAL_FAILURE(Prepare({MakePicture("cup.png", {40, 30}, 3)}, "水杯"));
    Start();
    ASSERT_TRUE(WaitUntil([&] { return PlanShown(); }));
    Tick({0, 1, 2});
    GenerateFromPlan("1:1");
    ASSERT_TRUE(WaitUntil([&] { return Item() && TileTexts(Item()) == QStringList(3, "排队中"); }));
    // The new suite is at the top of the view, under the plan.
    EXPECT_GT(Item()->y(), Plan()->y());
    // A scroll value equal to the item's y puts its upper edge at the top of the view.
    EXPECT_EQ(tab.results()->scrollArea()->verticalScrollBar()->value(), Item()->y());
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kPoll).size() >= 3; }));
    QList<int> taskIds;
    for (const LoggedRequest& poll : service.Requests(kPoll))
        taskIds.append(poll.Json()["id"].toInt());
    // Sorting makes the pick independent of the order of arrival: one poll each for 7, 9 and 8
    // gives 8 at index 1, the task of the middle tile.
    std::sort(taskIds.begin(), taskIds.end());
    service.Answer(
        kPoll,
        Envelope({{"imageAgent",
                   QJsonObject{{"id", taskIds[1]}, {"taskStatus", "Error"}, {"taskStatusText", "内容不合规"}}}}));
    ASSERT_TRUE(WaitUntil([&] { return TileTexts(Item())[1] == "内容不合规"; }));
    EXPECT_TRUE(Item()->tiles()[1]->isFailed());
    service.EndJobs("Complete");
    ASSERT_TRUE(WaitUntil([&] { return TileTexts(Item()) == QStringList({"picture", "内容不合规", "picture"}); }));
    // One failed tile does not block the download, as the other two have pictures.
    EXPECT_TRUE(Item()->findChild<QPushButton*>("suiteDownloadAll")->isEnabled());
}

// One reason for a suite to fail after its plan has been written.
struct FailureCase {
    const char* name;
    // A function and not a Fault, because the cases act on different addresses and one of them
    // expires the logins instead.
    std::function<void(CloudService&)> fault;
    /// How each tile's text begins.
    QString tileText;
};

class SuiteFailures : public Suites, public testing::WithParamInterface<FailureCase> {};

TEST_P(SuiteFailures, EndEveryTileInItsFailureLookAndKeepThePlanAndSettings)
{
    ASSERT_NO_FATAL_FAILURE(Prepare({MakePicture("cup.png", {40, 30}, 3)}, "水杯"));
    Start();
    ASSERT_TRUE(WaitUntil([&] { return PlanShown(); }));
    Tick({0, 1});
    // Applied only now, so that the style analysis and the plan still succeed and the fault meets
    // the upload or the submit.
    GetParam().fault(service);
    GenerateFromPlan("1:1");
    // all_of is true for an empty list, so this wait proves that no tile is without a failure, not
    // how many tiles there are.
    ASSERT_TRUE(WaitUntil(
        [&] { return Item() && std::ranges::all_of(Item()->tiles(), [](auto* tile) { return tile->isFailed(); }); }));
    // Compared by its beginning, so a case can leave the rest of the text open: ServerError fixes
    // only the words up to the colon.
    for (const QString& text : TileTexts(Item()))
        EXPECT_TRUE(text.startsWith(GetParam().tileText)) << text.toStdString();
    EXPECT_FALSE(Item()->findChild<QPushButton*>("suiteDownloadAll")->isEnabled());
    // All four faults strike before a task exists, so there is nothing to poll for.
    EXPECT_TRUE(service.Requests(kPoll).isEmpty());
    EXPECT_EQ(Product()->toPlainText(), "水杯");
    EXPECT_EQ(Settings()->findChild<ImageUploadArea*>()->getImageCount(), 1);
    EXPECT_TRUE(PlanShown());
}

// The names become part of the test names, where GoogleTest accepts only letters, digits and
// underscores and wants each to be unique.
INSTANTIATE_TEST_SUITE_P(
    Roads, SuiteFailures,
    testing::Values(
        FailureCase{"RefusedUpload", [](CloudService& s) { s.Script(kAnnounce, {.status = 500}); }, "文件上传失败"},
        FailureCase{"RefusedSubmit", [](CloudService& s) { s.Script(kSubmit, {.code = 50001, .msg = "服务繁忙"}); },
                    "提交任务失败:服务繁忙"},
        FailureCase{"ServerError", [](CloudService& s) { s.Script(kSubmit, {.status = 500}); }, "提交任务失败:"},
        FailureCase{"ExpiredLogin", [](CloudService& s) { s.ExpireLogins(); }, "请先登录"}),
    [](const auto& info) { return std::string(info.param.name); });

// Only one plan request runs at a time. A new Start during the wait replaces the wanted product,
// and the next request goes out once the old answer is in.
TEST_F(Suites, ASecondSuiteWhileThePlanIsWrittenDropsTheStaleAnswerAndAsksForTheNewOne)
{
    ASSERT_NO_FATAL_FAILURE(Prepare({MakePicture("cup.png", {40, 30}, 3)}, "水杯"));
    // Keeps the first answer back until Release, so the second Start is sure to fall into the
    // waiting time.
    service.Script(kPlan, {.hold = true});
    Start();
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kPlan).size() == 1; }));
    Product()->setPlainText("雨伞");
    QTest::qWait(510);
    Start();
    // Gives a second request time to show up, because a count taken at once would prove nothing.
    RunEventsFor(std::chrono::milliseconds(200));
    EXPECT_EQ(service.Requests(kPlan).size(), 1);
    // The header changes to the new product immediately, ahead of its plan.
    EXPECT_EQ(Plan()->findChild<QLabel*>("suitePlanHeader")->text(), "雨伞");
    service.Release(kPlan);
    ASSERT_TRUE(WaitUntil([&] { return PlanShown(); }));
    ASSERT_EQ(service.Requests(kPlan).size(), 2);
    EXPECT_TRUE(service.Requests(kPlan)[1].Json()["prompt"].toString().startsWith("现有商品信息如下:雨伞"));
    // The second label holds the card's text. It starts with the new product, so it comes from the
    // second answer and not from the stale one.
    const QString firstCard = Plan()->findChild<QWidget*>("suitePlanCard_0")->findChildren<QLabel*>()[1]->text();
    EXPECT_TRUE(firstCard.startsWith("雨伞")) << firstCard.toStdString();
}

TEST_F(Suites, AFailedPlanSaysSoAndTheNextSuiteAsksAgain)
{
    ASSERT_NO_FATAL_FAILURE(Prepare({MakePicture("cup.png", {40, 30}, 3)}, "水杯"));
    service.Script(kPlan, {.status = 500});
    Start();
    // Looks the label up anew on each call and gives null while there is no plan card, so it can
    // be used inside a wait.
    const auto failure = [&] { return Plan() ? Plan()->findChild<QLabel*>("suitePlanFailure") : nullptr; };
    ASSERT_TRUE(WaitUntil([&] { return failure() && failure()->isVisible(); }));
    EXPECT_FALSE(Plan()->isWriting());
    QTest::qWait(510);
    Start();
    ASSERT_TRUE(WaitUntil([&] { return PlanShown(); }));
    EXPECT_FALSE(failure()->isVisible());
}

TEST_F(Suites, TheProductAnalysisFillsCleanedLinesAndAFailurePutsTheTypedTextBack)
{
    Pick({MakePicture("cup.png", {40, 30}, 3)});
    // Holds stray spaces and equal signs on purpose: " 杯子== " has to become 杯子, and "a=b==" has to
    // keep its inner sign and become a=b.
    service.Answer(kFacts, Envelope({{"items", QJsonArray{QJsonObject{{"goodsName", " 杯子== "},
                                                                      {"corePoint", "a=b=="},
                                                                      {"targetUser", "学生"},
                                                                      {"targetScene", "教室"},
                                                                      {"sizeParam", "10cm"}}}}}));
    Press("suiteAnalyseProduct");
    ASSERT_TRUE(WaitUntil([&] { return !Settings()->productAnalysisRunning(); }));
    EXPECT_EQ(Product()->toPlainText(),
              "产品名: 杯子\n核心卖点: a=b\n适用人群: 学生\n期望场景: 教室\n尺寸参数: 10cm\n");

    Product()->setPlainText("我写的卖点");
    service.Script(kFacts, {.status = 500});
    Press("suiteAnalyseProduct");
    // The field is emptied as soon as the analysis starts, so the typed text has to be kept
    // elsewhere until the outcome is known.
    EXPECT_TRUE(Product()->toPlainText().isEmpty());
    ASSERT_TRUE(WaitUntil([&] { return !Settings()->productAnalysisRunning(); }));
    EXPECT_EQ(Product()->toPlainText(), "我写的卖点");
    // Exactly one message in the whole test, so the successful analysis before showed none.
    EXPECT_EQ(session.prompts.texts, QStringList{"商品图片分析失败，请稍后重试"});
}

// A refused login has to end the running state of both analyses, or their buttons would wait
// forever.
TEST_F(Suites, AnExpiredLoginEndsBothAnalysesSoTheyCanBeAskedAgain)
{
    Pick({MakePicture("cup.png", {40, 30}, 3)});
    Product()->setPlainText("旧的");
    service.ExpireLogins();
    Press("suiteAnalyseBoth");
    ASSERT_TRUE(
        WaitUntil([&] { return !Settings()->productAnalysisRunning() && !Settings()->styleAnalysisRunning(); }));
    EXPECT_EQ(Product()->toPlainText(), "旧的");
    EXPECT_EQ(CardTitle(0), "生成失败");

    // Nothing is left busy: the next press asks again.
    Press("suiteReanalyse");
    // One request from the first press and one from this one, so the second press was not
    // swallowed.
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kStyles).size() == 2; }));
    ASSERT_TRUE(WaitUntil([&] { return !Settings()->styleAnalysisRunning(); }));
}

TEST_F(Suites, ShortStyleAnswersFillTheRestWithFailedCardsThatCountAsNoStyle)
{
    Pick({MakePicture("cup.png", {40, 30}, 3)});
    // Five styles for four cards: the fourth card shows b, and c is dropped. The title 简约== loses
    // its equal signs.
    service.Answer(kStyles, Styles({{"简约==", "白色背景"}, {"自然", "户外光线"}, {"a", "1"}, {"b", "2"}, {"c", "3"}}));
    Press("suiteAnalyseStyle");
    ASSERT_TRUE(WaitUntil([&] { return !Settings()->styleAnalysisRunning(); }));
    EXPECT_EQ(QStringList({CardTitle(0), CardTitle(3)}), QStringList({"简约", "b"}));
    EXPECT_EQ(Settings()->selectedStyle(), 0);

    // The stand-in proposes two styles: the other two cards read as failed.
    Press("suiteReanalyse");
    ASSERT_TRUE(WaitUntil([&] { return !Settings()->styleAnalysisRunning(); }));
    EXPECT_EQ(QStringList({CardTitle(1), CardTitle(2), CardTitle(3)}), QStringList({"自然", "生成失败", "生成失败"}));
    Product()->setPlainText("   ");
    // Chooses a failed card, which can be clicked but holds no style that Start would accept.
    tab.findChild<ClickableWidget*>("suiteStyle_3")->clicked();
    Start();
    // The only complaint is about the style, so the product text of three spaces was let through.
    EXPECT_EQ(session.prompts.texts, QStringList{"请先生成商品风格"});
    EXPECT_FALSE(Plan());

    // A product text of spaces passes; the chosen card's style goes into the plan.
    tab.findChild<ClickableWidget*>("suiteStyle_1")->clicked();
    // Follows directly on the refused Start and must still count.
    Start();
    ASSERT_TRUE(WaitUntil([&] { return Plan(); }));
    // The plan's setting takes both the title and the description of the chosen card.
    EXPECT_EQ(Plan()->setting().style, QList<QString>({"自然", "户外光线"}));
}

TEST_F(Suites, AFailedStyleAnalysisLeavesNoCardDrawnChosen)
{
    Pick({MakePicture("cup.png", {40, 30}, 3)});
    service.Script(kStyles, {.status = 500});
    Press("suiteAnalyseStyle");
    ASSERT_TRUE(WaitUntil([&] { return !Settings()->styleAnalysisRunning(); }));
    ASSERT_EQ(CardTitle(0), "生成失败");
    // -1 stands for no chosen card, in contrast to the 0 that follows a successful analysis.
    EXPECT_EQ(Settings()->selectedStyle(), -1);
    // Every card wears the same frame: none is drawn as the chosen one.
    const auto frame = [&](int index) {
        auto* card = tab.findChild<ClickableWidget*>(QString("suiteStyle_%1").arg(index));
        // Samples the middle of the card's top edge, a point on the frame away from the corners,
        // so a highlighted frame would give another colour.
        return card->grab().toImage().pixel(card->width() / 2, 0);
    };
    for (int index = 1; index < 4; ++index)
        EXPECT_EQ(frame(0), frame(index)) << index;
    Product()->setPlainText("一只杯子");
    Start();
    EXPECT_EQ(session.prompts.texts, QStringList{"请先生成商品风格"});
}

TEST_F(Suites, EveryActionWantsAPhotoFirst)
{
    Press("suiteAnalyseBoth");
    Start();
    // Three messages from two presses: the double analysis complains once for the product and once
    // for the style, and Start adds the third.
    EXPECT_EQ(session.prompts.texts, QStringList(3, "请先上传商品图"));
    EXPECT_TRUE(service.Requests(kFacts).isEmpty());
    EXPECT_TRUE(service.Requests(kStyles).isEmpty());
}

TEST_F(Suites, TheHistoryOpensOnceAndItsPreviewsOfferNoGenerateButton)
{
    tab.findChild<QPushButton*>("pushButton_record")->click();
    RecordPopup2* popup = tab.records()->popup();
    ASSERT_TRUE(popup);
    EXPECT_TRUE(popup->m_hideGenerateBtn);
    tab.findChild<QPushButton*>("pushButton_record")->click();
    // The second press has to reuse the open popup. One list request in the log, checked next,
    // confirms it.
    EXPECT_EQ(tab.findChildren<RecordPopup2*>().size(), 1);
    ASSERT_TRUE(WaitUntil([&] { return service.Requests("/imageAgent/getGroupTaskList").size() == 1; }));
    EXPECT_EQ(service.Requests("/imageAgent/getGroupTaskList")[0].Json()["groupType"].toString(), "ProductImageSet");
}

// One reply of the text service with the titles and descriptions expected from it.
struct PlanCase {
    const char* name;
    QByteArray reply;
    QStringList titles;
    QStringList descriptions;
};

class PlanDocuments : public testing::TestWithParam<PlanCase> {};

// The parser reports success for every one of these replies, even for one without an object, so a
// caller learns of an unusable plan only from the empty entries.
TEST_P(PlanDocuments, AreReadIntoSevenEntries)
{
    QList<QString> titles;
    QList<QString> descriptions;
    EXPECT_TRUE(ParseDocumentStr(QString::fromUtf8(GetParam().reply), titles, descriptions));
    EXPECT_EQ(titles, GetParam().titles);
    EXPECT_EQ(descriptions, GetParam().descriptions);
}

// Appends empty strings up to count and never shortens, so a list that is already long enough
// comes back unchanged.
QStringList Padded(QStringList texts, int count = 7)
{
    while (texts.size() < count)
        texts.append(QString());
    return texts;
}

// Seven is the least number of titles and not a limit, as nine images stay nine. A title that is a
// number reads as empty while its description is kept. With separate lists the lengths may differ:
// three titles and four empty ones make 7, one description and four empty ones make 5. An empty
// description list leaves the title out as well, and a reply without a brace gives seven empty
// entries.
INSTANTIATE_TEST_SUITE_P(
    Replies, PlanDocuments,
    testing::Values(
        PlanCase{"WrappedInProse",
                 PlanReply({{"images", QJsonArray{QJsonObject{{"title", "主图"}, {"description", "白底"}},
                                                  QJsonObject{{"title", 3}, {"description", "细节"}}}}}),
                 Padded({"主图", ""}), Padded({"白底", "细节"})},
        PlanCase{
            "NineImagesAllKept",
            PlanReply({{"images",
                        [] {
                            QJsonArray images;
                            for (int index = 0; index < 9; ++index)
                                images.append(QJsonObject{{"title", QString::number(index)}, {"description", "d"}});
                            return images;
                        }()}}),
            {"0", "1", "2", "3", "4", "5", "6", "7", "8"},
            QStringList(9, "d")},
        PlanCase{"TwoLists", PlanReply({{"图片标题", QJsonArray{"甲", "乙", "丙"}}, {"图片描述", QJsonArray{"一"}}}),
                 Padded({"甲", "乙", "丙"}), Padded({"一"}, 5)},
        PlanCase{"TwoListsWithoutDescriptions", PlanReply({{"图片标题", QJsonArray{"甲"}}, {"图片描述", QJsonArray{}}}),
                 Padded({}), Padded({})},
        PlanCase{"NoBrace", "[1, 2, 3]", Padded({}), Padded({})},
        PlanCase{"ArrayHoldingTheObject", R"([{"result": {"images": [{"title": "甲", "description": "一"}]}}])",
                 Padded({"甲"}), Padded({"一"})}),
    [](const auto& info) { return std::string(info.param.name); });

// Trimming has to come first: in "x= " the space would otherwise hide the equal sign from the
// removal. Signs inside the text stay, so "a=b==" ends as "a=b", and a text of nothing but signs
// becomes empty.
TEST(SuiteSettings, RemoveLastEqualTrimsThenDropsEveryTrailingEqualSign)
{
    EXPECT_EQ(SuiteSettingWidget::RemoveLastEqual("  a=b==  "), "a=b");
    EXPECT_EQ(SuiteSettingWidget::RemoveLastEqual("=="), "");
    EXPECT_EQ(SuiteSettingWidget::RemoveLastEqual("x= "), "x");
}

} // namespace
