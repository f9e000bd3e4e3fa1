/*
 * Runs a sticker's smart cut-out from the click on its page to the finished file, against a
 * loopback service that the tests can make hold, refuse, stay silent or leave a job running. A
 * switched-on sticker normally goes through upload, submission and polling, while the manager's
 * signal fills a map of progress reports by clip id. The tests wait on that map, where a final 100
 * means the job is over, whether it succeeded or failed. They then look at the sticker's image,
 * the number of requests the service logged and the prompts the user got.
 */
#include "clipmodel/U7DraftResourceMgr.h"
#include "clips/U7DecalClip.h"
#include "foundation/DraftWorkHold.h"
#include "foundation/U7TempFileManager.h"
#include "properties/PropertyWidget.h"
#include "properties/video/DecalCutOutManager.h"
#include "properties/video/VideoColorFilterPropetySub.h"
#include "support/AppCloudPages.h"
#include "support/AppInput.h"
#include "support/AppSession.h"
#include "support/CloudService.h"
#include "support/Media.h"
#include "support/Wait.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace test;

namespace {

/// A sticker's colour key page in the property panel, with the user logged in to the loopback service.
class CutOut : public testing::Test {
protected:
    void SetUp() override
    {
        draft.LogIn(service.SignIn());
        panel.resize(420, 900);
        // The panel has to be on screen, because isVisible() is false for any widget whose window
        // is hidden.
        ASSERT_TRUE(ShowActive(panel));
        // The panel is the connection's context, so its destruction ends the connection and
        // signals during a later test do not reach this fixture's map.
        QObject::connect(DecalCutOutManager::GetInstance(), &DecalCutOutManager::CutoutTaskStatusUpdate, &panel,
                         [this](const QString& clipId, int percent) { reports[clipId] << percent; });
    }

    // Gives null when the added clip is not a decal.
    U7DecalClip* AddSticker(const QString& picture)
    {
        return dynamic_cast<U7DecalClip*>(draft.Add(picture, draft->GetTimeLength()));
    }
    // Selects the clip before changing the page, and gives null when the panel answers with
    // another kind of page. Opening a second sticker moves the panel on from the first, whose job
    // keeps running.
    VideoColorFilterPropetySub* Open(U7TrackClip* clip)
    {
        draft->SelectTrackClip({clip});
        return qobject_cast<VideoColorFilterPropetySub*>(
            panel.changeToPage(PropertyPageId::Video_Base_ColorFilter, clip));
    }
    /// Turns on the smart cut-out of the clip, as the user does on its page.
    void SwitchOn(U7TrackClip* clip)
    {
        // A failed assertion here leaves only this helper, not the calling test, which then goes
        // on to its own waits.
        VideoColorFilterPropetySub* page = Open(clip);
        ASSERT_TRUE(page);
        auto* box = page->findChild<QCheckBox*>("bgRemoveCheckBox");
        ASSERT_TRUE(box && box->isVisible());
        QTest::mouseClick(box, Qt::LeftButton);
    }
    // Looks at the last report only: 0, 80, 100 has ended and 0, 80 has not. A clip without
    // reports gives an empty list and so false. Success has to be checked separately through the
    // cut-out image.
    bool Ended(const U7TrackClip* clip) { return reports.value(clip->GetIDString()).endsWith(100); }
    // The added slash keeps out sibling folders: with the folder "/d/res", the file
    // "/d/res2/a.png" does not match. An empty path fails the isFile() check.
    static bool InDraft(const QString& file)
    {
        return QFileInfo(file).isFile() &&
               file.startsWith(U7DraftResourceMgr::GetInstance().GetDraftResourceDir() + '/');
    }

