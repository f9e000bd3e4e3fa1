/*
 * Drives the product-video form of a resource panel through its real widgets, with a scripted
 * cloud service behind it, and checks the requests sent, the message boxes shown and the state the
 * form is left in. A page wrapper turns user steps such as adding pictures, choosing a card or
 * pressing the start button into clicks on widgets found by object name. Faults and dialog answers
 * are queued before the click that uses them, and results are then awaited by polling, since
 * replies arrive through the event loop. The job registry and the environment variables belong to
 * the whole process, so tests that touch them wait for jobs to end or remove the variable again.
 */
#include "Panel.h"

#include "editor/TaskPopup.h"
#include "kit/GenerationTaskManager.h"
#include "resources/ManagerAiItem.h"
#include "resources/ai/AiTextToVideoResultWidget.h"
#include "resources/ai/ClipPromptWidget.h"
#include "resources/ai/PageAdvancedI2VWidget.h"
#include "resources/ai/PromptGuideDialog.h"
#include "shell/Features.h"
#include "shell/controls/ClickableWidget.h"
#include "shell/controls/ImagePreviewItem.h"
#include "shell/controls/LoadingWidget.h"

#include "support/AppCloudPages.h"
#include "support/AppEditor.h"
#include "support/CloudService.h"
#include "support/Media.h"
#include "support/Wait.h"
#include "transport/U7HttpCallUtil.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTimer>

using namespace test;

namespace {

using Jobs = GenerationTaskManager;

constexpr char kConceptPath[] = "/v1/json_completion";
constexpr char kDescription[] = "一款保温杯，适合户外";

/// A deployment's list of product-video lengths while it lives.
struct VideoLengths {
    // The variable is process-wide, so this object has to be declared before the panel that is to
    // see the list.
    explicit VideoLengths(const QByteArray& list) { qputenv("U7_PRODUCT_VIDEO_LENGTHS", list); }
    ~VideoLengths() { qunsetenv("U7_PRODUCT_VIDEO_LENGTHS"); }
};

/// The product-video page of a resource panel, and what the registry said of its jobs.
class ProductPage : public GenerationLog {
public:
    // Page and prompts are borrowed from the panel, which must outlive this object. The check
    // below is an EXPECT because the ASSERT macros return from the function and cannot be used in
    // a constructor.
    explicit ProductPage(SplitManager& panel, ScriptedPrompts& prompts)
        : page(qobject_cast<PageAdvancedI2VWidget*>(panel.changeToPage(PageType::AI, PageSubType::AI_I2V_2))),
          prompts(prompts)
    {
        EXPECT_TRUE(page);
    }

    // Searches the whole tree below the page and gives null when no child has both the name and
    // the type, so a check that something is absent needs no other helper.
    template <class Widget = QWidget>
    Widget* Find(const char* name) const
    {
        return page->findChild<Widget*>(name);
    }
    QTextEdit* Prompt() const { return Find<QTextEdit>("textEdit_single"); }
    QString Tab(const char* name) const { return Find<QPushButton>(name)->text(); }

