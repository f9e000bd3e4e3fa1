/*
 * Checks how a picture's proportions decide the size asked for, and follows one translation from
 * the picked file to the result on the page. GetNearestResolution is tried alone on scratch
 * pictures. The Translation fixture logs a session in against a CloudService and shows the page;
 * its tests queue file choices in session.prompts.files, press the tab's buttons and read back the
 * logged requests. A second fixture runs the submission under an English interface, where the
 * labels change but the prompt sent stays Chinese.
 */
#include "ai/image/agent/ImageGeneratorWidget.h"
#include "ai/image/agent/ImageResultItem.h"
#include "ai/image/agent/ImageResultWidget.h"
#include "ai/image/agent/ImageTranslateWidget.h"
#include "ai/image/agent/PictureAgent2Widget.h"
#include "shell/controls/ProcessButtonWidget.h"
#include "shell/controls/U7TextEdit.h"

#include "support/AppSession.h"
#include "support/CloudService.h"
#include "support/Media.h"
#include "support/Sandbox.h"
#include "support/Wait.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QTest>

using namespace test;

namespace {

// Both members hold the width first. Ratios beyond the widest size still get that size: 330 x 100
// is 3.3, past 2520 / 1080 = 2.33, and yields 2520 x 1080. The case 1125 x 1000 is a tie by plain
// difference: 1.125 lies 0.125 from the square and 0.125 from 1350 / 1080 = 1.25, and the square
// has to win.
struct SizeCase {
    QSize picture;
    std::pair<int, int> size;
};

class NearestResolution : public testing::TestWithParam<SizeCase> {
protected:
    Sandbox sandbox;
};

TEST_P(NearestResolution, IsTheSupportedSizeOfTheClosestRatio)
{
    const QString picture = MakePicture("picture.png", GetParam().picture);
    EXPECT_EQ(GetNearestResolution(picture), GetParam().size);
}

// Pictures at a tenth of the sizes: only the ratio counts.
INSTANTIATE_TEST_SUITE_P(Pictures, NearestResolution,
                         testing::Values(SizeCase{{100, 100}, {1080, 1080}}, SizeCase{{120, 80}, {1620, 1080}},
                                         SizeCase{{90, 160}, {1080, 1920}}, SizeCase{{210, 90}, {2520, 1080}},
                                         SizeCase{{330, 100}, {2520, 1080}}, SizeCase{{400, 100}, {2520, 1080}},
                                         SizeCase{{40, 100}, {1080, 1920}}, SizeCase{{80, 60}, {1440, 1080}},
                                         SizeCase{{100, 80}, {1350, 1080}}, SizeCase{{1125, 1000}, {1080, 1080}}));

// A picture that does not exist has no ratio to compare, so the answer falls back to 1080 x 1080
// instead of an empty size.
TEST(NearestResolutionOfNothing, IsTheSquare)
{
    const Sandbox sandbox;
    EXPECT_EQ(GetNearestResolution(ScratchPath("missing.png")), (std::pair{1080, 1080}));
}

class Translation : public testing::Test {
protected:
    explicit Translation(Language language = Language::Chinese) : session(language) {}

    void SetUp() override
    {
        session.LogIn(service.SignIn());
        page.resize(1400, 900);
        page.show();
    }

