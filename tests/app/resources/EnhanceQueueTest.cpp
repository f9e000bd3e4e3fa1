/*
 * Exercises the one shared queue that makes enhanced copies of a draft's videos and pictures and
 * switches the clips over to them. Enqueue takes a clip id, a source path and a level for each
 * job, and the folder for the copies. Jobs run one after another and their results arrive while
 * events run, hence the waits after each request. Level 2 first needs a network file, which is
 * checked or downloaded behind a progress box. What a cancelled, replaced or removed job leaves is
 * read from the queue's state, the clip's level, the encoder processes and the folder.
 */
#include "aimodels/HighResWorker.h"
#include "aimodels/U7LocalAi.h"
#include "aimodels/U7ModelStore.h"
#include "clips/U7DecalClip.h"
#include "clips/U7VideoClip.h"
#include "resources/ai/EnhanceTaskQueue.h"
#include "resources/ai/EnsureUltraEnhanceModel.h"

#include "support/AppEditor.h"
#include "support/AppSession.h"
#include "support/Media.h"
#include "support/ModelServer.h"
#include "support/Sandbox.h"
#include "support/Wait.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <fstream>

using namespace test;

namespace {

/// Encoders that this process started and that are still there.
int EncoderProcesses()
{
    int count = 0;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        // Entries that are no process either cannot be read this way or do not have "(ffmpeg)" as
        // their second field.
        std::ifstream stat(("/proc/" + entry + "/stat").toStdString());
        std::string pid, name, state;
        long parent = 0;
        // The line starts with pid, name in brackets, state and parent: "812 (ffmpeg) S 790"
        // counts if this process is 790. Only direct children count, and one that has ended but
        // was not yet waited for still does, as the state is read but not compared.
        if (stat >> pid >> name >> state >> parent)
            count += parent == getpid() && name == "(ffmpeg)" ? 1 : 0;
    }
    return count;
}

class EnhanceQueue : public testing::Test {
protected:
    static QString LongVideo()
    {
        // 250 frames at 25 a second make ten seconds, enough work for a test to step in while the
        // job runs; the short video lasts one second. Being static, each is made once and then
        // reused.
        static const QString file =
            MakeVideo("long.mp4", {.size = {640, 360}, .frames = 250, .rate = "25", .sound = "sine=440"});
        return file;
    }
    static QString ShortVideo()
    {
        static const QString file = MakeVideo("short.mp4", {.size = {320, 180}, .frames = 25, .rate = "25"});
        return file;
    }

    QString Folder() const
    {
        const QString folder = ScratchPath("enhanced");
        // mkpath also succeeds when the folder exists, so every call gives the same usable path.
        QDir().mkpath(folder);
        return folder;
    }
    static int Level(U7TrackClip* clip)
    {
        // The clip has to be a video or a decal clip, which is what a picture becomes; the second
        // cast is not checked for null.
        if (auto* video = dynamic_cast<U7VideoClip*>(clip))
            return video->GetEnhanceLevel();
        return dynamic_cast<U7DecalClip*>(clip)->GetEnhanceLevel();
    }
    /// Until the clip's job has started for real.
    [[nodiscard]] bool WaitForProgress(const QString& id) const
    {
        // Processing alone is not enough: Enqueue sets that state before it returns, when the
        // worker may not have done anything yet.
        return WaitUntil(
            [&] { return queue.GetState(id) == EnhanceTaskQueue::Processing && queue.GetProgress(id) > 0; });
    }

    AppDraft draft;
    // The queue outlives the test's draft, so the tests ask about it by the ids of their own
    // clips.
    EnhanceTaskQueue& queue = EnhanceTaskQueue::Instance();
};