    /// Chooses pictures through the upload tile, as the user does.
    void AddPictures(const QStringList& files)
    {
        ShowForm();
        // The tile ignores a second click within 300 ms.
        RunEventsFor(std::chrono::milliseconds(320));
        // The answer is queued before the click because choosing files takes it from this list.
        // The list running empty shows that the choice took place, not that the tiles were
        // accepted; that is left to the caller.
        prompts.files << files;
        QTest::mouseClick(Find("upload_image"), Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return prompts.files.isEmpty(); }));
    }

    // Reads the tiles from the layout rather than from the child list, so the index is the place
    // in the row. Spacers have no widget and other widgets fail the cast, so both are left out.
    QList<ImagePreviewItem2*> Pictures() const
    {
        QList<ImagePreviewItem2*> tiles;
        auto* row = page->findChild<QLayout*>("horizontalLayout_7");
        for (int i = 0; i < row->count(); ++i) {
            if (auto* tile = qobject_cast<ImagePreviewItem2*>(row->itemAt(i)->widget()))
                tiles << tile;
        }
        return tiles;
    }

    // Goes back to the form only when it is hidden, for example when the results are showing after
    // an earlier job.
    void ShowForm()
    {
        if (!Prompt()->isVisible())
            Press(page, "商品视频");
    }

    // The tab is clicked first to bring up its cards. The 320 ms between the two clicks keep the
    // second from being dropped as a repeat, and the last 50 ms let the choice reach the tab text.
    void Choose(const char* tab, const char* card)
    {
        ShowForm();
        QTest::mouseClick(Find<QPushButton>(tab), Qt::LeftButton);
        RunEventsFor(std::chrono::milliseconds(320));
        QTest::mouseClick(Find(card), Qt::LeftButton);
        RunEventsFor(std::chrono::milliseconds(50));
    }

    /// Types the description and presses the button, past the guard against a double click.
    void Generate(const QString& prompt = kDescription)
    {
        // The text replaces what was in the field, so repeated calls do not add up.
        ShowForm();
        Prompt()->setPlainText(prompt);
        RunEventsFor(std::chrono::milliseconds(550));
        Press(page, "开始生成");
    }

    // The first result tile, or null when there is none or it is of another class; tests use null
    // to show that a failed job left no result.
    ManagerAiItem* Result() const
    {
        const QList<ManagerItem*> tiles = Tiles(page->findChild<AII2VResultWidget*>());
        return tiles.isEmpty() ? nullptr : qobject_cast<ManagerAiItem*>(tiles.first());
    }

    static bool EveryJobEnded() { return EveryGenerationEnded(); }

    PageAdvancedI2VWidget* page;
    ScriptedPrompts& prompts;
};

// Parameters of the latest submit. With no submit it gives an empty object, so a comparison fails
// with a readable difference instead of reading past the list.
QJsonObject SubmittedParams(const CloudService& service)
{
    const auto submits = service.Requests(kAiGenerateSubmit);
    return submits.isEmpty() ? QJsonObject() : submits.last().Json().value("params").toObject();
}

// The members are built in the order declared: the service and the edition exist before the panel,
// and the form comes last because it takes its page and prompts from the panel. The constructor
// body logs in after all of them are built.
class ProductVideo : public testing::Test {
protected:
    ProductVideo() { panel.LogIn(service.SignIn()); }

    CloudService service;
    CommerceEdition edition;
    Panel panel;
    ProductPage form{panel.widget, panel.prompts};
};

} // namespace

