/*
 * Drives the picture pages of the resource panel as a user would and checks what reaches the
 * service and what the result list shows. PicturePage fills in the advanced form and submits it.
 * The list then shows placeholder tiles, which take the codes from the service's answer and end as
 * finished or failed. Tables of faults run the same steps for refused, cut, silent and logged-out
 * calls, and also for the prompt helpers and for deleting a picture. Since submitting and
 * generating go on in the background, most checks wait for a state or let events run for a set
 * time before they compare.
 */
#include "Panel.h"

#include "kit/GenerationTaskManager.h"
#include "resources/ManagerAiItem.h"
#include "resources/ai/PageAdvancedT2IWidget.h"
#include "resources/ai/PageT2IWidget.h"
#include "resources/ai/T2IResultWidget.h"
#include "resources/dialogs/AiGenerateInfoDialog.h"
#include "shell/Features.h"
#include "shell/controls/ClickableLabel.h"
#include "shell/controls/DarkComboBox.h"

#include "support/AppCloudPages.h"
#include "support/AppEditor.h"
#include "support/CloudService.h"
#include "support/Media.h"
#include "support/Wait.h"

#include <QButtonGroup>
#include <QFileInfo>
#include <QJsonArray>
#include <QLineEdit>
#include <QListWidget>
#include <QTextEdit>

using namespace test;

namespace {

using Jobs = GenerationTaskManager;

constexpr char kPrompt[] = "猫";

/// The advanced picture page of a resource panel.
class PicturePage {
public:
    // Brings the page up in the given panel and keeps a plain pointer to it, so the panel has to
    // outlive this object.
    explicit PicturePage(SplitManager& panel)
        : page(ShowPage<PageAdvancedT2IWidget>(panel, PageType::AI, PageSubType::AI_Draw))
    {
    }

    // Searches the form by object name and gives null when no widget of that class has the name.
    // Most callers use the result unchecked, so a renamed widget crashes the test instead of
    // failing a comparison.
    template <class Widget>
    Widget* Find(const char* name) const
    {
        return page->content()->findChild<Widget*>(name);
    }

    // The ratio buttons share one object name, so they are told apart by their text. Gives null if
    // no button shows the ratio.
    QPushButton* Ratio(const QString& text) const
    {
        for (auto* button : page->content()->findChildren<QPushButton*>("adv_t2i_ratio_btn")) {
            if (button->text() == text)
                return button;
        }
        return nullptr;
    }

    void ChooseModel(int index) const { Find<DarkComboBox>("adv_t2i_combo")->setCurrentIndex(index); }

    // The count box is recognised by its entries: it is the one that offers exactly "4". If the
    // form gets another box with such an entry, this would set both. A count that is not among the
    // entries leaves the selection as it is.
    void ChooseCount(int count) const
    {
        const auto combos = page->content()->findChildren<DarkComboBox*>();
        for (DarkComboBox* combo : combos) {
            if (combo->findText("4") >= 0)
                combo->setCurrentText(QString::number(count));
        }
    }

    // Style pictures have no name to search for, so their size of 106 by 106 pixels picks them
    // out. The row is the position among the labels found, counted from 0.
    void ChooseStyle(int row) const
    {
        QList<ClickableLabel*> pictures;
        for (auto* label : page->content()->findChildren<ClickableLabel*>()) {
            if (label->size() == QSize(106, 106))
                pictures << label;
        }
        // Guards the index below and notices when a style is added or another label takes the same
        // size. The assertion leaves only this method, so the calling test goes on without a style
        // chosen.
        ASSERT_EQ(pictures.size(), 31);
        QTest::mouseClick(pictures[row], Qt::LeftButton);
    }

    /// Shows the form, types the prompt and presses the button.
    void Submit(const QString& prompt = kPrompt) const
    {
        Press(page, "生成图片");
        Find<QTextEdit>("mTextEdit")->setPlainText(prompt);
        // Past the guard against a double click.
        RunEventsFor(std::chrono::milliseconds(550));
        Press(page->content(), "开始生成");
    }