    // Members are destroyed in reverse order, so the service outlives the draft and the panel.
    CloudService service;
    AppDraft draft;
    PropertyWidget panel;
    QMap<QString, QList<int>> reports;
};

TEST_F(CutOut, TheSwitchCutsTheStickerOutAndShowsTheJobsProgress)
{
    U7DecalClip* sticker = AddSticker(MakePicture("cut/one.png", {160, 90}, 1));
    ASSERT_TRUE(sticker);
    SwitchOn(sticker);
    auto* progress = panel.CurrentPage()->findChild<QLabel*>("label_remBgProgress");
    ASSERT_TRUE(WaitUntil([&] { return progress->isVisible(); }));
    EXPECT_TRUE(progress->text().startsWith("处理中: "));
    ASSERT_TRUE(WaitUntil([&] { return Ended(sticker); }, std::chrono::minutes(1)));
    EXPECT_FALSE(progress->isVisible());

    const QList<int> seen = reports.value(sticker->GetIDString());
    EXPECT_EQ(seen.first(), 0);
    // Repeated values pass: 0, 80, 80, 100 is sorted, while 0, 80, 40, 100 would fail as progress
    // that runs backwards.
    EXPECT_TRUE(std::ranges::is_sorted(seen)) << testing::PrintToString(seen);
    EXPECT_TRUE(seen.contains(80));
    EXPECT_TRUE(sticker->GetBackgroundRemove());
    // The files are copies in the draft's own folder, so that the draft keeps them.
    EXPECT_TRUE(InDraft(sticker->GetCutoutImage())) << sticker->GetCutoutImage().toStdString();
    const QList<LoggedRequest> submits = service.Requests(kMediaProcessSubmit);
    ASSERT_EQ(submits.size(), 1);
    const QJsonObject body = submits[0].Json();
    EXPECT_EQ(body["processType"].toString(), "ImageErase");
    // A picture is its own cover, so one upload serves both ids. Two missing ids would be equal as
    // well, hence the look at the uploaded data next.
    EXPECT_EQ(body["inputResourceId"], body["inputCoverResourceId"]);
    EXPECT_FALSE(service.Uploaded(body["inputResourceId"].toInt()).isEmpty());
}

// An export reads the draft on a worker: a cut-out that ends meanwhile goes on its sticker only after it.
TEST_F(CutOut, AJobThatEndsWhileAWorkerReadsTheDraftIsAppliedOnlyAfterIt)
{
    U7DecalClip* sticker = AddSticker(MakePicture("cut/held.png", {160, 90}, 2));
    ASSERT_TRUE(sticker);
    // Taken before the job starts, and kept in an optional so that reset() can let go of it in the
    // middle of the test.
    auto hold = std::make_optional<DraftWorkHold>();
    SwitchOn(sticker);
    ASSERT_TRUE(WaitUntil([&] { return !service.Requests(kMediaProcessSubmit).isEmpty(); }, std::chrono::minutes(1)));
    // Long enough for the job's answer to have come.
    RunEventsFor(std::chrono::seconds(8));
    // The closing report is held back together with the image, so the progress does not claim an
    // end that the sticker has not seen.
    EXPECT_FALSE(Ended(sticker));
    EXPECT_TRUE(sticker->GetCutoutImage().isEmpty()) << sticker->GetCutoutImage().toStdString();
    hold.reset();
    ASSERT_TRUE(WaitUntil([&] { return Ended(sticker); }, std::chrono::minutes(1)));
    EXPECT_TRUE(InDraft(sticker->GetCutoutImage())) << sticker->GetCutoutImage().toStdString();
}

TEST_F(CutOut, StickersOfOnePictureShareOneJobAndLaterOnesTakeItsResultAtOnce)
{
    const QString picture = MakePicture("cut/shared.png", {160, 90}, 2);
    // With 0 a job does not end by itself but runs until EndJobs(), which lets the test decide
    // what happens while it is running.
    service.SetPollsPerJob(0);
    U7DecalClip* first = AddSticker(picture);
    U7DecalClip* second = AddSticker(picture);
    SwitchOn(first);
    // The first poll proves that the job was accepted, so the second sticker joins a running job.
    ASSERT_TRUE(WaitUntil([&] { return !service.Requests(kMediaProcessPoll).isEmpty(); }, std::chrono::minutes(1)));
    SwitchOn(second);
    service.EndJobs();
    ASSERT_TRUE(WaitUntil([&] { return Ended(first) && Ended(second); }, std::chrono::minutes(1)));
    EXPECT_FALSE(first->GetCutoutImage().isEmpty());
    EXPECT_FALSE(second->GetCutoutImage().isEmpty());
    EXPECT_EQ(service.Requests(kMediaProcessSubmit).size(), 1);

    U7DecalClip* third = AddSticker(picture);
    SwitchOn(third);
    // Checked right after the click, with no wait: a cached result is applied before the click
    // returns. No report is sent for it, so waiting for Ended(third) would time out.
    EXPECT_TRUE(InDraft(third->GetCutoutImage()));
    EXPECT_FALSE(reports.contains(third->GetIDString()));
    EXPECT_EQ(service.Requests(kUploadAnnounce).size(), 1);

    // Files of the cache that are gone make it a miss: the picture is cut out anew.
    ASSERT_TRUE(QDir(U7TempFileManager::GetInstance().GetTempDir("cutout")).removeRecursively());
    U7DecalClip* fourth = AddSticker(picture);
    // The earlier job has already left polls in the log, so the wait needs a higher count than
    // this one, not just a log that is not empty.
    const qsizetype polls = service.Requests(kMediaProcessPoll).size();
    SwitchOn(fourth);
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kMediaProcessPoll).size() > polls; }, std::chrono::minutes(1)));
    service.EndJobs();
    ASSERT_TRUE(WaitUntil([&] { return Ended(fourth); }, std::chrono::minutes(1)));
    EXPECT_TRUE(InDraft(fourth->GetCutoutImage()));
    // The total for all four stickers: one job for the first three and one for the fourth.
    EXPECT_EQ(service.Requests(kMediaProcessSubmit).size(), 2);
}