TEST(ProductVideoRoad, PicturesGoUpInTileOrderAndTheVideoIsFollowedOntoTheTimelineAndIntoAnExport)
{
    CloudService service;
    // Several polls per job leave room for the queued and generating states to be seen before
    // success, which the status list below needs.
    service.SetPollsPerJob(3);
    const CommerceEdition edition;
    AppEditor editor;
    editor.LogIn(service.SignIn());
    ProductPage form(*editor.window.findChild<SplitManager*>(), editor.prompts);
    // The pictures differ in size, so a swapped order shows as different bytes.
    const QStringList pictures{MakePicture("cup.png", {160, 90}, 1), MakePicture("lid.jpg", {90, 160}, 2),
                               MakePicture("box.png", {120, 120}, 3)};
    // Two separate choices, of two pictures and then one, show that a later choice is appended
    // after the earlier one.
    form.AddPictures(pictures.mid(0, 2));
    form.AddPictures(pictures.mid(2));
    form.Choose("pushButton_ratio", "ratio_option_16_9");
    form.Generate();

    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kAiGenerateSubmit).size() == 1; }));
    const QJsonObject body = service.Requests(kAiGenerateSubmit)[0].Json();
    const QJsonArray ids = body.value("params")["refImageResourceIds"].toArray();
    ASSERT_EQ(ids.size(), 3);
    // Each id in the body is looked up in the service and its bytes compared with the file at the
    // same index, which proves both the upload and the order.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(service.Uploaded(ids[i].toInt()), ReadFile(pictures[i])) << i;
    // The length was not touched, so the time is the preset 8, sent as a string. With pictures the
    // frame mode is ReferenceFrame; without them the lengths test expects FirstLastFrame.
    const QJsonObject params{{"modelName", "Sora2_Std"},
                             {"ratio", "16:9"},
                             {"time", "8"},
                             {"frameMode", "ReferenceFrame"},
                             {"refImageResourceIds", ids}};
    // The whole body is compared, so an additional field fails too. The outer parentheses keep the
    // commas inside the braces from being read as macro arguments.
    EXPECT_EQ(
        body,
        (QJsonObject{
            {"generateType", "TextToVideo"}, {"userPrompt", kDescription}, {"generateCount", 1}, {"params", params}}));

    ASSERT_TRUE(WaitUntil([&] { return form.Result() && form.Result()->state() == ItemState::Finished; }));
    // The exact list also rules out a repeated or skipped status.
    EXPECT_EQ(form.statuses, (QList<int>{Jobs::Submitting, Jobs::Queued, Jobs::Generating, Jobs::Succeeded}));
    EXPECT_TRUE(std::ranges::all_of(form.types, [](int type) { return type == Jobs::ImageToVideo; }));
    EXPECT_EQ(editor.window.findChild<TaskManagerButton*>()->findChild<QLabel*>("textLabel")->text(),
              "暂无生成中的任务");
    ClickAddIcon(form.Result());
    ASSERT_TRUE(WaitUntil([&] { return editor->GetClips().size() == 1; }));
    const QString film = ScratchPath("product.mp4");
    editor.Export(film);
    EXPECT_GT(ProbedSeconds(film), 0.5);
}

TEST_F(ProductVideo, HasItsFormExamplesAndResultsAndStartsAtPortraitWithTheLastLengthAndThePromptPage)
{
    for (const char* title : {"商品视频", "商品示例", "生成结果"})
        EXPECT_TRUE(Button(form.page, title)) << title;
    EXPECT_EQ(form.Tab("pushButton_ratio"), "9:16");
    EXPECT_EQ(form.Tab("pushButton_length"), "8秒/标清");
    EXPECT_EQ(form.Tab("pushButton_count"), "生成1条");
    EXPECT_EQ(form.Find<QStackedWidget>("stackedWidget")->currentWidget(), form.Find("page_prompt"));
}

TEST(ProductVideoLengths, ComeFromTheDeploymentAndTheChosenRatioAndLengthAreSentWithoutPictures)
{
    CloudService service;
    const CommerceEdition edition;
    // The space before 12 is dropped and x is no number, so 5 and 12 remain: cards 0 and 1 exist,
    // card 2 does not, and the last length, 12, is preselected.
    const VideoLengths lengths("5, 12,x");
    Panel panel;
    panel.LogIn(service.SignIn());
    ProductPage form(panel.widget, panel.prompts);
    EXPECT_EQ(form.Tab("pushButton_length"), "12秒/标清");
    EXPECT_TRUE(form.Find("length_option_1"));
    EXPECT_FALSE(form.Find("length_option_2"));

    struct Case {
        const char* ratioCard;
        const char* lengthCard;
        const char* ratio;
        const char* time;
    };
    // The first case moves away from the preselected 12 seconds and the second comes back to it,
    // so both cards are shown to take effect.
    const Case cases[] = {{"ratio_option_16_9", "length_option_0", "16:9", "5"},
                          {"ratio_option_9_16", "length_option_1", "9:16", "12"}};
    qsizetype submitted = 0;
    for (const Case& each : cases) {
        form.Choose("pushButton_ratio", each.ratioCard);
        form.Choose("pushButton_length", each.lengthCard);
        EXPECT_EQ(form.Tab("pushButton_ratio"), each.ratio);
        form.Generate();
        // Waiting for the count to grow by one makes sure that the parameters read next belong to
        // this pass and not to the one before.
        ASSERT_TRUE(WaitUntil([&] { return service.Requests(kAiGenerateSubmit).size() == submitted + 1; }));
        ++submitted;
        // Equality with the full object also shows that no picture ids are sent when there are no
        // pictures.
        EXPECT_EQ(SubmittedParams(service), (QJsonObject{{"modelName", "Sora2_Std"},
                                                         {"ratio", each.ratio},
                                                         {"time", each.time},
                                                         {"frameMode", "FirstLastFrame"}}));
    }
    // The registry outlives the test, so the jobs have to end before the panel and the service go
    // away.
    EXPECT_TRUE(WaitUntil([&] { return ProductPage::EveryJobEnded(); }));
}