    // The tiles come in the order that Tiles gives. A tile that is not a ManagerAiItem would
    // appear as null.
    QList<ManagerAiItem*> Results() const
    {
        QList<ManagerAiItem*> items;
        for (ManagerItem* tile : Tiles(page->results()))
            items << qobject_cast<ManagerAiItem*>(tile);
        return items;
    }

    // The number has to match as well, because all_of is true for an empty list. With two tiles
    // expected, one failed tile is not yet enough.
    bool AllIn(ItemState state, qsizetype count) const
    {
        const auto items = Results();
        return items.size() == count &&
               std::ranges::all_of(items, [&](const ManagerAiItem* item) { return item->state() == state; });
    }

    PageAdvancedT2IWidget* page;
};

// Gives an empty object while nothing was submitted, so that a comparison fails with a readable
// message instead of reading past an empty list.
QJsonObject LastSubmission(const CloudService& service)
{
    const auto submits = service.Requests(kAiGenerateSubmit);
    return submits.isEmpty() ? QJsonObject() : submits.last().Json();
}

} // namespace

TEST(TextToImage, AStyledRequestForThreePicturesSendsItsBodyAndEachPictureGoesOnTheTimelineAndIntoAnExport)
{
    CloudService service;
    AppEditor editor;
    editor.LogIn(service.SignIn());
    PicturePage pictures(*editor.window.findChild<SplitManager*>());
    pictures.ChooseStyle(3);
    pictures.ChooseCount(3);
    pictures.Submit();

    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kAiGenerateSubmit).size() == 1; }));
    const QJsonObject params{
        {"ratio", "16:9"}, {"quality", "720p"}, {"style", ""}, {"modelName", "doubao-seedream-5.0"}};
    // The style at row 3 is sent as a sentence joined to the user's text: "猫" becomes
    // "猫。生成图片的风格是国风水墨。". The count of 3 makes one submission for all the pictures, not three.
    EXPECT_EQ(LastSubmission(service), (QJsonObject{{"generateType", "TextToImage"},
                                                    {"userPrompt", "猫。生成图片的风格是国风水墨。"},
                                                    {"generateCount", 3},
                                                    {"params", params}}));
    EXPECT_TRUE(pictures.page->results()->isVisible());

    // The list hears the submission from the task and from the service's answer: one tile per picture all the same.
    ASSERT_TRUE(WaitUntil([&] { return pictures.AllIn(ItemState::Finished, 3); })) << pictures.Results().size();
    // Gives a doubled tile time to appear. Without this pause, the count below could pass just
    // before a fourth tile came in.
    RunEventsFor(std::chrono::milliseconds(300));
    ASSERT_EQ(pictures.Results().size(), 3);
    EXPECT_TRUE(EveryGenerationEnded());
    // The style sentence was added to the request alone; the box still holds just what was typed.
    EXPECT_EQ(pictures.Find<QTextEdit>("mTextEdit")->toPlainText(), kPrompt);
    for (ManagerAiItem* item : pictures.Results()) {
        // A finished state does not yet mean that the cover has been loaded, so each tile is
        // waited for before its add icon is clicked.
        ASSERT_TRUE(WaitUntil([&] { return !item->getCoverImage().isNull(); }));
        ClickAddIcon(item);
    }
    ASSERT_TRUE(WaitUntil([&] { return editor->GetClips().size() == 3; }));
    const QString film = ScratchPath("pictures.mp4");
    editor.Export(film);
    // Only a lower bound: the export must hold a film with a real duration, whatever length a
    // picture gets on the timeline.
    EXPECT_GT(ProbedSeconds(film), 0.5);
}