TEST_F(EnhanceQueue, SwitchesVideosAndPicturesToTheirEnhancedCopiesOneAfterAnother)
{
    U7TrackClip* video = draft.Add(ShortVideo());
    U7TrackClip* picture = draft.Add(MakePicture("picture.png", {160, 90}));
    ASSERT_TRUE(video && picture);
    // The last number is the level asked for. The picture asks for 0 and still ends at level 1.
    queue.Enqueue({{video->GetIDString(), ShortVideo(), 1}, {picture->GetIDString(), picture->GetFilepath(), 0}},
                  Folder());
    // No events have run since Enqueue, so these states were set by the call itself: the first job
    // has started and the second waits for it.
    EXPECT_EQ(queue.GetState(video->GetIDString()), EnhanceTaskQueue::Processing);
    EXPECT_EQ(queue.GetState(picture->GetIDString()), EnhanceTaskQueue::Queued);
    EXPECT_EQ(queue.StatusText(picture->GetIDString()), "排队中");
    ASSERT_TRUE(WaitUntil([&] { return Level(video) == 1 && Level(picture) == 1; }, std::chrono::minutes(1)));
    // The clip's level changes before the queue has let go of the job, so the end of the job needs
    // a wait of its own.
    ASSERT_TRUE(WaitUntil([&] { return queue.GetState(picture->GetIDString()) == EnhanceTaskQueue::None; }));
    EXPECT_EQ(queue.StatusText(video->GetIDString()), "");
    // The finished job is forgotten, and these are the same answers an unknown id gets: level 1
    // and progress 0.
    EXPECT_EQ(queue.GetLevel(video->GetIDString()), 1);
    EXPECT_EQ(queue.GetProgress(video->GetIDString()), 0);
    // Only playback moves to the copy; the clip still remembers the original as its source.
    EXPECT_TRUE(dynamic_cast<U7VideoClip*>(video)->GetPlaybackDecodePath().contains("enhance"));
    EXPECT_EQ(dynamic_cast<U7VideoClip*>(video)->GetEnhanceSourcePath(), ShortVideo());
}

// The ultra HD network installed before this run is loaded to tell whether it is one, which takes a while: the window
// beats on meanwhile, and the job follows once it is found good.
TEST_F(EnhanceQueue, AnUltraJobWhoseModelIsStillToBeLookedAtDoesNotHoldUpTheWindow)
{
    const QString real = SharedModelAs(U7EnhanceModelStore::kModelFile);
    if (real.isEmpty())
        GTEST_SKIP() << "the real upscaler is not in the shared models folder beside the source tree";
    ASSERT_TRUE(QFile::copy(real, U7ModelStore::ModelPath(U7EnhanceModelStore::kModelFile)));
    U7TrackClip* video = draft.Add(ShortVideo());
    // Stretches the load to two seconds, so loading on the window's thread would leave a gap well
    // over the one second allowed below.
    U7LocalAi::SetTestLoadDelay(std::chrono::seconds(2));
    // Nothing is downloaded, and the box does not say that something is.
    QStringList boxTexts;
    // Has to be set up before Enqueue, which brings up the box.
    WhenDialogOpens("ProgressDialog", [&](QWidget& box) {
        for (const QLabel* label : box.findChildren<QLabel*>())
            boxTexts << label->text();
    });
    const Heartbeat beat;
    queue.Enqueue({{video->GetIDString(), ShortVideo(), 2}}, Folder());
    // The outcome is kept instead of asserted at once, so that the delay is taken back even when
    // the wait fails and does not slow later loads.
    const bool enhanced = WaitUntil([&] { return Level(video) == 2; }, std::chrono::minutes(2));
    U7LocalAi::SetTestLoadDelay({});
    ASSERT_TRUE(enhanced) << queue.StatusText(video->GetIDString()).toStdString();
    EXPECT_TRUE(boxTexts.contains("正在准备超清模型...")) << boxTexts.join(" | ").toStdString();
    EXPECT_FALSE(boxTexts.join(' ').contains("下载")) << boxTexts.join(" | ").toStdString();
    EXPECT_LT(beat.LongestGap(), std::chrono::seconds(1));
    EXPECT_EQ(U7EnhanceModelStore::Instance().ReadyIfKnown(), true);
}

TEST_F(EnhanceQueue, AClipAskedForAgainAfterItsJobWasCancelledIsEnhancedAfterAll)
{
    U7TrackClip* video = draft.Add(LongVideo());
    const QString id = video->GetIDString();
    queue.Enqueue({{id, LongVideo(), 1}}, Folder());
    ASSERT_TRUE(WaitForProgress(id));
    queue.CancelClips({id});
    EXPECT_EQ(queue.GetState(id), EnhanceTaskQueue::None);
    // Before the stopped worker has reported its end.
    queue.Enqueue({{id, LongVideo(), 1}}, Folder());
    // Queued and not Processing, because the cancelled job's worker keeps its place until it has
    // reported.
    EXPECT_EQ(queue.GetState(id), EnhanceTaskQueue::Queued);
    ASSERT_TRUE(WaitUntil([&] { return Level(video) == 1; }, std::chrono::minutes(2)));
    EXPECT_TRUE(WaitUntil([&] { return queue.GetState(id) == EnhanceTaskQueue::None; }));
}

