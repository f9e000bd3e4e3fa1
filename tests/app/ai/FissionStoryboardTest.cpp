/*
 * Tests the storyboard tab, which shows a chosen scheme as aspects, scene cards and reference
 * pictures, lets the user edit them, and then either asks the chat service for new scripts or
 * hands the record on for generation. Tests fill the tab with StartGenerate, act on child widgets
 * found by object name, and read back the shown texts, the tab's record and the emitted signal.
 * Replaced cards linger until their deferred deletion, so many tests flush those events before
 * reading. Regeneration is also run with held, failing and missing answers, and without a login.
 */
#include "ai/fission/DocGenerateTabWidget.h"
#include "shell/controls/DarkComboBox.h"
#include "shell/controls/ImagePreviewItem.h"

#include "support/AppCloudPages.h"
#include "support/AppSession.h"
#include "support/CloudService.h"
#include "support/Media.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

using namespace test;
using namespace std::chrono_literals;

namespace {

constexpr char kChatPath[] = "/aiPrompt/appChatStream/chat/completions";

/// A scheme of three scene scripts over a 15 s span from `start`, cut at 3.2 and 7.5 s into it.
VideoFissionGenerationData Scheme(double start = 0, int pictures = 2)
{
    VideoFissionGenerationData data;
    data.goodsInfo.goodsName = "保温杯";
    for (int n = 1; n <= pictures; ++n)
        data.goodsInfo.imagePaths << MakePicture(QString("goods%1.png").arg(n), {60, 40}, n);
    data.duration = 15;
    // Points are absolute times, so a start of 20 gives 23.2, 27.5 and 35. The last one is the end
    // of the span and not a cut, hence Uniform.
    data.sceneChangePoints = {{start + 3.2, 0.6, HardCut}, {start + 7.5, 0.5, HardCut}, {start + 15, 0, Uniform}};
    data.fissionDocument.title = "户外方案";
    data.fissionDocument.changeDesc1 = "换到户外。";
    for (int n = 1; n <= 3; ++n)
        data.fissionDocument.newDocuments.push_back(
            {QString("旧分镜%1").arg(n), QString("画面%1").arg(n), QString("动作%1").arg(n), QString("台词%1").arg(n)});
    data.videoResult.storyboards.resize(3);
    // Filled by position: product, angle, scene, character, then the rest. Every value is
    // different, so a mixed-up field shows in the comparisons.
    data.newDocDetail = {"杯", "俯拍", "草地", "女生", "特写", "手机", "帐篷", "倒水", "解渴", "清新"};
    return data;
}

// Shows the tab with a user logged in. The helpers read the widgets by object name, so renaming
// one in the tab breaks the tests that look for it.
class Storyboard : public testing::Test {
protected:
    void SetUp() override
    {
        // Environment variables belong to the whole process, so TearDown removes them again to
        // keep them from reaching other tests.
        qputenv("U7_CHAT_MODEL", "vision-model-1");
        session.LogIn(service.SignIn());
        tab.resize(1400, 900);
        tab.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
    }
    void TearDown() override
    {
        service.Release();
        qunsetenv("U7_CHAT_MODEL");
        // Set only by the StoryboardTrouble tests, but cleared here for every test of the fixture;
        // unsetting a missing variable does no harm.
        qunsetenv("U7_TEXT_SILENCE_SECONDS");
    }