TEST(TextToImage, TheCodesOfAnAnswerAreSplitAtCommasAndTrimmedOneTilePerCode)
{
    CloudService service;
    service.SetPollsPerJob(0);
    Panel panel;
    panel.LogIn(service.SignIn());
    PicturePage pictures(panel.widget);
    pictures.ChooseCount(4);
    // The codes travel in "msg". From "a, b,,c" come three codes: the blank before "b" is trimmed,
    // and the empty part between the two commas makes no tile.
    service.Answer(kAiGenerateSubmit, {{"code", 0}, {"msg", "a, b,,c"}, {"data", QJsonObject()}});
    pictures.Submit();

    ASSERT_TRUE(WaitUntil([&] {
        const auto items = pictures.Results();
        return std::ranges::count_if(items,
                                     [](const ManagerAiItem* item) { return !item->getGenerateCode().isEmpty(); }) == 3;
    }));
    // Time for a tile made by mistake, such as one for the empty part, to turn up before the codes
    // are counted.
    RunEventsFor(std::chrono::milliseconds(300));
    QStringList codes;
    for (const ManagerAiItem* item : pictures.Results())
        codes << item->getGenerateCode();
    // Four placeholders were shown; the fourth, which got no code, stays queued.
    EXPECT_EQ(codes.size(), 4);
    for (const char* code : {"a", "b", "c"})
        EXPECT_EQ(codes.count(code), 1) << code;
}

TEST(TextToImage, AHiddenWideRatioIsNotSentAndOwnModelSendsNoReferencePictures)
{
    CloudService service;
    Panel panel;
    panel.LogIn(service.SignIn());
    PicturePage pictures(panel.widget);
    const QString first = MakePicture("first.png", {160, 90}, 1);
    const QString second = MakePicture("second.jpg", {90, 160}, 2);
    // This list answers the file choice that the click on mTitleBtn asks for, so it must be in
    // place before the click. The two pictures differ in size and content, so that a swapped order
    // would show in the uploads.
    panel.prompts.files << QStringList{first, second};
    QTest::mouseClick(pictures.Find<QPushButton>("mTitleBtn"), Qt::LeftButton);

    // This model offers 21:9 and the own model does not, so the ratio has to be chosen before the
    // switch to have a selection that becomes hidden.
    pictures.ChooseModel(1);
    QTest::mouseClick(pictures.Ratio("21:9"), Qt::LeftButton);
    pictures.ChooseModel(PageAdvancedT2ISubWidget::kOwnModel);
    EXPECT_FALSE(pictures.Ratio("21:9")->isVisible());
    // The one text is the notice that the switch brings; the counts further down show that it is
    // not repeated.
    EXPECT_EQ(panel.prompts.texts.size(), 1);
    pictures.Submit();
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kAiGenerateSubmit).size() == 1; }));
    QJsonObject params = LastSubmission(service).value("params").toObject();
    // With the chosen 21:9 hidden, the request goes out with 16:9 instead.
    EXPECT_EQ(params.value("ratio"), "16:9");
    EXPECT_EQ(params.value("modelName"), "Veldra");
    EXPECT_FALSE(params.contains("imageResourceIds"));
    // The reference pictures are not even uploaded when the model would not take them.
    EXPECT_TRUE(service.Requests(kUploadAnnounce).isEmpty());

    // The notice is told once; the named model takes the pictures again, in the order of their tiles.
    pictures.ChooseModel(1);
    pictures.ChooseModel(PageAdvancedT2ISubWidget::kOwnModel);
    pictures.ChooseModel(1);
    EXPECT_EQ(panel.prompts.texts.size(), 1);
    QTest::mouseClick(pictures.Ratio("21:9"), Qt::LeftButton);
    pictures.Submit();
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kAiGenerateSubmit).size() == 2; }));
    params = LastSubmission(service).value("params").toObject();
    EXPECT_EQ(params.value("ratio"), "21:9");
    EXPECT_EQ(params.value("modelName"), "qwen-image-2.0-pro");
    const QJsonArray ids = params.value("imageResourceIds").toArray();
    ASSERT_EQ(ids.size(), 2);
    // The ids in the request are followed back to the uploaded bytes, which proves both the
    // content and the order: first.png comes before second.jpg.
    EXPECT_EQ(service.Uploaded(ids[0].toInt()), ReadFile(first));
    EXPECT_EQ(service.Uploaded(ids[1].toInt()), ReadFile(second));
    // The job manager is a single shared instance, so a job still running here could show up in
    // the status of a later test.
    EXPECT_TRUE(WaitUntil([] { return EveryGenerationEnded(); }));
}