    // Members are built in this order and destroyed in reverse. The session, with its language,
    // therefore exists before the page is built, and the page is gone before the session and the
    // service are.
    CloudService service;
    Sandbox sandbox;
    AppSession session;
    PictureAgent2Widget page;
};

TEST_F(Translation, SubmitsOnePictureUnderItsRecordTypeWithTheLanguageInThePrompt)
{
    ImageTranslateWidget* tab = page.translation();
    auto* start = tab->findChild<ProcessButtonWidget*>()->MainButton();
    QTest::qWait(510);
    start->click();
    EXPECT_EQ(session.prompts.texts, QStringList{"请上传至少一张图片"});

    // The outer list holds one entry per file choice, the inner one the files picked in it. This
    // queues a single choice of one picture.
    session.prompts.files = {{MakePicture("label.png", {120, 80}, 4)}};
    QTest::mouseClick(tab->findChild<QPushButton*>("pushButton_select_file"), Qt::LeftButton);
    EXPECT_EQ(tab->findChild<QLabel*>("translateCount")->text(), "1 / 1");
    for (QRadioButton* language : tab->findChildren<QRadioButton*>()) {
        if (language->text() == "葡萄牙语(巴西)")
            language->click();
    }
    QTest::qWait(510);
    start->click();
    // Read right after the click, with no wait: the tab gives up its picture on submission, not
    // when the service answers.
    EXPECT_EQ(tab->findChild<QLabel*>("translateCount")->text(), "0 / 1");

    ASSERT_TRUE(WaitUntil([&] { return service.Requests("/imageAgent/submitGroupTask").size() == 1; }));
    const QJsonObject body = service.Requests("/imageAgent/submitGroupTask")[0].Json();
    EXPECT_EQ(body["groupType"].toString(), "ImageTranslate");
    const QJsonArray tasks = body["tasks"].toArray();
    ASSERT_EQ(tasks.size(), 1);
    EXPECT_EQ(tasks[0]["prompt"].toString(),
              "请将图片中的文字翻译为葡萄牙语(巴西),然后替换回图片中。请保持图片的分辨率。");
    // The label picture is 120 x 80, a ratio of 1.5, so the task asks for 1620 x 1080, as in the
    // NearestResolution cases.
    EXPECT_EQ(tasks[0]["width"].toInt(), 1620);
    EXPECT_EQ(tasks[0]["height"].toInt(), 1080);
    EXPECT_EQ(tasks[0]["inputImageIds"].toArray().size(), 1);
    ASSERT_TRUE(WaitUntil([&] {
        // value(0) is null while the result list is still empty, so the condition reads as "not
        // yet" instead of crashing.
        ImageResultItem* item = tab->results()->items().value(0);
        return item && !item->area()->tiles()[0]->localPath().isEmpty();
    }));
}

class TranslationInEnglish : public Translation {
protected:
    TranslationInEnglish() : Translation(Language::English) {}
};

TEST_F(TranslationInEnglish, TheLanguagesReadInEnglishWhileThePromptNamesTheChosenOneInChinese)
{
    ImageTranslateWidget* tab = page.translation();
    QStringList shown;
    for (const QRadioButton* language : tab->findChildren<QRadioButton*>())
        shown.append(language->text());
    EXPECT_TRUE(shown.contains("Portuguese (Brazil)")) << shown.join(", ").toStdString();
    EXPECT_TRUE(shown.contains("Vietnamese"));
    // The longer English hint wraps instead of pushing the column past its scroll area.
    const auto* scroll = tab->findChild<QScrollArea*>("imageGeneratorScrollArea");
    const auto* hint = tab->findChild<QLabel*>("translateHint");
    ASSERT_TRUE(scroll && hint);
    // A label that does not wrap needs at least the width of its text on one line. A content
    // minimum below that width shows that the hint does not dictate the column's width.
    EXPECT_LT(scroll->widget()->minimumSizeHint().width(), hint->fontMetrics().horizontalAdvance(hint->text()));

    session.prompts.files = {{MakePicture("label.png", {120, 80}, 4)}};
    QTest::mouseClick(tab->findChild<QPushButton*>("pushButton_select_file"), Qt::LeftButton);
    for (QRadioButton* language : tab->findChildren<QRadioButton*>()) {
        if (language->text() == "Vietnamese")
            language->click();
    }
    QTest::qWait(510);
    tab->findChild<ProcessButtonWidget*>()->MainButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return service.Requests("/imageAgent/submitGroupTask").size() == 1; }));
    const QJsonArray tasks = service.Requests("/imageAgent/submitGroupTask")[0].Json()["tasks"].toArray();
    ASSERT_EQ(tasks.size(), 1);
    EXPECT_EQ(tasks[0]["prompt"].toString(), "请将图片中的文字翻译为越南语,然后替换回图片中。请保持图片的分辨率。");
}

TEST_F(Translation, APromptFromOutsideOpensTheProductPictureTabWithIt)
{
    page.generatePictureFromPrompt("一双跑鞋");
    EXPECT_TRUE(page.generator()->isVisible());
    EXPECT_EQ(page.generator()->findChild<U7TextEdit*>()->toPlainText(), "一双跑鞋");
}

} // namespace