TEST_F(ProductVideo, ALanguageChangeKeepsTheChoicesAndTheirTabs)
{
    // A ratio other than the preset 9:16, so falling back to the default would be noticed.
    form.Choose("pushButton_ratio", "ratio_option_16_9");
    QEvent change(QEvent::LanguageChange);
    // The event is delivered before the call returns, so the tabs can be read at once.
    QApplication::sendEvent(form.page->findChild<PageAdvancedI2VSubWidget*>(), &change);
    EXPECT_EQ(form.Tab("pushButton_ratio"), "16:9");
    EXPECT_EQ(form.Tab("pushButton_length"), "8秒/标清");
    EXPECT_EQ(form.Tab("pushButton_count"), "生成1条");
    EXPECT_EQ(form.Tab("pushButton_prompt"), "提示词增强");
}

TEST_F(ProductVideo, TakesAtMostFourteenPicturesAndHidesTheUploadTileWhenFull)
{
    QStringList twelve;
    for (int i = 0; i < 12; ++i)
        twelve << MakePicture(QString("p%1.png").arg(i), {64, 48}, i);
    // Twelve and then two fill the row to exactly 14, the largest number taken. Index 12 is
    // therefore the first picture of the second choice.
    form.AddPictures(twelve);
    form.AddPictures({MakePicture("a.png"), MakePicture("b.png")});
    ASSERT_EQ(form.Pictures().size(), 14);
    EXPECT_FALSE(form.Find("upload_image")->isVisible());
    EXPECT_EQ(form.Pictures()[12]->ImageFile(), ScratchPath("a.png"));

    // Removing index 3 moves the rest up by one, so index 3 then holds what was picture 4 and the
    // upload tile is back.
    form.Pictures()[3]->findChild<QPushButton*>("pushButton_del")->click();
    ASSERT_TRUE(WaitUntil([&] { return form.Pictures().size() == 13; }));
    EXPECT_TRUE(form.Find("upload_image")->isVisible());
    EXPECT_EQ(form.Pictures()[3]->ImageFile(), twelve[4]);

    // 13 and 2 would make 15, so the whole choice is refused; not even the one picture that would
    // still fit is taken.
    form.AddPictures({MakePicture("c.png"), MakePicture("d.png")});
    EXPECT_EQ(form.Pictures().size(), 13);
    EXPECT_EQ(panel.prompts.texts.value(0), "上传图片总数量不能超过14张。已有图片13张，新上传图片2张");
}