namespace {

struct Road {
    const char* name;
    // With a reference picture the upload comes before the submission, so a fault can strike at
    // either step.
    bool withPicture;
    const char* path;
    Fault fault;
    /// The start of the failure text on every placeholder; empty when the login is asked for instead, after which the
    /// logout may have emptied the list.
    const char* text;
};

// The texts are compared as beginnings. The bare "任务提交失败: " accepts any reason after it, while the
// Refused entry also demands the message given by the service. The fault is set on one path only,
// so in the entries that end in "AfterUpload" the upload succeeds and the submission then fails.
const Road kRoads[] = {
    {"ServiceCut", false, kAiGenerateSubmit, {.cut = true}, "任务提交失败: "},
    {"Http500", false, kAiGenerateSubmit, {.status = 500}, "任务提交失败: "},
    {"Refused", false, kAiGenerateSubmit, {.code = 50001, .msg = "余额不足"}, "任务提交失败: 余额不足"},
    {"LoginExpired", false, kAiGenerateSubmit, {.code = 40301}, ""},
    {"LoginUnknownAfterUpload", true, kAiGenerateSubmit, {.code = 40302}, ""},
    {"UploadRefused", true, kUploadAnnounce, {.status = 500}, "文件上传失败"},
    {"NoReply", false, kAiGenerateSubmit, {.hang = true}, "任务提交失败: "},
    {"NoReplyAfterUpload", true, kAiGenerateSubmit, {.hang = true}, "任务提交失败: "},
};

} // namespace

class PictureFailure : public ::testing::TestWithParam<Road> {};

TEST_P(PictureFailure, MarksEveryPlaceholderFailedEndsTheJobAndKeepsThePrompt)
{
    const Road& road = GetParam();
    CloudService service;
    Panel panel;
    panel.LogIn(service.SignIn());
    // Turns down the request to log in and counts how often it was made; the login cases below
    // wait for that count.
    DeclinedLogins logins;
    PicturePage pictures(panel.widget);
    if (road.withPicture) {
        panel.prompts.files << QStringList{MakePicture("first.png")};
        QTest::mouseClick(pictures.Find<QPushButton>("mTitleBtn"), Qt::LeftButton);
    }
    pictures.ChooseCount(2);
    service.Script(road.path, road.fault);
    // The window goes on while the calls wait, up to the client's limit for a service that never answers.
    const Heartbeat heartbeat;
    pictures.Submit();

    if (*road.text) {
        // The cases without a reply last until the client gives up, which needs far more time than
        // the others; hence the 30 seconds.
        ASSERT_TRUE(WaitUntil([&] { return pictures.AllIn(ItemState::Failed, 2); }, std::chrono::seconds(30)));
        EXPECT_EQ(heartbeat.NestedBeats(), 0);
        // Far shorter than the wait for a silent service, so a call that blocked the window would
        // break this bound.
        EXPECT_LT(heartbeat.LongestGap(), std::chrono::milliseconds(500));
        for (const ManagerAiItem* item : pictures.Results())
            EXPECT_TRUE(item->GetText().startsWith(QString::fromUtf8(road.text))) << qPrintable(item->GetText());
    } else {
        ASSERT_TRUE(WaitUntil([&] { return logins.count == 1; }));
        // No number is asked for here: all_of also holds for an empty list, so the check passes
        // whether the logout has cleared the tiles or left them failed.
        EXPECT_TRUE(WaitUntil([&] {
            const auto items = pictures.Results();
            return std::ranges::all_of(items,
                                       [](const ManagerAiItem* item) { return item->state() == ItemState::Failed; });
        }));
    }
    EXPECT_TRUE(WaitUntil([] { return EveryGenerationEnded(); }));
    // The summary must say that no job is running; a job left open by the failure would still be
    // counted here.
    EXPECT_EQ(Jobs::GetInstance()->GetStatusSummary(), "暂无生成中的任务");
    EXPECT_EQ(pictures.Find<QTextEdit>("mTextEdit")->toPlainText(), kPrompt);
    EXPECT_TRUE(panel->GetClips().empty());
}

