/*
 * Drives the image generator widget as a user would and checks what reaches the cloud and what the
 * result rows show. The fixture signs in to a CloudService and shows the widget, and its Generate
 * helper fills in the settings and presses start. Tests then read the service's request log, the
 * tiles of a row and the messages collected in session.prompts. Network results arrive through the
 * event loop, so they are awaited with WaitUntil, and a failure is scripted before the step that
 * has to meet it.
 */
#include "ai/image/agent/ImageGeneratorWidget.h"
#include "ai/image/agent/ImageResultItem.h"
#include "ai/image/agent/ImageResultWidget.h"
#include "ai/image/agent/ImageUploadArea.h"
#include "shell/controls/DarkComboBox.h"
#include "shell/controls/ProcessButtonWidget.h"
#include "shell/controls/U7TextEdit.h"

#include "support/AppCloudPages.h"
#include "support/AppSession.h"
#include "support/CloudService.h"
#include "support/Media.h"
#include "support/Sandbox.h"
#include "support/Wait.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace test;

namespace {

constexpr char kSubmit[] = "/imageAgent/submitGroupTask";
constexpr char kPoll[] = "/imageAgent/getTaskInfo";

class Generator : public testing::Test {
protected:
    void SetUp() override
    {
        session.LogIn(service.SignIn());
        generator.resize(1400, 900);
        generator.show();
    }

    /// Chooses the photos, the ratio, the count and the prompt, and presses the start button.
    void Generate(const QStringList& photos, const char* ratio, int count, const QString& prompt)
    {
        if (!photos.isEmpty()) {
            // The inner list is one answer of the file dialog, holding all the photos, and has to
            // be in place before the click that asks for it.
            session.prompts.files = {photos};
            QTest::mouseClick(generator.findChild<QPushButton*>("pushButton_select_file"), Qt::LeftButton);
        }
        generator.findChild<QPushButton*>(QString("ratio_%1").arg(ratio))->click();
        // The count box is found by position, as the second combo box among the children, so a
        // combo box added before it would break this helper. Its entries start at one picture: a
        // count of 3 is index 2.
        generator.findChildren<DarkComboBox*>().value(1)->setCurrentIndex(count - 1);
        generator.findChild<U7TextEdit*>()->setPlainText(prompt);
        // Waits past the half second in which a repeated press is ignored, so that a test can call
        // Generate twice in a row.
        QTest::qWait(510);
        generator.findChild<ProcessButtonWidget*>()->MainButton()->click();
    }
    // The newest row has index 0. An index without a row gives a null pointer, which is why
    // waiting conditions test Item() before they use it.
    ImageResultItem* Item(int index = 0) { return generator.results()->items().value(index); }
    // Gives one text per tile, in tile order. A tile with a local file reads as the fixed word
    // "picture", so expectations need not know the name of the cached file.
    QStringList Texts(ImageResultItem* item)
    {
        QStringList texts;
        for (const ImageResultImage* tile : item->area()->tiles())
            texts.append(tile->localPath().isEmpty() ? tile->statusText() : "picture");
        return texts;
    }