TEST_F(EnhanceQueue, AnotherSourceOfTheRunningClipReplacesItsJob)
{
    U7TrackClip* video = draft.Add(LongVideo());
    const QString id = video->GetIDString();
    queue.Enqueue({{id, LongVideo(), 1}}, Folder());
    ASSERT_TRUE(WaitForProgress(id));
    // The first job's result never arrives: the clip ends on the copy of the second file.
    queue.Enqueue({{id, ShortVideo(), 1}}, Folder());
    EXPECT_EQ(queue.GetState(id), EnhanceTaskQueue::Queued);
    ASSERT_TRUE(WaitUntil([&] { return Level(video) == 1; }, std::chrono::minutes(2)));
    // Level 1 would look the same for either source. Only the copy's name tells them apart, so it
    // is compared with the cache name worked out for the short video.
    EXPECT_TRUE(dynamic_cast<U7VideoClip*>(video)->GetPlaybackDecodePath().contains(
        QFileInfo(HighResWorker::CacheFilePath(ShortVideo(), Folder(), 1)).completeBaseName()));
}

TEST_F(EnhanceQueue, RemovingTheClipMidJobStopsItsWorkerAndLeavesNothingBehind)
{
    U7TrackClip* video = draft.Add(LongVideo());
    const QString id = video->GetIDString();
    queue.Enqueue({{id, LongVideo(), 1}}, Folder());
    ASSERT_TRUE(WaitForProgress(id));
    // Shows that there is an encoder to stop; otherwise finding none afterwards would prove
    // nothing.
    ASSERT_EQ(EncoderProcesses(), 1);
    draft->RemoveClip({video}, {});
    // The removal reaches the queue within the call, but the encoder and its files take a moment
    // to go, so those are waited for. Hidden files are listed too, so an unfinished copy under a
    // hidden name would be found.
    EXPECT_EQ(queue.GetState(id), EnhanceTaskQueue::None);
    EXPECT_TRUE(WaitUntil([&] { return EncoderProcesses() == 0; }));
    EXPECT_TRUE(WaitUntil([&] { return QDir(Folder()).entryList(QDir::Files | QDir::Hidden).isEmpty(); }));
}

TEST_F(EnhanceQueue, ACancelOrARemovalWhileTheUltraModelDownloadsEndsTheJobAndLeavesNothing)
{
    const QString model = test::SharedModelAs(U7EnhanceModelStore::kModelFile);
    if (model.isEmpty())
        GTEST_SKIP() << "the real upscaler is not in the shared models folder beside the source tree";
    const ModelServer server;
    server.Serve(U7EnhanceModelStore::kModelFile, model);
    server.Script(U7EnhanceModelStore::kModelFile, {.hold = true});
    U7TrackClip* cancelled = draft.Add(ShortVideo());
    U7TrackClip* removed = draft.Add(ShortVideo());
    const QString cancelledId = cancelled->GetIDString();
    const QString removedId = removed->GetIDString();
    const struct {
        QString id;
        std::function<void()> stop;
    } cases[] = {
        {cancelledId, [&] { queue.CancelClips({cancelledId}); }},
        {removedId, [&] { draft->RemoveClip({removed}, {}); }},
    };
    for (const auto& [id, stop] : cases) {
        // The request waits in the download's box; the stop comes while it shows, and the download ends after.
        QTimer::singleShot(300, stop);
        QTimer::singleShot(600, [&] { server.Release(U7EnhanceModelStore::kModelFile); });
        queue.Enqueue({{id, ShortVideo(), 2}}, Folder());
        EXPECT_EQ(queue.GetState(id), EnhanceTaskQueue::None) << id.toStdString();
        // The download itself still completes. The model is then removed and the server told to
        // hold again, so that the second case also has to wait for a download.
        ASSERT_TRUE(WaitUntil([] { return U7EnhanceModelStore::ModelsReady(); }));
        QFile::remove(U7EnhanceModelStore::ResolvedModelPath());
        server.Script(U7EnhanceModelStore::kModelFile, {.hold = true});
    }
    // Nothing ran for either.
    EXPECT_FALSE(
        WaitUntil([&] { return queue.GetState(cancelledId) != EnhanceTaskQueue::None; }, std::chrono::seconds(2)));
    EXPECT_EQ(Level(cancelled), 0);
    EXPECT_EQ(EncoderProcesses(), 0);
    EXPECT_TRUE(QDir(Folder()).entryList(QDir::Files | QDir::Hidden).isEmpty());

    // The queue is free for the next job.
    U7TrackClip* next = draft.Add(ShortVideo());
    // Level 1 works without the ultra model, which was removed again in the loop.
    queue.Enqueue({{next->GetIDString(), ShortVideo(), 1}}, Folder());
    EXPECT_TRUE(WaitUntil([&] { return Level(next) == 1; }, std::chrono::minutes(1)));
}