INSTANTIATE_TEST_SUITE_P(TextToImage, PictureFailure, ::testing::ValuesIn(kRoads),
                         [](const auto& info) { return std::string(info.param.name); });

// Unlike the silent cases of PictureFailure, the service does reply here, but with the answer to
// another submission. The client must not take that answer for its own and has to end the wait by
// its own limit.
TEST(TextToImage, ASubmissionWhoseAnswerNeverComesFailsEveryPlaceholderInTheLimitAndEndsItsJob)
{
    CloudService service;
    Panel panel;
    panel.LogIn(service.SignIn());
    // Stays in scope to the end of the test, so the placeholders can be seen to fail within the
    // normal wait.
    const ShortCloudWaits waits;
    PicturePage pictures(panel.widget);
    pictures.ChooseCount(2);
    service.Script(kAiGenerateSubmit, AnswerForAnotherSubmission());
    pictures.Submit();

    ASSERT_TRUE(WaitUntil([&] { return pictures.AllIn(ItemState::Failed, 2); }));
    for (const ManagerAiItem* item : pictures.Results())
        EXPECT_EQ(item->GetText(), "任务提交失败: 服务无响应，请稍后重试");
    EXPECT_TRUE(WaitUntil([] { return EveryGenerationEnded(); }));
    EXPECT_EQ(Jobs::GetInstance()->GetStatusSummary(), "暂无生成中的任务");
}

TEST(TextToImage, ThePromptGuideWritesEveryChoiceAndLeavesOutEmptyFields)
{
    Panel panel;
    PicturePage pictures(panel.widget);
    Press(pictures.page->content(), "提示词引导");
    Press(pictures.page->content(), "生成提示词");
    // Without a subject the guide only asks for one and writes no prompt.
    EXPECT_EQ(panel.prompts.texts, QStringList{"请输入主体描述"});
    // A single blank passes as a subject and is written as it is, which gives "主体： 。" in the text
    // below. The remaining parts are the first choices of the guide's boxes, untouched by this
    // test.
    pictures.Find<QLineEdit>("adv_t2i_subject")->setText(" ");
    Press(pictures.page->content(), "生成提示词");
    EXPECT_EQ(pictures.Find<QTextEdit>("mTextEdit")->toPlainText(),
              "请根据下列内容生成图片。主体： 。机位：平视。景别：远景/大全景。视角：第一人称主观视角。");
}

TEST(TextToImage, TypingAtListsTheReferencePicturesAndAChoiceInsertsItsMention)
{
    Panel panel;
    PicturePage pictures(panel.widget);
    panel.prompts.files << QStringList{MakePicture("one.png", {60, 40}, 1), MakePicture("two.png", {40, 60}, 2)};
    // The pictures have to be added first, because the popup lists them as 图片1 and 图片2 in the
    // order of their tiles.
    QTest::mouseClick(pictures.Find<QPushButton>("mTitleBtn"), Qt::LeftButton);
    auto* prompt = pictures.Find<QTextEdit>("mTextEdit");
    auto* popup = pictures.page->content()->findChild<QListWidget*>("refMentionPopup");
    ASSERT_TRUE(popup);
    Press(pictures.page, "生成图片");
    prompt->setFocus();
    // Inserted by code, so there is text in front of the mention; the "@" after it is typed as a
    // key, as a user would.
    prompt->insertPlainText("画");
    QTest::keyClicks(prompt, "@");
    ASSERT_TRUE(popup->isVisible());
    ASSERT_EQ(popup->count(), 2);
    EXPECT_EQ(popup->currentItem()->text(), "图片1");
    // What is typed after the "@" filters the list: "2" leaves only 图片2.
    QTest::keyClick(prompt, Qt::Key_2);
    ASSERT_EQ(popup->count(), 1);
    EXPECT_EQ(popup->currentItem()->text(), "图片2");
    // Down on the last entry keeps it.
    QTest::keyClick(prompt, Qt::Key_Down);
    QTest::keyClick(prompt, Qt::Key_Return);
    // The choice replaces the typed "@2" with the full mention and a blank after it, and keeps the
    // text in front. The Return key went to the popup, so no line break was added.
    EXPECT_EQ(prompt->toPlainText(), "画@图片2 ");
    EXPECT_FALSE(popup->isVisible());
    QTest::keyClicks(prompt, "@x");
    ASSERT_TRUE(popup->isVisible());
    // With nothing to match "x", the popup stays open and shows a notice in place of an entry,
    // until a blank ends the mention.
    EXPECT_EQ(popup->item(0)->text(), "无匹配素材");
    QTest::keyClick(prompt, Qt::Key_Space);
    EXPECT_FALSE(popup->isVisible());

    // The own model sends no reference pictures, so there is nothing to mention and "@" is
    // ordinary text.
    pictures.ChooseModel(PageAdvancedT2ISubWidget::kOwnModel);
    QTest::keyClicks(prompt, "@");
    EXPECT_FALSE(popup->isVisible());
}