    // Members are destroyed in reverse order: the widget goes first, while the session and the
    // service still exist.
    CloudService service;
    Sandbox sandbox;
    AppSession session;
    ImageGeneratorWidget generator;
};

// With zero polls per job the test finishes the jobs itself through EndJobs, so the queued and the
// running text can both be seen before the pictures arrive.
TEST_F(Generator, TwoPhotosAndThreePicturesUploadInOrderThenOneGroupTaskAndPicturesArriveInTheCache)
{
    service.SetPollsPerJob(0);
    const QStringList photos = {MakePicture("first.png", {64, 48}, 1), MakePicture("second.png", {48, 64}, 2)};
    Generate(photos, "21:9", 3, "一只白色的杯子");

    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kSubmit).size() == 1; }));
    const QList<LoggedRequest> uploads = service.Requests(kUploadAnnounce);
    ASSERT_EQ(uploads.size(), 2);
    EXPECT_EQ(uploads[0].Json()["fileName"].toString(), "first.png");
    EXPECT_EQ(uploads[1].Json()["fileName"].toString(), "second.png");
    const LoggedRequest submit = service.Requests(kSubmit)[0];
    const QJsonObject body = submit.Json();
    EXPECT_EQ(body["groupType"].toString(), "Default");
    EXPECT_TRUE(submit.headers.value("x-u7-custom-id").startsWith("ImageGen_"));
    const QJsonArray tasks = body["tasks"].toArray();
    ASSERT_EQ(tasks.size(), 3);
    for (const QJsonValue& task : tasks) {
        EXPECT_EQ(task["prompt"].toString(), "一只白色的杯子");
        // The ratio is sent as pixels: 1568 / 672 = 2.333, the same as 21 / 9.
        EXPECT_EQ(task["width"].toInt(), 1568);
        EXPECT_EQ(task["height"].toInt(), 672);
        const QJsonArray ids = task["inputImageIds"].toArray();
        ASSERT_EQ(ids.size(), 2);
        // Compares the bytes stored under each id, which proves the order of the photos inside the
        // task and not just the order of the announcements.
        EXPECT_EQ(service.Uploaded(ids[0].toInt()), ReadFile(photos[0]));
        EXPECT_EQ(service.Uploaded(ids[1].toInt()), ReadFile(photos[1]));
    }

    // The settings are ready for the next request: the prompt and photos go, the ratio and count stay.
    EXPECT_TRUE(generator.findChild<U7TextEdit*>()->toPlainText().isEmpty());
    EXPECT_EQ(generator.findChild<ImageUploadArea*>()->getImageCount(), 0);
    EXPECT_TRUE(generator.findChild<QPushButton*>("ratio_21:9")->isChecked());

    ImageResultItem* item = Item();
    ASSERT_TRUE(item);
    ASSERT_TRUE(WaitUntil([&] { return Texts(item) == QStringList(3, "排队中"); }));
    ASSERT_TRUE(WaitUntil([&] { return Texts(item) == QStringList(3, "生成中 50%"); }));
    service.EndJobs("Complete");
    ASSERT_TRUE(WaitUntil([&] { return Texts(item) == QStringList(3, "picture"); }));
    for (const ImageResultImage* tile : item->area()->tiles()) {
        EXPECT_TRUE(QFileInfo(tile->localPath()).absolutePath().endsWith("/PictureAgent"));
        EXPECT_TRUE(QFileInfo::exists(tile->localPath()));
        EXPECT_TRUE(tile->url().startsWith(service.Url()));
        EXPECT_FALSE(tile->isBlinking());
    }
}

TEST_F(Generator, AnErrorTaskFailsItsOwnTileWhileTheOthersGoOn)
{
    service.SetPollsPerJob(0);
    Generate({}, "1:1", 3, "茶壶");
    ImageResultItem* item = Item();
    ASSERT_TRUE(item);
    ASSERT_TRUE(WaitUntil([&] { return Texts(item) == QStringList(3, "排队中"); }));
    // The second task's poll reports an error.
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kPoll).size() >= 3; }));
    QList<int> taskIds;
    for (const LoggedRequest& poll : service.Requests(kPoll))
        taskIds.append(poll.Json()["id"].toInt());
    // Polls may arrive in any order, so the ids are sorted first: one poll each for 12, 10 and 11
    // gives 11 as the second. This relies on ids rising in tile order.
    std::sort(taskIds.begin(), taskIds.end());
    const int second = taskIds[1];
    service.Answer(kPoll, {{"code", 0},
                           {"msg", "ok"},
                           {"data", QJsonObject{{"imageAgent", QJsonObject{{"id", second},
                                                                           {"taskStatus", "Error"},
                                                                           {"taskStatusText", "内容不合规"}}}}}});
    ASSERT_TRUE(WaitUntil([&] { return Texts(item)[1] == "内容不合规"; }));
    EXPECT_TRUE(item->area()->tiles()[1]->isFailed());
    service.EndJobs("Complete");
    // Completing the jobs must leave the failed tile with its error text while its two neighbours
    // get their pictures.
    ASSERT_TRUE(WaitUntil([&] { return Texts(item) == QStringList({"picture", "内容不合规", "picture"}); }));
    EXPECT_FALSE(item->area()->tiles()[0]->isFailed());
}

TEST_F(Generator, ARefusedSubmitOrUploadEndsTheRowInItsFailureLook)
{
    service.Script(kSubmit, {.status = 500});
    Generate({}, "16:9", 2, "灯");
    ASSERT_TRUE(WaitUntil([&] { return Item() && Texts(Item()) == QStringList(2, "提交任务失败"); }));
    EXPECT_TRUE(Item()->area()->tiles()[0]->isFailed());

    service.Script(kUploadAnnounce, {.status = 500});
    Generate({MakePicture("photo.png", {40, 30}, 3)}, "16:9", 1, "椅子");
    // The prompt has to be part of the condition: the row of the first request has failed too, and
    // would satisfy the wait by itself.
    ASSERT_TRUE(
        WaitUntil([&] { return Item() && Item()->prompt() == "椅子" && Item()->area()->tiles()[0]->isFailed(); }));
    // The one logged submit is the refused one of the first request. A failed upload stops its row
    // before any submit.
    EXPECT_EQ(service.Requests(kSubmit).size(), 1);
}

