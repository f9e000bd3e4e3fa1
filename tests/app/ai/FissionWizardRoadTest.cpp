/*
 * Follows the whole fission wizard from a chosen scheme to the finished cover, checking which page
 * is shown and which button is marked active on the way. The parse tab's signal is emitted
 * directly with a prepared record, so no analysis has to run. From there the storyboard's generate
 * button leads to the results page, whose row is followed until the service has finished the job.
 * The second test checks that the results can be opened while later steps are still locked.
 */
#include "ai/fission/DocGenerateTabWidget.h"
#include "ai/fission/GenResultTabWidget.h"
#include "ai/fission/MaterialTabWidget.h"
#include "ai/fission/ParseDocTabWidget.h"
#include "ai/fission/VideoFissionWidget.h"
#include "ai/fission/VideoResultItem.h"
#include "ai/fission/VideoResultWidget.h"

#include "support/AppCloudPages.h"
#include "support/AppSession.h"
#include "support/CloudService.h"
#include "support/Media.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

using namespace test;
using namespace std::chrono_literals;

namespace {

/// The record of a scheme of three scenes, each with its keyframe, for a product of two pictures.
VideoFissionGenerationData Scheme()
{
    VideoFissionGenerationData data;
    data.goodsInfo.goodsName = "保温杯";
    data.goodsInfo.imagePaths = {MakePicture("road/cup.png", {64, 48}, 1), MakePicture("road/lid.png", {48, 64}, 2)};
    data.duration = 9;
    data.fissionDocument.title = "户外方案";
    for (int n = 1; n <= 3; ++n) {
        // Scene ends fall at 3, 6 and 9 s, while the keyframes below sit at the scene starts 0, 3
        // and 6 s.
        data.sceneChangePoints.push_back({n * 3.0, 0.5, HardCut});
        data.fissionDocument.newDocuments.push_back({QString("分镜%1").arg(n), "画面", "动作", "台词"});
        data.keyframeInfos.push_back(
            {n * 3.0 - 3, MakePicture(QString("road/key%1.jpg").arg(n), {80, 60}, 10 + n), 0.5, n, HardCut});
    }
    return data;
}

// The wizard is declared last and therefore destroyed first, while the service and the session it
// works with still exist.
class FissionRoad : public testing::Test {
protected:
    void SetUp() override
    {
        session.LogIn(service.SignIn());
        wizard.resize(1500, 950);
        wizard.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&wizard));
    }
    void TearDown() override { service.Release(); }

    // Step buttons are numbered from 0, so Step(2) is the storyboard.
    QPushButton* Step(int index) const { return wizard.findChild<QPushButton*>(QString("step_button_%1").arg(index)); }
    QPushButton* Record() const { return wizard.findChild<QPushButton*>("result_button"); }
    QWidget* Shown() const { return wizard.findChild<QStackedWidget*>()->currentWidget(); }
    VideoResultItem* Row() const { return wizard.genResultTab()->results()->items().value(0); }
    QString Status() const
    {
        // Before the first row exists the result is an empty string, which the test below removes
        // from the stages it has seen.
        const FissionResultVideo* video = Row() ? Row()->video() : nullptr;
        return !video ? QString() : video->localPath().isEmpty() ? video->statusText() : "cover";
    }

    CloudService service;
    AppSession session;
    GenerationLog registry;
    VideoFissionWidget wizard;
};

TEST_F(FissionRoad, AChosenSchemeGeneratesWithTheDefaultsAndItsVideoIsFollowedToItsCover)
{
    // The job completes by itself after a few polls, so the stages pass without the test calling
    // EndJobs.
    service.SetPollsPerJob(3);
    // The page is checked right after the signal, so the wizard has to switch within the emit
    // itself.
    Q_EMIT wizard.parseDocTab()->documentSelected(Scheme());
    ASSERT_EQ(Shown(), wizard.docGenerateTab());
    EXPECT_TRUE(Step(2)->property("active").toBool());
    EXPECT_TRUE(wizard.isStepEnabled(VideoFissionWidget::Storyboard));

    wizard.docGenerateTab()->findChild<QPushButton*>("genBtn")->click();

    EXPECT_EQ(Shown(), wizard.genResultTab());
    EXPECT_TRUE(Record()->property("active").toBool());
    // The results page is not one of the steps, so no step button may stay active next to the
    // record button.
    for (int step = 0; step < VideoFissionWidget::kSteps; ++step)
        EXPECT_FALSE(Step(step)->property("active").toBool()) << step;
    QStringList seen;
    ASSERT_TRUE(WaitUntil(
        [&] {
            // Notes a status only when it differs from the last one, so repeated checks of the
            // same stage leave one entry. The list then shows the order of the stages and any that
            // was skipped.
            if (seen.isEmpty() || seen.last() != Status())
                seen << Status();
            return Status() == "cover";
        },
        30s));
    seen.removeAll(QString());
    EXPECT_EQ(seen, (QStringList{"排队中", "生成中 50%", "生成成功，等待预览", "cover"}));
    EXPECT_EQ(service.Requests(kUploadAnnounce).size(), 5);
    ASSERT_EQ(service.Requests(kAiGenerateSubmit).size(), 1);
    const QJsonObject body = service.Requests(kAiGenerateSubmit)[0].Json();
    const QJsonObject params = body["params"].toObject();
    // Nothing was chosen in the storyboard, so these values are the defaults of its boxes.
    EXPECT_EQ(params["modelName"].toString(), "Seedance2");
    EXPECT_EQ(params["quality"].toString(), "720p");
    EXPECT_EQ(params["ratio"].toString(), "9:16");
    EXPECT_EQ(params["refResourceType"].toString(), "Image");
    EXPECT_EQ(params["imageResources"].toArray().size(), 5);
    EXPECT_EQ(body["generateType"].toString(), "TextToVideoAgent");
    EXPECT_TRUE(EveryGenerationEnded());

    // The storyboard keeps what it showed, and the record button leads back to the results.
    Step(2)->click();
    EXPECT_EQ(Shown(), wizard.docGenerateTab());
    EXPECT_EQ(wizard.docGenerateTab()->findChildren<QLabel*>("previewTitle").size(), 3);
    Record()->click();
    EXPECT_EQ(Shown(), wizard.genResultTab());
}

TEST_F(FissionRoad, TheRecordButtonShowsTheResultsBeforeAnyStepIsReached)
{
    // No scheme has been chosen, so the storyboard is out of reach and the click must leave the
    // wizard on its first page.
    Step(2)->click();
    EXPECT_EQ(Shown(), wizard.materialTab());
    Record()->click();
    EXPECT_EQ(Shown(), wizard.genResultTab());
    EXPECT_TRUE(Record()->property("active").toBool());
    EXPECT_FALSE(Step(0)->property("active").toBool());
}

} // namespace