namespace {

struct HelpRoad {
    const char* name;
    // True presses the button that describes the picture, false the one that translates the
    // prompt.
    bool analysis;
    // With times = 0 no fault is set and the service gives its usual answer.
    Fault fault;
    /// The prompt box afterwards; with "%1" the first picture's file name.
    const char* shown;
};

// Failures do not end alike. A refused description puts its reason into the box in place of the
// prompt, while an expired login and a failed translation leave the prompt as it was.
const HelpRoad kHelpRoads[] = {
    {"Described", true, {.times = 0}, "一张图片：%1"},
    {"DescriptionRefused", true, {.code = 50001, .msg = "不支持"}, "图片解析失败: 不支持"},
    {"DescriptionLoginExpired", true, {.code = 40301}, "窗边睡觉的猫"},
    {"Translated", false, {.times = 0}, "[en] 窗边睡觉的猫"},
    {"TranslationFailed", false, {.status = 500}, "窗边睡觉的猫"},
};

} // namespace

class PromptHelp : public ::testing::TestWithParam<HelpRoad> {};

TEST_P(PromptHelp, EndsWithTheAnswerOrKeepsThePromptAndLeavesTheBoxEditable)
{
    const HelpRoad& road = GetParam();
    CloudService service;
    Panel panel;
    panel.LogIn(service.SignIn());
    const DeclinedLogins logins;
    PicturePage pictures(panel.widget);
    const QString picture = MakePicture("shoe.png");
    panel.prompts.files << QStringList{picture};
    QTest::mouseClick(pictures.Find<QPushButton>("mTitleBtn"), Qt::LeftButton);
    auto* prompt = pictures.Find<QTextEdit>("mTextEdit");
    prompt->setPlainText("窗边睡觉的猫");
    if (road.fault.times > 0)
        service.Script(road.analysis ? "/aiPrompt/imageToPrompt" : "/text/translateList", road.fault);
    if (road.analysis)
        QTest::mouseClick(pictures.Find<QPushButton>("adv_t2i_btn"), Qt::LeftButton);
    else
        QTest::mouseClick(pictures.Find<QPushButton>("adv_t2i_translate"), Qt::LeftButton);

    const QString expected = QString::fromUtf8(road.shown).replace("%1", QFileInfo(picture).fileName());
    // Where the prompt is kept, the text matches even before the reply comes, so the box must also
    // accept typing again for the wait to end.
    EXPECT_TRUE(WaitUntil([&] { return prompt->toPlainText() == expected && !prompt->isReadOnly(); }))
        << qPrintable(prompt->toPlainText());
}