    template <typename T = QWidget>
    QList<T*> All(const char* name) const
    {
        QList<T*> shown;
        for (T* each : tab.findChildren<T*>(name)) {
            if (!each->isHidden())
                shown << each;
        }
        return shown;
    }
    QPushButton* Button(const char* name) const { return tab.findChild<QPushButton*>(name); }
    // Unlike All(), this includes hidden labels, so after a second StartGenerate the old cards'
    // texts would be mixed in unless deferred deletions are flushed first.
    QStringList Texts(const char* name) const
    {
        QStringList texts;
        for (QLabel* label : tab.findChildren<QLabel*>(name))
            texts << label->text();
        return texts;
    }
    QStringList Titles() const
    {
        // Cards that are being deleted are hidden first.
        QStringList titles;
        for (QLabel* label : All<QLabel>("previewTitle"))
            titles << label->text();
        return titles;
    }
    QStringList Aspects() const
    {
        QStringList texts;
        for (QTextEdit* edit : All<QTextEdit>("fieldText"))
            texts << edit->toPlainText();
        return texts;
    }
    // Finds the row by structure: it is the second item in the layout of the upload button's
    // parent. Moving either of them in the tab breaks this lookup.
    const QLayout* ReferenceRow() const { return Button("refUpload")->parentWidget()->layout()->itemAt(1)->layout(); }
    QList<ImagePreviewItem2*> Tiles() const
    {
        QList<ImagePreviewItem2*> tiles;
        // Walks the layout, because the order of child objects needn't be the order on screen.
        // Spacers have no widget and other widgets fail the cast, so both are skipped.
        for (int i = 0; i < ReferenceRow()->count(); ++i) {
            if (auto* tile = qobject_cast<ImagePreviewItem2*>(ReferenceRow()->itemAt(i)->widget()))
                tiles << tile;
        }
        return tiles;
    }
    /// The file names of the reference row's tiles in row order, and "upload" where the upload tile is offered.
    QStringList Row() const
    {
        QStringList row;
        for (const ImagePreviewItem2* tile : Tiles())
            row << QFileInfo(tile->ImageFile()).fileName();
        // The word is appended last wherever the tile really sits, so Row() shows whether it is
        // offered but not its position.
        if (!Button("refUpload")->isHidden())
            row << "upload";
        return row;
    }

    CloudService service;
    AppSession session;
    DocGenerateTabWidget tab;
};

TEST_F(Storyboard, ASchemeShowsItsTextsAndAspectsAndTheCopyItsOwn)
{
    VideoFissionGenerationData data = Scheme();
    tab.StartGenerate(data);
    EXPECT_EQ(Texts("mainTitle"), QStringList{"户外方案"});
    EXPECT_EQ(Texts("mainDesc"), QStringList{"换到户外。"});
    // "人物" shows the character and "场景" the scene, though the record keeps the scene first.
    EXPECT_EQ(Texts("fieldTag"), (QStringList{"视角", "人物", "场景", "拍法", "设备", "道具", "动作", "结果", "风格"}));
    EXPECT_EQ(Aspects(), (QStringList{"俯拍", "女生", "草地", "特写", "手机", "帐篷", "倒水", "解渴", "清新"}));
    // Nothing has been edited yet, so there is nothing to regenerate from.
    EXPECT_FALSE(Button("mRegenBtn")->isEnabled());

    // With scripts in dupDocument the same record is shown as the copy: the title and description
    // are fixed texts, and the aspects come from sceneDetail instead of newDocDetail.
    data.dupDocument.newDocuments = data.fissionDocument.newDocuments;
    data.dupDocument.sceneDetail = {"杯", "平视", "厨房", "男生", "跟拍", "相机", "杯垫", "喝水", "满足", "温暖"};
    tab.StartGenerate(data);
    // Carries out the pending deleteLater() calls. Without this, findChildren would still return
    // the previous scheme's labels next to the new ones.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Texts("mainTitle"), QStringList{"原版复刻"});
    EXPECT_EQ(Texts("mainDesc"), QStringList{"完全还原原视频，不做任何改动"});
    EXPECT_EQ(Aspects(), (QStringList{"平视", "男生", "厨房", "跟拍", "相机", "杯垫", "喝水", "满足", "温暖"}));
}

TEST_F(Storyboard, CardsShowTheirSpansFromTheStartOfTheChosenSpan)
{
    // The tags count from the start of the span, so both runs must show the same: with start 20,
    // 23.2 and 27.5 become 3.2 and 7.5, and 35 becomes 15.0.
    for (const double start : {0.0, 20.0}) {
        tab.StartGenerate(Scheme(start));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(Titles(), (QStringList{"旧分镜1", "旧分镜2", "旧分镜3"}));
        EXPECT_EQ(Texts("durationTag"), (QStringList{"0.0 - 3.2sec", "3.2 - 7.5sec", "7.5 - 15.0sec"})) << start;
        EXPECT_EQ(Texts("previewText").mid(0, 3), (QStringList{"画面：画面1", "动作：动作1", "字幕：台词1"}));
    }
    VideoFissionGenerationData fewer = Scheme(20);
    // Leaves 27.5 and 35 for three scripts. The first two cards get 0.0 - 7.5 and 7.5 - 15.0, and
    // the third, with no point left, gets an empty tag.
    fewer.sceneChangePoints.erase(fewer.sceneChangePoints.begin());
    tab.StartGenerate(fewer);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Texts("durationTag"), (QStringList{"0.0 - 7.5sec", "7.5 - 15.0sec", ""}));