TEST_F(ProductVideo, ManyPicturesScrollInsideTheirRowAndTheFormKeepsThePanelsWidth)
{
    QStringList six;
    for (int i = 0; i < 6; ++i)
        six << MakePicture(QString("w%1.png").arg(i), {64, 48}, i);
    form.AddPictures(six);
    RunEventsFor(std::chrono::milliseconds(50));

    QTextEdit* prompt = form.Prompt();
    QScrollArea* formArea = nullptr;
    // Walks up from the text field to the nearest scroll area around it. A horizontal maximum of 0
    // means that the content is no wider than the view.
    for (QWidget* up = prompt->parentWidget(); up && !formArea; up = up->parentWidget())
        formArea = qobject_cast<QScrollArea*>(up);
    ASSERT_TRUE(formArea);
    EXPECT_EQ(formArea->horizontalScrollBar()->maximum(), 0);
    // The field's rectangle in viewport coordinates; it has to lie wholly inside, so a field cut
    // off at the right edge fails.
    const QRect promptSeen(prompt->mapTo(formArea->viewport(), QPoint()), prompt->size());
    EXPECT_TRUE(formArea->viewport()->rect().contains(promptSeen)) << promptSeen.right();

    // The tile for the next picture stays in view at the row's end.
    auto* row = form.Find<QScrollArea>("picture_row");
    ASSERT_TRUE(row);
    QWidget* upload = form.Find("upload_image");
    const QRect uploadSeen(upload->mapTo(row->viewport(), QPoint()), upload->size());
    EXPECT_TRUE(row->viewport()->rect().contains(uploadSeen)) << uploadSeen.x();
}

TEST_F(ProductVideo, AnEmptyDescriptionOrADoubleClickSubmitsNothing)
{
    // Spaces alone count as an empty description.
    form.Generate("  ");
    EXPECT_EQ(panel.prompts.texts.value(0), "请先输入想要生成视频的商品描述");
    form.Prompt()->setPlainText(kDescription);
    RunEventsFor(std::chrono::milliseconds(550));
    QPushButton* start = Button(form.page, "开始生成");
    ASSERT_TRUE(start);
    // No events run between the two clicks, so the second arrives before anything queued by the
    // first could be handled.
    start->click();
    start->click();
    // Both conditions are needed: before the first submit is made there may be no running job, and
    // the ended check alone could pass too early.
    ASSERT_TRUE(
        WaitUntil([&] { return ProductPage::EveryJobEnded() && !service.Requests(kAiGenerateSubmit).isEmpty(); }));
    // Gives a stray second submit time to arrive before the count is taken.
    RunEventsFor(std::chrono::milliseconds(100));
    EXPECT_EQ(service.Requests(kAiGenerateSubmit).size(), 1);
}

TEST_F(ProductVideo, WhenTheSecondUploadFailsNothingIsSubmittedAndTheFormStays)
{
    const QStringList pictures{MakePicture("a.png"), MakePicture("b.png"), MakePicture("c.png")};
    form.AddPictures(pictures);
    // Faults are used up in order: the empty one lets the first announcement through and the next
    // fails the second.
    service.Script(kUploadAnnounce, {});
    service.Script(kUploadAnnounce, {.status = 500});
    form.Generate();
    ASSERT_TRUE(WaitUntil([&] { return !panel.prompts.texts.isEmpty(); }));
    // The whole list is compared, so there is exactly one message and it names the second picture.
    EXPECT_EQ(panel.prompts.texts, QStringList{"图片上传失败：" + pictures[1]});
    RunEventsFor(std::chrono::milliseconds(200));
    // Two announcements for three pictures: the third is not tried after the second has failed.
    EXPECT_EQ(service.Requests(kUploadAnnounce).size(), 2);
    EXPECT_TRUE(service.Requests(kAiGenerateSubmit).isEmpty());
    EXPECT_TRUE(form.Prompt()->isVisible());
    EXPECT_EQ(form.Prompt()->toPlainText(), kDescription);
    EXPECT_EQ(form.Pictures().size(), 3);
}

namespace {

// One way for a submit to fail, and how the user hears of it.
struct Road {
    const char* name;
    Fault fault;
    /// The first words of the box that tells of it; empty when the login is asked for instead.
    const char* message;
};

// Refused is the entry whose box must also carry the service's own reason. LoginExpired has no
// message, which sends the test down the branch that counts login requests.
const Road kRoads[] = {
    {"ServiceCut", {.cut = true}, "任务提交失败"},
    {"Http500", {.status = 500}, "任务提交失败"},
    {"Refused", {.code = 50001, .msg = "余额不足"}, "任务提交失败，原因：余额不足"},
    {"LoginExpired", {.code = 40301}, ""},
    {"NoReply", {.hang = true}, "任务提交失败"},
};

} // namespace