TEST_F(Generator, AnExpiredLoginEndsTheRowInsteadOfLeavingItWaiting)
{
    // The profile has to be in before the logins expire, or its own request could be the one that
    // meets the expiry.
    ASSERT_TRUE(WaitUntil(AppSession::ProfileArrived));
    service.ExpireLogins();
    Generate({}, "16:9", 2, "灯");
    ASSERT_TRUE(WaitUntil([&] { return Item() && Item()->area()->tiles()[1]->isFailed(); }));
    EXPECT_EQ(Texts(Item()), QStringList(2, "请先登录"));
    // The submit is sent once and not repeated after the login is refused.
    EXPECT_EQ(service.Requests(kSubmit).size(), 1);
}

TEST_F(Generator, APressWithinHalfASecondOfTheLastIsIgnoredAndALaterOneStartsAgain)
{
    Generate({}, "16:9", 1, "灯");
    auto* prompt = generator.findChild<U7TextEdit*>();
    QPushButton* start = generator.findChild<ProcessButtonWidget*>()->MainButton();
    prompt->setPlainText("杯");
    start->click();
    EXPECT_EQ(generator.results()->items().size(), 1);
    // An accepted press clears the prompt, so text that is still there shows that this press
    // started nothing.
    EXPECT_EQ(prompt->toPlainText(), "杯");
    QTest::qWait(510);
    start->click();
    // Checked without waiting, since the row is added during the click itself.
    ASSERT_EQ(generator.results()->items().size(), 2);
    EXPECT_EQ(Item()->prompt(), "杯");
    EXPECT_TRUE(WaitUntil([&] { return service.Requests(kSubmit).size() == 2; }));
}

TEST_F(Generator, AnEmptyPromptIsRefusedBeforeAnythingIsSent)
{
    Generate({}, "16:9", 1, "");
    EXPECT_EQ(session.prompts.texts, QStringList{"请填写提示词"});
    EXPECT_TRUE(generator.results()->items().isEmpty());
    EXPECT_TRUE(service.Requests(kSubmit).isEmpty());
}

// One way a translation can go, with the prompt text expected at the end.
struct TranslateRoad {
    const char* name;
    // What the service does with the request. With times at 0 nothing is scripted and the service
    // gives its normal answer.
    Fault fault;
    /// What the user writes into the prompt while the translation is on its way, if anything.
    const char* typedMeanwhile;
    const char* shown;
};

const TranslateRoad kTranslateRoads[] = {
    {"Translated", {.times = 0}, nullptr, "[en] 红色的杯子"},
    {"Failed", {.status = 500}, nullptr, "红色的杯子"},
    {"EditedMeanwhile", {.delayMs = 500}, "蓝色的杯子", "蓝色的杯子"},
};

class PromptTranslation : public Generator, public testing::WithParamInterface<TranslateRoad> {};

TEST_P(PromptTranslation, ReplacesThePromptOnlyWithATranslationOfWhatItStillHolds)
{
    const TranslateRoad& road = GetParam();
    if (road.fault.times > 0)
        service.Script("/text/translateList", road.fault);
    auto* prompt = generator.findChild<U7TextEdit*>();
    prompt->setPlainText("红色的杯子");
    generator.findChild<QPushButton*>("pushButton_translate")->click();
    // Runs before the event loop gets a turn, so the edit is in place before an answer can be
    // handled.
    if (road.typedMeanwhile)
        prompt->setPlainText(QString::fromUtf8(road.typedMeanwhile));
    ASSERT_TRUE(WaitUntil([&] { return service.Requests("/text/translateList").size() == 1; }));
    const QString shown = QString::fromUtf8(road.shown);
    EXPECT_TRUE(WaitUntil([&] { return prompt->toPlainText() == shown; })) << qPrintable(prompt->toPlainText());
    // Past the answer of a slow service.
    RunEventsFor(std::chrono::milliseconds(road.fault.delayMs + 300));
    // In the failed and the edited case the expected text is there from the start, so only this
    // second look shows that the answer changed nothing. With a delay of 500 ms it comes after 800
    // ms.
    EXPECT_EQ(prompt->toPlainText(), shown);
}

INSTANTIATE_TEST_SUITE_P(Generator, PromptTranslation, ::testing::ValuesIn(kTranslateRoads),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