    // Sampling points chose keyframes only: without cuts the one scene is the whole span, as the analysis showed it.
    VideoFissionGenerationData sampled = Scheme(20);
    // The last point, 35, less the duration of 15 puts the start at 20. None of the points is a
    // HardCut, so they must not divide the span.
    sampled.sceneChangePoints = {
        {23, 0, Uniform}, {26, 0, Uniform}, {29, 0, Uniform}, {32, 0, Uniform}, {35, 0, Uniform}};
    sampled.fissionDocument.newDocuments.resize(1);
    tab.StartGenerate(sampled);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Texts("durationTag"), QStringList{"0.0 - 15.0sec"});
}

TEST_F(Storyboard, TheReferenceRowTakesAtMostThreeAndOffersTheUploadTileWheneverThereIsRoom)
{
    tab.StartGenerate(Scheme());
    EXPECT_EQ(Row(), (QStringList{"goods1.png", "goods2.png", "upload"}));
    EXPECT_TRUE(Button("genBtn")->isEnabled());

    // Two files are picked with room for one: the row has two of its three places taken, so
    // extra2.png is dropped and the upload tile disappears.
    session.prompts.files = {{MakePicture("extra1.png"), MakePicture("extra2.png")}};
    Button("refUpload")->click();
    EXPECT_EQ(Row(), (QStringList{"goods1.png", "goods2.png", "extra1.png"}));

    // A refill with fewer than three pictures offers the upload tile again.
    tab.StartGenerate(Scheme(0, 1));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Row(), (QStringList{"goods1.png", "upload"}));

    // An empty image stands for the user clearing the tile, which takes it out of the row. No
    // picture is left then, and generating must end in a prompt instead of a signal.
    Q_EMIT Tiles().first()->imageChanged({});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Row(), QStringList{"upload"});
    QSignalSpy generated(&tab, &DocGenerateTabWidget::generateFissionVideo);
    Button("genBtn")->click();
    EXPECT_EQ(session.prompts.texts, QStringList{"请提供商品图片"});
    EXPECT_TRUE(generated.isEmpty());
}

TEST_F(Storyboard, GenerateHandsOnTheTilesPicturesTheChosenModelAndTheTextsOfQualityAndRatio)
{
    struct Choice {
        int model;
        VideoFissionGenerateModel sent;
    };
    tab.StartGenerate(Scheme());
    session.prompts.files = {{MakePicture("extra.png")}};
    Button("refUpload")->click();
    tab.findChild<DarkComboBox*>("qualityBox")->setCurrentText("2K");
    tab.findChild<DarkComboBox*>("ratioBox")->setCurrentText("1:1");
    QSignalSpy generated(&tab, &DocGenerateTabWidget::generateFissionVideo);
    // Only the first element names its type; the list's element type is deduced from it, and the
    // others may stay plain braces.
    for (const Choice choice : {Choice{0, Seedance2}, {1, NewKling}, {2, HappyHorse1}}) {
        tab.findChild<DarkComboBox*>("modelBox")->setCurrentIndex(choice.model);
        Button("genBtn")->click();
        ASSERT_EQ(generated.size(), 1);
        // takeFirst() also empties the spy, so the size check in the next pass again expects
        // exactly one signal.
        const QList<QVariant> sent = generated.takeFirst();
        const auto data = sent[0].value<VideoFissionGenerationData>();
        EXPECT_EQ(sent[1].value<VideoFissionGenerateModel>(), choice.sent);
        EXPECT_EQ(sent[2].toString(), "2K");
        EXPECT_EQ(sent[3].toString(), "1:1");
        // Two product pictures plus the uploaded one: the data sent follows the tiles, not just
        // the pictures the scheme came with.
        EXPECT_EQ(data.goodsInfo.imagePaths.size(), 3);
        EXPECT_TRUE(data.goodsInfo.imagePaths.last().endsWith("extra.png"));
        EXPECT_EQ(data.fissionDocument.newDocuments.size(), 3u);
    }
}