TEST_F(EnhanceQueue, ACancelledModelDownloadHasStoppedWhenTheCallReturnsAndTheNextCallAsksAnew)
{
    const ModelServer server;
    // The bytes are no model, so the second try, which is allowed to finish, has to fail on them.
    server.ServeBytes(U7EnhanceModelStore::kModelFile, "<html>maintenance</html>");
    server.Script(U7EnhanceModelStore::kModelFile, {.hold = true});
    // Cancelled once the download has reached the server, which a busy machine may take a while to do.
    WhenDialogOpens("ProgressDialog", [&](QWidget& box) {
        EXPECT_TRUE(WaitUntil([&] { return server.Requests(U7EnhanceModelStore::kModelFile).size() == 1; }));
        QTest::mouseClick(box.findChild<QPushButton*>(), Qt::LeftButton);
    });
    const Heartbeat beat;
    // Filled beforehand to show that a cancel clears it. An empty message is how the caller tells
    // a cancel from a failure.
    QString message = "stale";
    EXPECT_FALSE(EnsureUltraEnhanceModel(nullptr, &message));
    EXPECT_TRUE(message.isEmpty()) << message.toStdString();
    EXPECT_FALSE(U7EnhanceModelStore::Instance().IsDownloading());
    EXPECT_LT(beat.LongestGap(), std::chrono::milliseconds(500));

    // A second try is a download of its own, which fails for its own reason.
    server.Release(U7EnhanceModelStore::kModelFile);
    EXPECT_FALSE(EnsureUltraEnhanceModel(nullptr, &message));
    // Two requests in all: the second call started over and did not pick up the cancelled
    // download.
    EXPECT_EQ(server.Requests(U7EnhanceModelStore::kModelFile).size(), 2);
    EXPECT_TRUE(message.contains(U7EnhanceModelStore::kModelFile)) << message.toStdString();
}

TEST_F(EnhanceQueue, RequestsItCannotServeChangeNothing)
{
    U7TrackClip* video = draft.Add(ShortVideo());
    const QString id = video->GetIDString();
    int signals = 0;
    QObject::connect(&queue, &EnhanceTaskQueue::taskUpdated, [&] { ++signals; });
    // Refused for three reasons: no folder, no source path and an id that is not in the draft.
    // None of them may even send taskUpdated.
    queue.Enqueue({{id, ShortVideo(), 1}}, {});
    queue.Enqueue({{id, {}, 1}, {"no such clip", ShortVideo(), 1}}, Folder());
    EXPECT_EQ(signals, 0);
    EXPECT_EQ(queue.GetState(id), EnhanceTaskQueue::None);
    EXPECT_EQ(queue.GetLevel("no such clip"), 1);
    EXPECT_EQ(queue.GetProgress("no such clip"), 0);

    // The path exists, so the queue takes the job, and it fails only when the contents are worked
    // on. Failed stays as the state, and the clip keeps level 0.
    const QString broken = WriteFile(ScratchPath("broken.mp4"), "no video here");
    queue.Enqueue({{id, broken, 1}}, Folder());
    ASSERT_TRUE(WaitUntil([&] { return queue.GetState(id) == EnhanceTaskQueue::Failed; }));
    EXPECT_EQ(queue.StatusText(id), "高清处理失败");
    EXPECT_EQ(Level(video), 0);

    // After Shutdown() a request that would otherwise be valid starts nothing, and the earlier
    // Failed is gone as well. This comes last because the test needs a working queue up to here.
    queue.Shutdown();
    queue.Enqueue({{id, ShortVideo(), 1}}, Folder());
    EXPECT_EQ(queue.GetState(id), EnhanceTaskQueue::None);
}

} // namespace