INSTANTIATE_TEST_SUITE_P(TextToImage, PromptHelp, ::testing::ValuesIn(kHelpRoads),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextToImage, TheBasicPageSubmitsItsDefaultsOnceAndItsListFollowsThePictures)
{
    CloudService service;
    Panel panel;
    panel.LogIn(service.SignIn());
    // The sticker category's tab makes the page.
    panel.widget.resize(520, 600);
    // The cast gives null if the panel brings up another kind of page, which the assertion then
    // reports.
    auto* made = qobject_cast<PageT2IWidget*>(panel.widget.changeToPage(PageType::Decal, PageSubType::AI_T2I));
    ASSERT_TRUE(made);
    PageT2IWidget& page = *made;
    auto* prompt = page.form()->findChild<QTextEdit*>("textEdit");
    Press(page.form(), "开始生成");
    EXPECT_EQ(panel.prompts.texts, QStringList{"请输入图片的描述"});

    prompt->setPlainText("  海边的灯塔 ");
    // The press on the empty form came just before. These 550 ms let the guard against a double
    // click run out, so that the next press counts.
    RunEventsFor(std::chrono::milliseconds(550));
    Press(page.form(), "开始生成");
    // A second press within the guard is ignored.
    RunEventsFor(std::chrono::milliseconds(300));
    Press(page.form(), "开始生成");
    ASSERT_TRUE(WaitUntil([&] { return !service.Requests(kAiGenerateSubmit).isEmpty(); }));
    // A second submission would need a moment to arrive, so the requests are counted only after
    // this pause.
    RunEventsFor(std::chrono::milliseconds(300));
    ASSERT_EQ(service.Requests(kAiGenerateSubmit).size(), 1);
    const QJsonObject params{{"ratio", "16:9"}, {"quality", "480p"}, {"style", "realist"}, {"modelName", "Veldra"}};
    // The blanks around the prompt are cut off for the request and for the tile's text, but the
    // box below still shows them as typed.
    EXPECT_EQ(
        LastSubmission(service),
        (QJsonObject{
            {"generateType", "TextToImage"}, {"userPrompt", "海边的灯塔"}, {"generateCount", 1}, {"params", params}}));
    EXPECT_TRUE(page.results()->isVisible());
    ASSERT_TRUE(WaitUntil([&] {
        const QList<ManagerItem*> tiles = Tiles(page.results());
        // The history may have listed it already, finished.
        const ItemState state = tiles.size() == 1 ? qobject_cast<ManagerAiItem*>(tiles[0])->state() : ItemState::None;
        return state == ItemState::Finished || state == ItemState::Ready;
    }));
    EXPECT_EQ(Tiles(page.results())[0]->GetText(), "海边的灯塔");
    EXPECT_EQ(prompt->toPlainText(), "  海边的灯塔 ");

    // The details entry shows the prompt in a box whose text can be copied.
    QString shown;
    // Prepared before the menu entry is chosen, because the dialog has to be read and closed while
    // it is open. The text is copied out, as the dialog may be gone by the time it is compared.
    WhenShown<AiGenerateInfoDialog>([&](AiGenerateInfoDialog* dialog) {
        shown = dialog->findChild<QLabel*>("textLabel")->text();
        dialog->accept();
    });
    // The entry comes with the cover.
    ASSERT_TRUE(WaitUntil([&] {
        // The menu is opened anew on each try, since its entries depend on the state of the tile
        // at that moment. It is hidden again every time, so that no popup is left to catch the
        // next events.
        ManagerItem* tile = Tiles(page.results())[0];
        const QPoint at = tile->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, tile->mapToGlobal(at));
        QApplication::sendEvent(tile, &event);
        QWidget* menu = QApplication::activePopupWidget();
        const bool ready = menu && std::ranges::any_of(menu->findChildren<QAction*>(),
                                                       [](QAction* entry) { return entry->text() == "详细信息"; });
        if (menu)
            menu->hide();
        return ready;
    }));
    ChooseFromMenu(Tiles(page.results())[0], "详细信息");
    EXPECT_TRUE(WaitUntil([&] { return shown == "海边的灯塔"; })) << qPrintable(shown);
}