TEST_F(Storyboard, WithoutScenesNothingIsGenerated)
{
    VideoFissionGenerationData data = Scheme();
    data.fissionDocument.newDocuments.clear();
    tab.StartGenerate(data);
    QSignalSpy generated(&tab, &DocGenerateTabWidget::generateFissionVideo);
    Button("genBtn")->click();
    EXPECT_TRUE(generated.isEmpty());
    EXPECT_EQ(session.prompts.texts, QStringList{"没有可生成的分镜，请重新生成分镜"});
}

TEST_F(Storyboard, ARegenerationSendsTheEditedAspectsAndShowsTheNewScriptsWithTheRecordsPictures)
{
    tab.StartGenerate(Scheme());
    session.prompts.files = {{MakePicture("extra.png")}};
    Button("refUpload")->click();
    // Index 2 is the third aspect shown, "场景", so the edit has to arrive in newDocDetail.scene.
    All<QTextEdit>("fieldText")[2]->setPlainText("海边");
    ASSERT_TRUE(Button("mRegenBtn")->isEnabled());

    const Heartbeat beat;
    Button("mRegenBtn")->click();
    EXPECT_TRUE(tab.isRegenerating());
    EXPECT_FALSE(Button("mRegenBtn")->isEnabled());
    ASSERT_TRUE(WaitUntil([&] { return !tab.isRegenerating(); }));
    EXPECT_EQ(beat.NestedBeats(), 0);

    ASSERT_EQ(service.Requests(kChatPath).size(), 1);
    const QString prompt = service.Requests(kChatPath)[0].Json()["messages"][0]["content"][0]["text"].toString();
    EXPECT_TRUE(prompt.contains("海边")) << qPrintable(prompt);
    EXPECT_EQ(tab.record().newDocDetail.scene, "海边");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The new titles come from the service's answer; the scheme's own began with "旧".
    EXPECT_EQ(Titles(), (QStringList{"分镜1", "分镜2", "分镜3"}));
    // extra.png is gone, since new scripts refill the row from the record, which never held the
    // uploaded picture.
    EXPECT_EQ(Row(), (QStringList{"goods1.png", "goods2.png", "upload"}));
    EXPECT_EQ(Button("mRegenBtn")->text(), "✣  重新生成分镜");
    EXPECT_TRUE(Button("mRegenBtn")->isEnabled());
    EXPECT_TRUE(Button("genBtn")->isEnabled());
}