TEST_F(CutOut, AStickerDeletedWhileItsJobRunsGetsNothingAndItsProgressEnds)
{
    service.SetPollsPerJob(0);
    U7DecalClip* sticker = AddSticker(MakePicture("cut/deleted.png", {160, 90}, 3));
    // Taken before the removal, so that the later checks need not touch the sticker.
    const QString id = sticker->GetIDString();
    SwitchOn(sticker);
    ASSERT_TRUE(WaitUntil([&] { return !service.Requests(kMediaProcessPoll).isEmpty(); }, std::chrono::minutes(1)));
    draft->RemoveClip({sticker}, {});
    ASSERT_EQ(draft->FindClipInTree(id), nullptr);
    service.EndJobs();
    // The job still has to report its end under the old id, or a progress display for it would
    // never finish.
    ASSERT_TRUE(WaitUntil([&] { return reports.value(id).endsWith(100); }, std::chrono::minutes(1)));
    EXPECT_TRUE(draft->GetClips().empty());
}

TEST_F(CutOut, TwoPicturesAtOnceEachGetTheirOwnCutOut)
{
    service.Script(kMediaProcessSubmit, {.hold = true});
    U7DecalClip* red = AddSticker(MakePicture("cut/a.png", {160, 90}, 4));
    U7DecalClip* blue = AddSticker(MakePicture("cut/b.png", {90, 160}, 5));
    SwitchOn(red);
    SwitchOn(blue);
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kUploadAnnounce).size() == 2; }, std::chrono::minutes(1)));
    // Gives a second submission time to show up, since the count below would prove nothing if read
    // at once. Both uploads are already announced, so only the submissions queue.
    RunEventsFor(std::chrono::milliseconds(800));
    // The second waits until the first one's submission is answered.
    EXPECT_EQ(service.Requests(kMediaProcessSubmit).size(), 1);
    service.Release(kMediaProcessSubmit);
    ASSERT_TRUE(WaitUntil([&] { return Ended(red) && Ended(blue); }, std::chrono::minutes(1)));
    EXPECT_EQ(service.Requests(kMediaProcessSubmit).size(), 2);
    ASSERT_FALSE(red->GetCutoutImage().isEmpty());
    ASSERT_FALSE(blue->GetCutoutImage().isEmpty());
    // Each takes the result of its own job.
    EXPECT_NE(red->GetCutoutImage(), blue->GetCutoutImage());
}

// One way for a job to fail. An empty path with a default fault means that the requests go through
// and the job itself ends with the given status. The name becomes the test's suffix and part of
// the picture's file name, so it must be unique and made of letters and digits. The message is
// compared as a beginning, so a case can leave out an ending that varies.
struct FailureCase {
    const char* name;
    const char* path;
    Fault fault;
    QString message;
    QString status = {}; ///< How the job ends, when it was accepted.
};

// Code 40302 must lead to the login prompt from a submission and from a poll alike. The last two
// cases differ only in the letter case of the status, and both spellings must count as failure.
const FailureCase kFailures[] = {
    {"RefusedUpload", kUploadAnnounce, {.code = 500}, "图像抠图提交失败"},
    {"SubmitRefused", kMediaProcessSubmit, {.code = 20001}, "提交图像抠图任务失败"},
    {"SubmitHttp500", kMediaProcessSubmit, {.status = 500}, "提交图像抠图任务失败"},
    {"SubmitLoginExpired", kMediaProcessSubmit, {.code = 40302}, "请先登录"},
    {"PollRefused", kMediaProcessPoll, {.code = 20001, .msg = "lost"}, "图像抠图任务失败,原因: lost"},
    {"PollLoginExpired", kMediaProcessPoll, {.code = 40302}, "请先登录"},
    {"PollHttp500", kMediaProcessPoll, {.status = 500}, "图像抠图任务失败,原因: "},
    {"JobErrorUpperCase", "", {}, "图像抠图任务失败", "ERROR"},
    {"JobErrorTitleCase", "", {}, "图像抠图任务失败", "Error"},
};

class CutOutFailure : public CutOut, public testing::WithParamInterface<FailureCase> {};