class ProductVideoFailure : public ProductVideo, public testing::WithParamInterface<Road> {};

TEST_P(ProductVideoFailure, TellsTheUserEndsTheJobAndLeavesTheFormAsItWas)
{
    const Road& road = GetParam();
    // Counts the requests to log in, so the expired login can be checked without a message box.
    DeclinedLogins logins;
    // The video page's list hears the same answers as this page's.
    panel.widget.changeToPage(PageType::AI, PageSubType::AI_GenVideo);
    panel.widget.changeToPage(PageType::AI, PageSubType::AI_I2V_2);
    form.AddPictures({MakePicture("cup.png")});
    service.Script(kAiGenerateSubmit, road.fault);
    // The window goes on while the calls wait, up to the client's limit for a service that never answers.
    const Heartbeat heartbeat;
    form.Generate();
    if (*road.message) {
        // Counts the boxes that start with the expected words. A text ending in the full-width
        // colon announces a reason and gives none, so it does not count as telling the user.
        const auto told = [&] {
            return std::ranges::count_if(panel.prompts.texts, [&](const QString& text) {
                return text.startsWith(QString::fromUtf8(road.message)) && !text.endsWith(u'：');
            });
        };
        ASSERT_TRUE(WaitUntil([&] { return told() > 0; })) << panel.prompts.texts.join(" | ").toStdString();
        EXPECT_EQ(heartbeat.NestedBeats(), 0);
        EXPECT_LT(heartbeat.LongestGap(), std::chrono::milliseconds(500));
        // Two pages hear the same answer, so a second box could still follow the first; the count
        // is taken again after a pause and must still be 1.
        RunEventsFor(std::chrono::milliseconds(200));
        EXPECT_EQ(told(), 1) << panel.prompts.texts.join(" | ").toStdString();
    } else {
        ASSERT_TRUE(WaitUntil([&] { return logins.count == 1; }));
    }
    // A failed job must also leave the registry, or the summary would go on reporting it as
    // running.
    EXPECT_TRUE(WaitUntil([&] { return ProductPage::EveryJobEnded(); }));
    EXPECT_EQ(Jobs::GetInstance()->GetStatusSummary(), "暂无生成中的任务");
    EXPECT_EQ(form.Prompt()->toPlainText(), kDescription);
    EXPECT_EQ(form.Pictures().size(), 1);
    EXPECT_TRUE(panel->GetClips().empty());
    EXPECT_FALSE(form.Result());
}