TEST_F(Storyboard, WhileScriptsAreWrittenASecondRunIsRefusedAndAnotherSchemeIsNotOverwrittenByTheAnswer)
{
    service.Script(kChatPath, {.hold = true});
    tab.StartGenerate(Scheme());
    // The edit is needed because the regenerate button is disabled for an untouched scheme, and
    // clicking a disabled button does nothing.
    All<QTextEdit>("fieldText")[0]->setPlainText("仰拍");
    VideoFissionGenerationData other = Scheme(20);
    other.fissionDocument.newDocuments.resize(2);
    other.fissionDocument.newDocuments[1].title = "另一方案";
    Button("mRegenBtn")->click();
    // The held answer leaves the window to the user, who cannot start a second run but can choose another scheme.
    RunEventsFor(200ms);
    EXPECT_TRUE(tab.isRegenerating());
    EXPECT_FALSE(Button("genBtn")->isEnabled());
    Button("mRegenBtn")->click();
    // Replaces the scheme while the request is still out. The answer released next belongs to the
    // old scheme and must be dropped, which the two titles and the record's two scripts confirm.
    tab.StartGenerate(other);
    service.Release(kChatPath);
    ASSERT_TRUE(WaitUntil([&] { return !tab.isRegenerating(); }));

    EXPECT_EQ(service.Requests(kChatPath).size(), 1);
    EXPECT_FALSE(tab.isRegenerating());
    EXPECT_EQ(Titles(), (QStringList{"旧分镜1", "另一方案"}));
    EXPECT_EQ(tab.record().fissionDocument.newDocuments.size(), 2u);
    EXPECT_TRUE(Button("genBtn")->isEnabled());
}

// A fault for the chat request, with the name used as the test's suffix.
struct Trouble {
    const char* name;
    Fault fault;
};

class StoryboardTrouble : public Storyboard, public testing::WithParamInterface<Trouble> {};

TEST_P(StoryboardTrouble, KeepsTheScriptsSaysWhyAndEndsTheBusyState)
{
    // Shortens the time the client accepts silence, so that the NoReply case ends well within the
    // 40 seconds allowed below.
    qputenv("U7_TEXT_SILENCE_SECONDS", "2");
    service.Script(kChatPath, GetParam().fault);
    tab.StartGenerate(Scheme());
    All<QTextEdit>("fieldText")[0]->setPlainText("仰拍");

    const Heartbeat beat;
    Button("mRegenBtn")->click();
    ASSERT_TRUE(WaitUntil([&] { return !tab.isRegenerating(); }, 40s));
    // The window went on at its own pace while the service was awaited.
    EXPECT_EQ(beat.NestedBeats(), 0);
    EXPECT_LT(beat.LongestGap(), 500ms);

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Titles(), (QStringList{"旧分镜1", "旧分镜2", "旧分镜3"}));
    EXPECT_EQ(tab.record().fissionDocument.newDocuments.size(), 3u);
    const QLabel* error = tab.findChild<QLabel*>("regenError");
    EXPECT_FALSE(error->isHidden());
    EXPECT_FALSE(error->text().isEmpty());
    EXPECT_FALSE(tab.isRegenerating());
    EXPECT_EQ(Button("mRegenBtn")->text(), "✣  重新生成分镜");
    EXPECT_TRUE(Button("mRegenBtn")->icon().isNull());
    EXPECT_TRUE(Button("genBtn")->isEnabled());
    // A failed regeneration must leave the old scripts usable, so generating from them still sends
    // its signal.
    QSignalSpy generated(&tab, &DocGenerateTabWidget::generateFissionVideo);
    Button("genBtn")->click();
    EXPECT_EQ(generated.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Roads, StoryboardTrouble,
                         testing::Values(Trouble{"Http500", {.status = 500}}, Trouble{"LoginExpired", {.code = 40302}},
                                         Trouble{"NoReply", {.hang = true}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Stays outside the Storyboard fixture because that one logs in during SetUp.
TEST(StoryboardWithoutLogin, KeepsTheEditsAndAsksNothing)
{
    CloudService service;
    AppSession session;
    const DeclinedLogins declined;
    DocGenerateTabWidget tab;
    tab.StartGenerate(Scheme());
    // Index 8 is the last of the nine aspects, "风格", which the record keeps as `style`. The edit
    // is stored even though the declined login stops the request.
    tab.findChildren<QTextEdit*>("fieldText")[8]->setPlainText("复古");
    tab.findChild<QPushButton*>("mRegenBtn")->click();
    EXPECT_EQ(declined.count, 1);
    EXPECT_EQ(tab.record().newDocDetail.style, "复古");
    EXPECT_TRUE(service.Requests(kChatPath).isEmpty());
    EXPECT_FALSE(tab.isRegenerating());
}

} // namespace