TEST_P(CutOutFailure, EndsTheProgressLeavesTheStickerUncutAndPollsNoMore)
{
    const FailureCase& failure = GetParam();
    const MediaJobFailure job{failure.path, failure.fault, failure.status};
    // The faults must be in place before the switch sends the first request.
    job.Script(service);
    U7DecalClip* sticker = AddSticker(MakePicture(QString("cut/%1.png").arg(failure.name), {160, 90}, 6));
    SwitchOn(sticker);
    ASSERT_TRUE(job.EndTakenJob(service));
    ASSERT_TRUE(WaitUntil([&] { return Ended(sticker); }, std::chrono::minutes(1)));
    EXPECT_TRUE(sticker->GetCutoutImage().isEmpty());
    // Told once, with the job's reason.
    ASSERT_FALSE(draft.prompts.texts.isEmpty());
    // Other prompts may come before it, but the last text must not be repeated: "a", "b" passes
    // and "b", "b" fails.
    EXPECT_EQ(draft.prompts.texts.count(draft.prompts.texts.last()), 1)
        << draft.prompts.texts.join(" | ").toStdString();
    EXPECT_TRUE(draft.prompts.texts.last().startsWith(failure.message))
        << draft.prompts.texts.join(" | ").toStdString();
    EXPECT_TRUE(PolledNoMore(service, std::chrono::milliseconds(2500)));
}

INSTANTIATE_TEST_SUITE_P(Roads, CutOutFailure, testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// A service that never answers the upload, the submission or a state request: the job waits out the client's limit
// and ends as for any failure, while the window goes on at its own pace, never inside a wait of the job's.
const FailureCase kSilences[] = {
    {"Upload", kUploadAnnounce, {.hang = true}, "图像抠图提交失败"},
    {"Submit", kMediaProcessSubmit, {.hang = true}, "提交图像抠图任务失败"},
    {"Poll", kMediaProcessPoll, {.hang = true}, "图像抠图任务失败"},
};

class CutOutSilence : public CutOut, public testing::WithParamInterface<FailureCase> {};

TEST_P(CutOutSilence, KeepsTheWindowAnsweringAndEndsTheProgress)
{
    service.Script(GetParam().path, GetParam().fault);
    U7DecalClip* sticker = AddSticker(MakePicture(QString("cut/silent%1.png").arg(GetParam().name), {160, 90}, 8));
    // The page is made first: its making is no wait for the service.
    ASSERT_TRUE(Open(sticker));
    // Lets the events left from opening the page run out before the heartbeat starts measuring.
    RunEventsFor(std::chrono::milliseconds(200));
    const Heartbeat heartbeat;
    SwitchOn(sticker);
    ASSERT_TRUE(WaitUntil([&] { return Ended(sticker); }, std::chrono::minutes(1)));
    // The two checks catch different waits. A nested event loop keeps the beats coming but marks
    // them as nested, while a blocking call stops them and shows as a long gap.
    EXPECT_EQ(heartbeat.NestedBeats(), 0);
    EXPECT_LT(heartbeat.LongestGap(), std::chrono::milliseconds(500));
    EXPECT_TRUE(sticker->GetCutoutImage().isEmpty());
    ASSERT_FALSE(draft.prompts.texts.isEmpty());
    EXPECT_TRUE(draft.prompts.texts.last().startsWith(GetParam().message))
        << draft.prompts.texts.join(" | ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Roads, CutOutSilence, testing::ValuesIn(kSilences),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CutOut, AJobThatNeverEndsIsGivenUpAtTheLimitAndPolledNoMore)
{
    // A named object lives until the test returns; a temporary would be gone before the job
    // starts.
    const ShortCloudWaits waits;
    service.SetPollsPerJob(0);
    U7DecalClip* sticker = AddSticker(MakePicture("cut/endless.png", {160, 90}, 7));
    SwitchOn(sticker);
    ASSERT_TRUE(WaitUntil([&] { return Ended(sticker); }, std::chrono::minutes(1)));
    EXPECT_TRUE(sticker->GetCutoutImage().isEmpty());
    // Compares the whole list, so this must be the only prompt.
    EXPECT_EQ(draft.prompts.texts, QStringList{"图像抠图任务失败,原因: 服务无响应，请稍后重试"});
    // More than one poll shows that the job was asked about repeatedly before it was given up, not
    // dropped after the first answer.
    EXPECT_GT(service.Requests(kMediaProcessPoll).size(), 1);
    EXPECT_TRUE(PolledNoMore(service, std::chrono::milliseconds(500)));
}

TEST_F(CutOut, AVideoHasNoCutOutRows)
{
    U7TrackClip* video = draft.Add(MakeVideo("cut/video.mp4", {.size = {320, 180}}));
    VideoColorFilterPropetySub* page = Open(video);
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->findChild<QCheckBox*>("bgRemoveCheckBox")->isVisible());
    EXPECT_FALSE(page->findChild<QWidget*>("blur")->isVisible());
    // Also proves that the page is on screen, without which the two hidden rows above would mean
    // nothing.
    EXPECT_TRUE(page->findChild<QCheckBox*>("colorCheckBox")->isVisible());
}

} // namespace