// The road's name becomes part of the test name, so names must be unique and use only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(ProductVideo, ProductVideoFailure, ::testing::ValuesIn(kRoads),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProductVideo, OptimizingAsksForAStoryboardOfTheChosenLengthAndAnUnusableReplyLeavesTheDescription)
{
    const auto optimize = [&] {
        form.ShowForm();
        RunEventsFor(std::chrono::milliseconds(320));
        QTest::mouseClick(form.Find("prompt_option_optimize"), Qt::LeftButton);
    };
    // With the field still empty, optimizing is refused with the same message as generating, and
    // no request goes out.
    optimize();
    ASSERT_TRUE(WaitUntil([&] { return !panel.prompts.texts.isEmpty(); }));
    EXPECT_EQ(panel.prompts.texts.value(0), "请先输入想要生成视频的商品描述");
    EXPECT_TRUE(service.Requests(kConceptPath).isEmpty());

    struct Case {
        const char* name;
        std::optional<Fault> fault;
        bool replaced;
    };
    // Without a fault the service gives its normal concept. ErrorBody is readable JSON whose style
    // sits inside the error detail; it must not be taken for a concept.
    const Case cases[] = {
        {"Concept", std::nullopt, true},
        {"ErrorBody", Fault{.body = R"({"error": "overloaded", "detail": {"style": "x"}})"}, false},
        {"Http500", Fault{.status = 500}, false},
        {"Cut", Fault{.cut = true}, false},
    };
    for (const Case& each : cases) {
        form.Prompt()->setPlainText(kDescription);
        if (each.fault)
            service.Script(kConceptPath, *each.fault);
        // Counted before the click, so the wait below sees this pass's request and not an earlier
        // one.
        const auto asked = service.Requests(kConceptPath).size();
        optimize();
        // The request's arrival alone does not mean that the reply was handled; the loading widget
        // being gone marks the end, and only then is the text worth comparing.
        ASSERT_TRUE(WaitUntil([&] {
            return service.Requests(kConceptPath).size() == asked + 1 &&
                   !form.Find("page_single")->findChild<LoadingWidget*>();
        })) << each.name;
        const QString prompt = service.Requests(kConceptPath).last().Json().value("prompt").toString();
        EXPECT_TRUE(prompt.startsWith(QString("现在有一段商品描述信息如下：") + kDescription + "。")) << each.name;
        // No length was chosen, so the preset 8 seconds must appear in the request.
        EXPECT_TRUE(prompt.contains("视频内容长度在8秒")) << each.name;
        const QString text = form.Prompt()->toPlainText();
        if (each.replaced)
            EXPECT_TRUE(text.startsWith("[风格]: 明亮清新\n\n[场景]: 厨房台面; 户外野餐; ")) << qPrintable(text);
        else
            EXPECT_EQ(text, kDescription) << each.name;
    }
}

TEST_F(ProductVideo, OptimizingThatGetsNoReplyEndsWithAMessageAndLeavesTheDescription)
{
    // Cuts the wait for a silent service to one second, so that the hanging request ends soon. The
    // guard removes the variable even when an ASSERT leaves the test early.
    qputenv("U7_TEXT_SILENCE_SECONDS", "1");
    const auto restore = qScopeGuard([] { qunsetenv("U7_TEXT_SILENCE_SECONDS"); });
    service.Script(kConceptPath, {.hang = true});
    form.ShowForm();
    form.Prompt()->setPlainText(kDescription);
    RunEventsFor(std::chrono::milliseconds(320));
    QTest::mouseClick(form.Find("prompt_option_optimize"), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return !service.Requests(kConceptPath).isEmpty(); }));
    // The request has arrived and hangs, so the loading widget must be up now; it has to be gone
    // once the message has been shown.
    EXPECT_TRUE(form.Find("page_single")->findChild<LoadingWidget*>());
    ASSERT_TRUE(WaitUntil([&] { return panel.prompts.texts.contains("提示词优化失败，请稍后重试"); }));
    EXPECT_FALSE(form.Find("page_single")->findChild<LoadingWidget*>());
    EXPECT_EQ(form.Prompt()->toPlainText(), kDescription);
}

TEST_F(ProductVideo, ThePageSaysItIsBusyWhileItsPicturesGoUpAndTakesNoSecondPress)
{
    form.AddPictures({MakePicture("cup.png")});
    // The announcement stays unanswered until it is released, which keeps the upload phase open
    // long enough to look at.
    service.Script(kUploadAnnounce, {.hold = true});
    // The press returns only once the uploads have ended, so the page is looked at from within.
    bool busyWhileHeld = false;
    bool startEnabledWhileHeld = true;
    QTimer watch;
    // Polls every 20 ms from inside the press and does nothing until the announcement has reached
    // the service.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (service.Requests(kUploadAnnounce).isEmpty())
            return;
        watch.stop();
        const auto* busy = form.Find("page_single")->findChild<LoadingWidget*>("uploadingPictures");
        busyWhileHeld = busy && busy->isVisible();
        startEnabledWhileHeld = Button(form.page, "开始生成")->isEnabled();
        // Released only after both states are read, because the page may leave its busy state from
        // here on. Without the release the press would go on waiting for the upload.
        service.Release(kUploadAnnounce);
    });
    watch.start(20);
    form.Generate();
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kAiGenerateSubmit).size() == 1; }));
    EXPECT_TRUE(busyWhileHeld);
    EXPECT_FALSE(startEnabledWhileHeld);
    EXPECT_FALSE(form.page->findChild<LoadingWidget*>("uploadingPictures"));
    const QList<QPushButton*> buttons = form.page->findChildren<QPushButton*>();
    // Looks the button up by its text among all buttons of the page; it must be enabled again once
    // the uploads are over.
    const auto start = std::ranges::find(buttons, QString("开始生成"), &QPushButton::text);
    ASSERT_NE(start, buttons.end());
    EXPECT_TRUE((*start)->isEnabled());
    EXPECT_TRUE(WaitUntil([] { return EveryGenerationEnded(); }));
}