namespace {

/// A deletion that the service did not do, and what the user reads of it.
struct DeletionTrouble {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    Fault fault;
    // The full text of the box that follows the question whether to delete.
    const char* said;
};

class PictureDeletion : public testing::TestWithParam<DeletionTrouble> {};

constexpr char kDeletePath[] = "/aiGenerate/deleteAiGenerate";

// Opens the tile's context menu, looks for an entry with this text and closes the menu again
// without choosing anything. Gives false when no menu appears, so it can be called repeatedly
// while waiting.
bool MenuOffers(ManagerItem* tile, const QString& text)
{
    const QPoint at = tile->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, tile->mapToGlobal(at));
    QApplication::sendEvent(tile, &event);
    QWidget* menu = QApplication::activePopupWidget();
    const bool offered = menu && std::ranges::any_of(menu->findChildren<QAction*>(),
                                                     [&](QAction* entry) { return entry->text() == text; });
    // An open popup would otherwise be taken for the new menu on the next call.
    if (menu)
        menu->hide();
    return offered;
}

const DeletionTrouble kDeletionTroubles[] = {
    {"ServiceError", {.status = 500}, "删除失败：服务出错，请稍后重试"},
    {"NoAnswer", {.hang = true}, "删除失败：服务没有及时响应，请稍后重试"},
};

} // namespace

TEST_P(PictureDeletion, KeepsThePictureAndSaysWhyUntilTheServiceDeletesIt)
{
    CloudService service;
    Panel panel;
    panel.LogIn(service.SignIn());
    panel.widget.resize(520, 600);
    auto* page = qobject_cast<PageT2IWidget*>(panel.widget.changeToPage(PageType::Decal, PageSubType::AI_T2I));
    ASSERT_TRUE(page);
    page->form()->findChild<QTextEdit*>("textEdit")->setPlainText("海边的灯塔");
    RunEventsFor(std::chrono::milliseconds(550));
    Press(page->form(), "开始生成");
    // The deletion is offered with the cover.
    ASSERT_TRUE(WaitUntil([&] {
        const QList<ManagerItem*> tiles = Tiles(page->results());
        return tiles.size() == 1 && MenuOffers(tiles[0], "删除此项");
    }));

    // Set only once the picture exists and on the deletion path alone, so the generation before it
    // is not disturbed. The fault is used up by the first deletion, and the second one goes
    // through.
    service.Script(kDeletePath, GetParam().fault);
    // Boxes shown up to now; the checks below count from here.
    const qsizetype boxes = panel.prompts.texts.size();
    ChooseFromMenu(Tiles(page->results())[0], "删除此项");
    // Two more boxes: the question and then the reason for the failure. The long wait is for the
    // NoAnswer case, which has to reach the client's limit first.
    ASSERT_TRUE(WaitUntil([&] { return panel.prompts.texts.size() == boxes + 2; }, std::chrono::seconds(20)));
    EXPECT_EQ(panel.prompts.texts.mid(boxes), (QStringList{"删除后将无法恢复，您确认要删除吗？", GetParam().said}));
    // A tile removed late, in spite of the failure, would be missed without this pause.
    RunEventsFor(std::chrono::milliseconds(200));
    ASSERT_EQ(Tiles(page->results()).size(), 1);
    EXPECT_EQ(Tiles(page->results())[0]->GetText(), "海边的灯塔");

    // Asked again, the service deletes it, and only then does the picture go.
    ChooseFromMenu(Tiles(page->results())[0], "删除此项");
    EXPECT_TRUE(WaitUntil([&] { return Tiles(page->results()).isEmpty(); }));
    // Only the question was added this time: two boxes from the failed attempt and one from this
    // one make three, so no failure was reported.
    EXPECT_EQ(panel.prompts.texts.size(), boxes + 3);
    // One request for each attempt, which shows that the failed deletion was not repeated by
    // itself.
    EXPECT_EQ(service.Requests(kDeletePath).size(), 2);
}

INSTANTIATE_TEST_SUITE_P(TextToImage, PictureDeletion, ::testing::ValuesIn(kDeletionTroubles),
                         [](const auto& info) { return std::string(info.param.name); });