TEST_F(ProductVideo, TheGuideStartsFromTheFirstPictureAndItsConceptBecomesThePrompt)
{
    const auto guide = [&] {
        form.ShowForm();
        RunEventsFor(std::chrono::milliseconds(320));
        QTest::mouseClick(form.Find("prompt_option_wizard"), Qt::LeftButton);
        RunEventsFor(std::chrono::milliseconds(50));
    };
    // Answers the question about going on without a picture with button 1, which here means no.
    panel.prompts.buttons = {1};
    bool opened = false;
    QTimer watch;
    // Should the guide open after all, its modal loop would hold up the click below; the timer
    // notes it and closes the dialog so that the test can go on and fail.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<PromptGuideDialog*>(QApplication::activeModalWidget())) {
            opened = true;
            dialog->close();
        }
    });
    watch.start(10);
    guide();
    watch.stop();
    EXPECT_EQ(panel.prompts.texts.value(0), "上传商品图后，AI可自动识别商品信息。确定要在没有图片的情况下继续吗？");
    EXPECT_FALSE(opened);

    const QStringList pictures{MakePicture("杯子.png", {160, 90}, 1), MakePicture("lid.png", {90, 160}, 2)};
    form.AddPictures(pictures);
    QString confirmed;
    // Set up before the guide is opened, since the steps have to run while the modal dialog is
    // showing. An ASSERT in here leaves only this callback; the outer test notices through the
    // confirmed text staying empty.
    WhenShown<PromptGuideDialog>([&](PromptGuideDialog* dialog) {
        EXPECT_EQ(dialog->imagePath, pictures[0]);
        EXPECT_EQ(dialog->videoLength, 8);
        auto* name = dialog->findChild<QLineEdit*>("productName");
        // The name is filled in from the picture some time after the dialog opens. The expected
        // value is the first picture's file name, which also shows that a non-ASCII name comes
        // through whole.
        ASSERT_TRUE(WaitUntil([&] { return !name->text().isEmpty(); }));
        EXPECT_EQ(name->text(), "杯子.png");
        dialog->findChild<QPushButton*>("nextButton")->click();
        QPushButton* choose = nullptr;
        // The cards arrive later than the click on next, so card and button are looked up anew on
        // each poll.
        ASSERT_TRUE(WaitUntil([&] {
            QWidget* card = dialog->findChild<QWidget*>("doc_widgets_0");
            choose = card ? card->findChild<QPushButton*>("chooseButton") : nullptr;
            return choose != nullptr;
        }));
        choose->click();
        // The concept is confirmed once it has come in the video's language.
        auto* confirm = dialog->findChild<QPushButton*>("confirmButton");
        ASSERT_TRUE(WaitUntil([&] { return confirm->isEnabled(); }));
        // Read before the click, since confirming may close the dialog.
        confirmed = dialog->promptPage()->PromptText();
        confirm->click();
    });
    // The field holds the plain description first, so the last check shows that the concept
    // replaced it and was not added to it.
    form.Prompt()->setPlainText(kDescription);
    guide();
    ASSERT_TRUE(WaitUntil([&] { return !confirmed.isEmpty(); }));
    EXPECT_EQ(form.Prompt()->toPlainText(), confirmed);
}
